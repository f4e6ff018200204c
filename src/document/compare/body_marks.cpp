// Tested by tests/cpp/document/compare/body_marks_test.cpp.
#include "document/compare/body_marks.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>
#include <variant>

#include "core/str_cat.h"
#include "document/compare/control_marks.h"
#include "document/compare/item_marks.h"
#include "document/compare/item_signature.h"
#include "document/compare/paragraph_marks.h"
#include "document/compare/property_change_marks.h"
#include "document/compare/revision_marks.h"
#include "document/compare/serialized_body.h"
#include "document/compare/signature_alignment.h"
#include "document/compare/table_marks.h"
#include "xml/reader.h"

namespace tavro::document {

namespace {

bool body_marks_is_paragraph(const oxml::BodyItem& item) { return std::holds_alternative<oxml::CT_P>(item); }
bool body_marks_is_table(const oxml::BodyItem& item) { return std::holds_alternative<oxml::CT_Tbl>(item); }
// Tables and content controls count as blocks here; paragraphs and raw items do not. The answer is
// stored in each piece and also tells whether a block follows the last paragraph of a one-sided
// run.
bool body_marks_is_block(const oxml::BodyItem& item) {
  return std::holds_alternative<oxml::CT_Tbl>(item) || oxml::is_body_item_control(item);
}

bool body_marks_is_range_marker(const oxml::BodyItem& item);

// Order counts: the same references listed in another order compare as different. The form of
// std::equal with both end iterators also compares the lengths, so lists of unequal length give
// false instead of reading past the shorter one.
bool body_marks_same_references(const std::vector<oxml::HdrFtrRef>& a, const std::vector<oxml::HdrFtrRef>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const oxml::HdrFtrRef& x, const oxml::HdrFtrRef& y) {
    return x.hdr_ftr_type == y.hdr_ftr_type && x.rel_id == y.rel_id;
  });
}

// A section break is tracked through its paragraph mark alone: a paragraph property
// change cannot hold section properties, nor a section property change the references
// to headers and footers. So a pair of which one ends a section and the other does not,
// or whose sections name other headers or footers or hold other retained children, is
// written as the deletion of the one and the insertion of the other; resolving either
// way then keeps one paragraph mark, with its section break or without.
bool body_marks_same_section_shell(const oxml::CT_P& base, const oxml::CT_P& edited) {
  // The pointer is null both when the paragraph has no properties at all and when its properties
  // hold no section, so the two cases are treated alike below.
  const oxml::CT_SectPr* a = base.properties && base.properties->sect_pr ? &*base.properties->sect_pr : nullptr;
  const oxml::CT_SectPr* b = edited.properties && edited.properties->sect_pr ? &*edited.properties->sect_pr : nullptr;
  // With at least one pointer null, a == b holds just when both are: two paragraphs that end no
  // section match, while one that does and one that does not are different.
  if (a == nullptr || b == nullptr) return a == b;
  // Retained children (printer settings, say, named by relationship) have no change
  // record to carry them either.
  return body_marks_same_references(a->header_refs, b->header_refs) &&
         body_marks_same_references(a->footer_refs, b->footer_refs) && a->extra_xml == b->extra_xml;
}

// The case numbers are positions in the BodyItem variant. Reordering its alternatives would change
// the words in the reported paths without any compile error.
std::string_view body_marks_kind_word(const oxml::BodyItem& item) {
  switch (item.index()) {
    case 0:
      return "paragraph";
    case 1:
      return "table";
    case 2:
      return "content-control";
    default:
      return "raw";
  }
}

// A UTF-8 continuation byte has the top bits 10, so masking with 0xC0 gives 0x80. In the two bytes
// C3 A9, offset 0 gives 0xC0 and is a boundary, while offset 1 gives 0x80 and is not. The end of
// the text counts as a boundary and is tested first, because there is no byte to read there; the
// caller must not pass an offset beyond it.
bool body_marks_char_boundary(std::string_view text, size_t at) {
  return at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// The range tests come first, since the boundary test reads the byte at each offset. An empty span
// is valid as long as it stands on a character boundary.
bool body_marks_span_valid(std::string_view text, XmlSpan s) {
  return s.begin <= s.end && s.end <= text.size() && body_marks_char_boundary(text, s.begin) &&
         body_marks_char_boundary(text, s.end);
}

// Where the base body's own content ends: its final w:sectPr, or the end of the source.
Result<size_t, DocumentError> body_marks_body_end(std::string_view source, bool has_section) {
  // Without section properties in the model there is nothing to cut off, so the scan is skipped.
  if (!has_section) return source.size();
  // The body content is a row of siblings, so it is wrapped in a root element before it is read.
  // Offsets in the wrapped text are larger by head.size(), which comparison_scan_unshift takes off
  // again before the position is returned.
  const std::string head = comparison_scan_root("w");
  const std::string whole = str_cat({head, source, "</tavrocmp:root>"});
  xml::ReaderSettings settings;
  settings.check_end_names = false;
  xml::Reader reader(whole, settings);
  size_t depth = 0;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(DocumentError::other("comparison XML scan failed: " + xml::error_text(ev.error())));
    if (ev->is_eof()) break;
    if (ev->is_start() || ev->is_empty()) {
      // Depth is the number of elements open around this one, so 1 means directly under the
      // wrapper. A section break inside a paragraph is passed over: w:p is met at depth 1, its
      // w:pPr at 2 and the w:sectPr in it at 3. The test has to come before the increment, which
      // counts the element itself.
      if (depth == 1 && ev->name == "w:sectPr") return comparison_scan_unshift(ev->begin, head.size());
      if (ev->is_start()) ++depth;
    } else if (ev->is_end()) {
      // The guard keeps the unsigned depth from wrapping around to a huge value on an end tag with
      // nothing open.
      if (depth > 0) --depth;
    }
  }
  // No top-level w:sectPr was found although the model has section properties, so the whole source
  // is taken as body content.
  return source.size();
}

bool body_marks_is_range_marker(const oxml::BodyItem& item) {
  const auto* raw = std::get_if<oxml::RawXml>(&item);
  return raw && is_body_range_marker(*raw);
}

}  // namespace

bool is_body_range_marker(const oxml::RawXml& raw) {
  constexpr std::string_view kMarkers[] = {"w:bookmarkStart",   "w:bookmarkEnd", "w:commentRangeStart",
                                           "w:commentRangeEnd", "w:permStart",   "w:permEnd",
                                           "w:proofErr"};
  // Whatever the reader cannot parse is no marker. That answer is not an error: the item is then
  // handled as an ordinary retained block.
  xml::Reader reader(raw.xml);
  bool seen = false;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return false;
    // A string that is empty or holds nothing but whitespace ends here with seen still false, so
    // it is no marker either.
    if (ev->is_eof()) return seen;
    if (ev->kind == xml::EventKind::Text &&
        ev->content.find_first_not_of(" \t\r\n") == std::string_view::npos) {
      continue;
    }
    // A second element fails, and so does anything other than an empty-element tag. A bookmark
    // written as a start tag and an end tag arrives as a start event and is therefore not taken
    // for a marker.
    if (seen || !ev->is_empty()) return false;
    if (std::find(std::begin(kMarkers), std::end(kMarkers), ev->name) == std::end(kMarkers)) return false;
    seen = true;
  }
}

// Runs in stages: align the items by signature, split the pairs that cannot be revised in place,
// match deletions with insertions as moves, write one piece for each entry, then splice the pieces
// into the base text. The splice and the sides list look pieces up by entry index, so each path
// through the writing loop has to add exactly one piece, even an empty one.
Result<std::string, DocumentError> mark_body_revisions(const oxml::CT_Body& base, const oxml::CT_Body& edited,
                                                      std::string_view location,
                                                      const std::optional<ComparisonSource>& source,
                                                      RevisionWriteContext& context,
                                                      std::vector<ComparisonDiagnostic>& diagnostics) {
  const std::vector<oxml::BodyItem>& bi = base.items;
  const std::vector<oxml::BodyItem>& ei = edited.items;
  std::vector<std::string> base_signatures;
  std::vector<std::string> edited_signatures;
  base_signatures.reserve(bi.size());
  edited_signatures.reserve(ei.size());
  // Signature k belongs to item k. The alignment entries carry those indexes, and the move search
  // below compares the same strings again.
  for (const oxml::BodyItem& item : bi) base_signatures.push_back(item_signature(item, context.options));
  for (const oxml::BodyItem& item : ei) edited_signatures.push_back(item_signature(item, context.options));
  TAVRO_ASSIGN_OR_RETURN(std::vector<AlignmentEntry> aligned,
                         align_signature_sequences(base_signatures, edited_signatures));

  std::vector<AlignmentEntry> entries;
  entries.reserve(aligned.size());
  // Pairs written as one that went and one that came stay where they stand: neither
  // half is a move, of the other or of anything else, even when signatures agree (they
  // leave out what made the pair unrevisable, such as a field's instruction).
  std::set<std::pair<size_t, size_t>> split_pairs;
  for (const AlignmentEntry& e : aligned) {
    // Each pair is recorded as split in advance and taken out again in the last branch, so the
    // branches that do split it need no bookkeeping of their own.
    if (e.base && e.edited) split_pairs.emplace(*e.base, *e.edited);
    // Between a paragraph and a table the table is written first in both directions. A base
    // paragraph against an edited table gives the inserted table and then the deleted paragraph;
    // the reverse case gives the deleted table and then the inserted paragraph.
    if (e.base && e.edited && body_marks_is_paragraph(bi[*e.base]) && body_marks_is_table(ei[*e.edited])) {
      entries.push_back({std::nullopt, e.edited, AlignmentKind::Insertion});
      entries.push_back({e.base, std::nullopt, AlignmentKind::Deletion});
    } else if (e.base && e.edited && body_marks_is_table(bi[*e.base]) && body_marks_is_paragraph(ei[*e.edited])) {
      entries.push_back({e.base, std::nullopt, AlignmentKind::Deletion});
      entries.push_back({std::nullopt, e.edited, AlignmentKind::Insertion});
    } else if (e.base && e.edited && bi[*e.base].index() != ei[*e.edited].index() &&
               (oxml::is_body_item_control(bi[*e.base]) || oxml::is_body_item_control(ei[*e.edited]))) {
      // A content control lined up with an item of another kind is one that went and
      // one that came; each is then marked, or refused, as a control on its own side.
      entries.push_back({e.base, std::nullopt, AlignmentKind::Deletion});
      entries.push_back({std::nullopt, e.edited, AlignmentKind::Insertion});
    } else if (e.base && e.edited && bi[*e.base].index() != ei[*e.edited].index() &&
               (body_marks_is_range_marker(bi[*e.base]) || body_marks_is_range_marker(ei[*e.edited]))) {
      // A range marker lined up with an item of another kind: each stands on its own side.
      entries.push_back({e.base, std::nullopt, AlignmentKind::Deletion});
      entries.push_back({std::nullopt, e.edited, AlignmentKind::Insertion});
    } else if (e.base && e.edited && body_marks_is_paragraph(bi[*e.base]) && body_marks_is_paragraph(ei[*e.edited]) &&
               !body_marks_same_section_shell(std::get<oxml::CT_P>(bi[*e.base]), std::get<oxml::CT_P>(ei[*e.edited]))) {
      entries.push_back({e.base, std::nullopt, AlignmentKind::Deletion});
      entries.push_back({std::nullopt, e.edited, AlignmentKind::Insertion});
    } else if (e.base && e.edited && body_marks_is_paragraph(bi[*e.base]) && body_marks_is_paragraph(ei[*e.edited]) &&
               !paragraph_pair_revisable(std::get<oxml::CT_P>(bi[*e.base]), std::get<oxml::CT_P>(ei[*e.edited]),
                                         context.options)) {
      // A pair whose bookmarks, links, comment ranges or the like differ, or whose
      // runs line a field up with anything but its equal, cannot be revised in place;
      // the base paragraph is deleted whole and the edited one inserted whole instead.
      entries.push_back({e.base, std::nullopt, AlignmentKind::Deletion});
      entries.push_back({std::nullopt, e.edited, AlignmentKind::Insertion});
    } else {
      // This pair stays whole, so its advance record is removed; what remains in split_pairs is
      // just the pairs that were taken apart.
      if (e.base && e.edited) split_pairs.erase({*e.base, *e.edited});
      entries.push_back(e);
    }
  }

  // The pairs are unpacked into one set per side, because the move search asks about a base index
  // and an edited index separately.
  std::set<size_t> split_bases;
  std::set<size_t> split_edited;
  for (const auto& [b, e] : split_pairs) {
    split_bases.insert(b);
    split_edited.insert(e);
  }
  // A revision id for each item that is half of a move, indexed like the items; an empty entry
  // means a plain insertion, deletion or pair.
  std::vector<std::optional<int32_t>> base_moves(bi.size());
  std::vector<std::optional<int32_t>> edited_moves(ei.size());
  std::vector<size_t> inserted;
  for (const AlignmentEntry& e : entries) {
    if (!e.base && e.edited) inserted.push_back(*e.edited);
  }
  // A range marker cannot move: one deleted here and inserted there stays where the
  // base has it, and the inserted copy is dropped.
  std::vector<bool> dropped_markers(ei.size(), false);
  // Each deleted item takes the first free inserted item with an equal signature. When two
  // identical paragraphs were deleted and one was inserted, the first deletion becomes the move;
  // the second finds that insertion taken and stays a plain deletion.
  for (const AlignmentEntry& e : entries) {
    if (!e.base || e.edited) continue;
    const auto* raw = std::get_if<oxml::RawXml>(&bi[*e.base]);
    const bool marker = raw && is_body_range_marker(*raw);
    // Markers are exempt from the split rule: one whose pair was taken apart may still cancel out
    // against its copy elsewhere.
    if (!marker && split_bases.contains(*e.base)) continue;
    for (size_t j : inserted) {
      if (edited_moves[j] || dropped_markers[j] || edited_signatures[j] != base_signatures[*e.base]) continue;
      if (!marker && split_edited.contains(j)) continue;
      if (marker) {
        // No move id is set for a marker, so the base copy is written as it stands by the
        // one-sided branch below.
        dropped_markers[j] = true;
        break;
      }
      // One id is drawn per move and stored under both indexes, because the two halves are written
      // in separate rounds of the loop below and must carry the same number.
      TAVRO_ASSIGN_OR_RETURN(int32_t id, allocate_revision_id(context.revision_ids));
      base_moves[*e.base] = id;
      edited_moves[j] = id;
      break;
    }
  }

  // Spans are looked up by base item index from here on, so a count that differs from the number
  // of items has to be refused before the first lookup.
  if (source && source->spans.size() != bi.size()) {
    return Err(DocumentError::other("comparison source spans do not match related-story owners"));
  }

  std::vector<MarkedPiece> pieces;
  pieces.reserve(entries.size());
  // The piece where the current run of one-sided paragraphs of one kind began.
  std::optional<size_t> group_start;
  std::string group_kind;
  for (size_t k = 0; k < entries.size(); ++k) {
    const AlignmentEntry& e = entries[k];
    // Joins pass range markers, so a marker does not end a group of one-sided paragraphs.
    const bool marker_entry = body_marks_is_range_marker(e.edited ? ei[*e.edited] : bi[*e.base]);
    if (e.base && e.edited) {
      if (!marker_entry) group_start.reset();
      const oxml::BodyItem& b = bi[*e.base];
      const oxml::BodyItem& ed = ei[*e.edited];
      const auto* raw_marker = std::get_if<oxml::RawXml>(&ed);
      MarkedPiece piece{.paragraph = body_marks_is_paragraph(ed),
                        .range_marker = raw_marker && is_body_range_marker(*raw_marker),
                        .block = body_marks_is_block(ed)};
      if (const auto* p = std::get_if<oxml::CT_P>(&b)) piece.base_paragraph = p;
      if (const auto* p = std::get_if<oxml::CT_P>(&ed)) piece.edited_paragraph = p;
      // An invalid span turns into no slice. An unchanged item then fails at once, while a changed
      // one is marked without its source text; the check of the spans before splicing still
      // refuses the whole result.
      const std::optional<std::string_view> slice =
          source && body_marks_span_valid(source->xml, source->spans[*e.base])
              ? std::optional<std::string_view>(source->xml.substr(source->spans[*e.base].begin,
                                                                   source->spans[*e.base].end -
                                                                       source->spans[*e.base].begin))
              : std::nullopt;
      // Items whose models are equal are copied from the base text byte for byte, so their
      // original spelling survives. The serializer is used just when there is no source text.
      if (b == ed) {
        if (source) {
          if (!slice) {
            return Err(DocumentError::other(str_cat({"comparison source span is invalid at ", location, "[",
                                                     std::to_string(*e.base), "]"})));
          }
          piece.xml = std::string(*slice);
        } else {
          TAVRO_ASSIGN_OR_RETURN(piece.xml, serialize_body_item(b));
        }
        pieces.push_back(std::move(piece));
        continue;
      }
      // The number is the item's zero-based index among the edited body's items of every kind. A
      // table that follows three paragraphs at the start of the main body is "body/table[3]", not
      // "body/table[0]".
      const std::string path =
          str_cat({location, "/", body_marks_kind_word(ed), "[", std::to_string(*e.edited), "]"});
      if (const auto* bp = std::get_if<oxml::CT_P>(&b); bp && body_marks_is_paragraph(ed)) {
        TAVRO_ASSIGN_OR_RETURN(piece.xml,
                               mark_paragraph_pair(*bp, std::get<oxml::CT_P>(ed), slice, path, context, diagnostics));
      } else if (const auto* bt = std::get_if<oxml::CT_Tbl>(&b); bt && body_marks_is_table(ed)) {
        TAVRO_ASSIGN_OR_RETURN(piece.xml, mark_table_revisions(*bt, std::get<oxml::CT_Tbl>(ed), slice, path, context,
                                                               diagnostics));
      } else if (const auto* bs = oxml::body_item_control(b); bs && oxml::is_body_item_control(ed)) {
        std::string control_xml;
        if (slice) {
          control_xml = std::string(*slice);
        } else {
          TAVRO_ASSIGN_OR_RETURN(control_xml, serialize_content_control(*bs));
        }
        TAVRO_ASSIGN_OR_RETURN(piece.xml, mark_content_control(*bs, *oxml::body_item_control(ed), path, context,
                                                               diagnostics, control_xml));
      } else {
        // Raw items end up here, as do pairs of unlike kinds that were not split, such as an
        // opaque node against a paragraph. Nothing can record such a change, so the base item is
        // kept if the exact signatures agree, and the comparison fails otherwise.
        if (exact_item_signature(b) != exact_item_signature(ed)) {
          return Err(DocumentError::other(str_cat({"comparison cannot replace unlike body structures at ", path})));
        }
        TAVRO_ASSIGN_OR_RETURN(piece.xml, serialize_body_item(b));
      }
      pieces.push_back(std::move(piece));
      continue;
    }

    const bool inserting = e.edited.has_value();
    const oxml::BodyItem& item = inserting ? ei[*e.edited] : bi[*e.base];
    const std::optional<int32_t> move_id = inserting ? edited_moves[*e.edited] : base_moves[*e.base];
    // The kind also serves as the key of a paragraph run: a moved paragraph next to a plainly
    // deleted one begins a new run, as "moveFrom" and "del" differ.
    const std::string kind = move_id ? (inserting ? "moveTo" : "moveFrom") : (inserting ? "ins" : "del");
    const auto* paragraph = std::get_if<oxml::CT_P>(&item);
    if (!paragraph) {
      if (!marker_entry) group_start.reset();
      std::string xml;
      bool range_marker = false;
      // Moves are tested first, so a content control or opaque node is refused below just when no
      // matching item was found on the other side.
      if (move_id) {
        TAVRO_ASSIGN_OR_RETURN(xml, mark_moved_item(item, kind, *move_id, context));
      } else if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) {
        TAVRO_ASSIGN_OR_RETURN(xml, mark_whole_table(*t, kind, context));
      } else if (const auto* raw = std::get_if<oxml::RawXml>(&item); raw && is_body_range_marker(*raw)) {
        range_marker = true;
        // A dropped marker leaves the text empty, but its piece is still added below, so that
        // pieces and entries keep the same indexes.
        if (!inserting || !dropped_markers[*e.edited]) {
          // The raw text goes into the output without passing through a writer, so its encoding is
          // checked here.
          TAVRO_TRY(require_comparison_utf8(raw->xml));
          xml = raw->xml;
        }
      } else {
        return Err(DocumentError::other(inserting
                                            ? "comparison cannot insert an unmatched content-control or opaque body node"
                                            : "comparison cannot delete an unmatched content-control or opaque body node"));
      }
      pieces.push_back({.paragraph = false,
                        .range_marker = range_marker,
                        .block = body_marks_is_block(item),
                        .xml = std::move(xml)});
      continue;
    }
    if (!group_start || group_kind != kind) {
      group_start = pieces.size();
      group_kind = kind;
    }
    // Range markers do not stand between paragraphs when they join.
    bool final_paragraph = true;
    bool block_after = false;
    for (size_t j = k + 1; j < entries.size(); ++j) {
      const oxml::BodyItem& next = entries[j].edited ? ei[*entries[j].edited] : bi[*entries[j].base];
      if (const auto* raw = std::get_if<oxml::RawXml>(&next); raw && is_body_range_marker(*raw)) continue;
      final_paragraph = !body_marks_is_paragraph(next);
      block_after = body_marks_is_block(next);
      break;
    }
    const std::string path = str_cat({location, "/paragraph[", std::to_string(e.edited.value_or(*e.base)), "]"});
    // A paragraph whose mark goes away joins the paragraph after it. Here there is none to join,
    // so the whole run since group_start is handed over along with this paragraph, and the run
    // ends.
    if (final_paragraph) {
      // The main body may be left with no paragraph, as one side has it.
      TAVRO_TRY(append_final_paragraph(pieces, *group_start, *paragraph, kind, move_id,
                                       block_after || location == "body", path, context, diagnostics));
      group_start.reset();
      continue;
    }
    std::string xml;
    if (move_id) {
      TAVRO_ASSIGN_OR_RETURN(xml, mark_moved_item(item, kind, *move_id, context));
    } else if (inserting) {
      TAVRO_ASSIGN_OR_RETURN(xml, write_inserted_paragraph(*paragraph, context));
    } else {
      TAVRO_ASSIGN_OR_RETURN(xml, write_deleted_paragraph(*paragraph, context));
    }
    MarkedPiece piece{.paragraph = true, .xml = std::move(xml)};
    (inserting ? piece.edited_paragraph : piece.base_paragraph) = paragraph;
    pieces.push_back(std::move(piece));
  }

  // One side per entry, in the order of the pieces, so that the renewal of pairing ids can tell
  // which text stays on which side.
  std::vector<PieceSide> sides(entries.size());
  for (size_t k = 0; k < entries.size(); ++k) {
    sides[k] = entries[k].base && entries[k].edited ? PieceSide::Both
               : entries[k].base                     ? PieceSide::Deleted
                                                     : PieceSide::Inserted;
  }
  TAVRO_TRY(renew_shared_pairing_ids(pieces, sides, context));

  TAVRO_ASSIGN_OR_RETURN(std::string section,
                         mark_section_properties(base.section_properties ? &*base.section_properties : nullptr,
                                                 edited.section_properties ? &*edited.section_properties : nullptr,
                                                 "section", context, diagnostics));
  std::string out;
  if (!source) {
    for (const MarkedPiece& p : pieces) out += p.xml;
    out += section;
    return out;
  }

  const std::string_view xml = source->xml;
  const std::vector<XmlSpan>& spans = source->spans;
  // The end lies before the base's own final w:sectPr; the marked section text is appended in its
  // place, so the old one must not be copied as well.
  TAVRO_ASSIGN_OR_RETURN(size_t body_end, body_marks_body_end(xml, base.section_properties.has_value()));
  // The loop above checked spans of paired items alone, so deleted items have theirs checked here,
  // before any offset is used to cut the text.
  for (const XmlSpan& s : spans) {
    if (!body_marks_span_valid(xml, s)) {
      return Err(DocumentError::other("comparison source spans do not match related-story owners"));
    }
  }
  // Text ahead of the first item is kept. With no items, this copies everything up to the section
  // properties.
  out.append(xml.substr(0, spans.empty() ? body_end : spans.front().begin));
  size_t seen = 0;
  for (size_t k = 0; k < entries.size(); ++k) {
    if (entries[k].base) {
      // Base items have to come up as 0, 1, 2 and so on without gaps. An item skipped or out of
      // turn would put the text between items in the wrong place.
      if (*entries[k].base != seen) {
        return Err(DocumentError::other("comparison related-story owner order is not monotonic"));
      }
      // The text between two base items is copied ahead of the later one. With spans 0 to 10 and
      // 12 to 20, the two bytes from 10 to 12 go out before item 1. An inserted entry has no such
      // text and follows the previous piece directly.
      if (seen != 0) {
        const size_t from = spans[seen - 1].end;
        const size_t to = spans[seen].begin;
        if (to > from) out.append(xml.substr(from, to - from));
      }
      ++seen;
    }
    out += pieces[k].xml;
  }
  if (!spans.empty()) {
    // Checked before the subtraction below, which would wrap around if the section properties
    // began inside the last item.
    if (body_end < spans.back().end) {
      return Err(DocumentError::other("comparison section properties overlap body content"));
    }
    out.append(xml.substr(spans.back().end, body_end - spans.back().end));
  }
  out += section;
  return out;
}

}  // namespace tavro::document
