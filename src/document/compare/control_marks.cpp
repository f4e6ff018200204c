// Tested by tests/cpp/document/compare/control_marks_test.cpp.
#include "document/compare/control_marks.h"

#include <optional>
#include <utility>
#include <variant>

#include "core/str_cat.h"
#include "document/compare/comparison_unit.h"
#include "document/compare/comparison_xml_spans.h"
#include "document/compare/item_marks.h"
#include "document/compare/item_signature.h"
#include "document/compare/paragraph_marks.h"
#include "document/compare/revision_marks.h"
#include "document/compare/run_marks.h"
#include "document/compare/serialized_body.h"
#include "document/compare/signature_alignment.h"
#include "document/compare/table_marks.h"

namespace tavro::document {

namespace {

// An empty text counts as blank.
bool control_marks_blank(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') return false;
  }
  return true;
}

bool control_marks_is_blank_raw(const oxml::ControlContent& item) {
  const auto* raw = std::get_if<oxml::RawXml>(&item);
  return raw && control_marks_blank(raw->xml);
}

// Only these five properties are compared. A difference in another one passes, and the base's is
// kept, because mark_content_control writes everything outside the content from the base XML.
// Absent properties differ from present ones, even when the present ones hold nothing.
bool control_marks_same_properties(const oxml::CT_Sdt& a, const oxml::CT_Sdt& b) {
  if (!a.properties && !b.properties) return true;
  if (!a.properties || !b.properties) return false;
  const oxml::CT_SdtPr& x = *a.properties;
  const oxml::CT_SdtPr& y = *b.properties;
  return x.alias == y.alias && x.tag == y.tag && x.id == y.id && x.control_type == y.control_type &&
         x.data_binding == y.data_binding;
}

// For each raw item, the surviving units of the runs before it and its text.
std::vector<std::pair<size_t, std::string>> raw_item_unit_positions(
    std::span<const oxml::ControlContent* const> items, const ComparisonOptions& options) {
  // The runs pile up across raw items, so each count covers everything before that item. With runs
  // of two surviving units, a raw item, a run of one unit and another raw item, the counts are 2
  // and 3. Equal lists on both sides mean the same raw text at the same places among the units.
  std::vector<std::pair<size_t, std::string>> out;
  std::vector<oxml::CT_R> runs;
  for (const oxml::ControlContent* item : items) {
    if (const auto* r = std::get_if<oxml::CT_R>(item)) {
      runs.push_back(*r);
    } else if (const auto* raw = std::get_if<oxml::RawXml>(item)) {
      size_t count = 0;
      for (const ComparisonUnit& u : build_comparison_units(runs, options)) count += comparison_unit_survives(u) ? 1 : 0;
      out.emplace_back(count, raw->xml);
    }
  }
  return out;
}

// Raw items are left out. The caller has already checked that both sides hold the same ones at the
// same unit positions.
std::vector<oxml::CT_R> collect_control_runs(std::span<const oxml::ControlContent* const> items) {
  std::vector<oxml::CT_R> runs;
  for (const oxml::ControlContent* item : items) {
    if (const auto* r = std::get_if<oxml::CT_R>(item)) runs.push_back(*r);
  }
  return runs;
}

Result<std::string, DocumentError> control_marks_inner(std::string_view base_xml, std::string_view location,
                                                       std::string_view failure) {
  // Only direct children of the control are searched, so the content of a nested control is not
  // taken by mistake. The location is appended straight to `failure`, which therefore has to end
  // in "at ".
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> contents, find_child_element_spans(base_xml, "sdtContent"));
  if (contents.empty()) return Err(DocumentError::other(str_cat({failure, location})));
  const std::string_view content = base_xml.substr(contents[0].begin, contents[0].end - contents[0].begin);
  TAVRO_ASSIGN_OR_RETURN(XmlSpan inner, owner_inner_range(content, "sdtContent"));
  return std::string(content.substr(inner.begin, inner.end - inner.begin));
}

bool control_marks_is_paragraph(const oxml::ControlContent& item) { return std::holds_alternative<oxml::CT_P>(item); }
bool control_marks_is_table(const oxml::ControlContent& item) { return std::holds_alternative<oxml::CT_Tbl>(item); }

// The control's XML with a first w:sdtContent written as an empty-element tag written
// as a start and an end tag instead; as it is otherwise.
Result<std::string, DocumentError> control_marks_open_empty_content(std::string_view control_xml) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> contents, find_child_element_spans(control_xml, "sdtContent"));
  if (contents.empty()) return std::string(control_xml);
  const std::string_view tag = control_xml.substr(contents[0].begin, contents[0].end - contents[0].begin);
  // The span of content with an end tag closes with that tag, so it cannot end in "/>" and is
  // returned unchanged.
  if (!tag.ends_with("/>")) return std::string(control_xml);
  std::string_view head = tag.substr(0, tag.size() - 2);
  // Trims the space that may stand before the slash, so that the new start tag ends directly after
  // its name or last attribute.
  while (!head.empty() && (head.back() == ' ' || head.back() == '\t' || head.back() == '\n' || head.back() == '\r'))
    head.remove_suffix(1);
  // The "w:" of the end tag is sure to match, because find_child_element_spans accepts that prefix
  // only.
  return str_cat({control_xml.substr(0, contents[0].begin), head, "></w:sdtContent>", control_xml.substr(contents[0].end)});
}

}  // namespace

// The pointers lead into control.content, so the control must outlive them and stay unchanged.
// Order is kept, which lets mark_content_control use a position in this list as an index into the
// spans of the base XML.
std::vector<const oxml::ControlContent*> significant_control_items(const oxml::CT_Sdt& control) {
  std::vector<const oxml::ControlContent*> out;
  for (const oxml::ControlContent& item : control.content) {
    if (!control_marks_is_blank_raw(item)) out.push_back(&item);
  }
  return out;
}

// Dispatches on the item's type. Any `kind` other than "ins" takes the deletion branch for
// paragraphs and runs. `whole_item` matters for paragraphs only: false picks the final-paragraph
// writers, for one with no paragraph after it to merge with.
Result<std::string, DocumentError> mark_unmatched_control_item(const oxml::ControlContent& item, std::string_view kind,
                                                              bool whole_item, RevisionWriteContext& context) {
  const bool insert = kind == "ins";
  if (const auto* p = std::get_if<oxml::CT_P>(&item)) {
    if (whole_item) return insert ? write_inserted_paragraph(*p, context) : write_deleted_paragraph(*p, context);
    return insert ? write_inserted_final_paragraph(*p, context) : write_deleted_final_paragraph(*p, context);
  }
  if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) return mark_whole_table(*t, kind, context);
  if (const auto* row = std::get_if<oxml::CT_Row>(&item)) return mark_whole_row(*row, kind, context);
  if (const auto* run = std::get_if<oxml::CT_R>(&item)) {
    std::string xml;
    if (insert) {
      TAVRO_ASSIGN_OR_RETURN(std::string x0, serialize_run_xml(*run));
      // Only an inserted run goes through edited_side_xml, since only it comes from the edited
      // document.
      TAVRO_ASSIGN_OR_RETURN(xml, edited_side_xml(context, std::move(x0)));
    } else {
      TAVRO_ASSIGN_OR_RETURN(xml, serialize_deleted_run(*run));
    }
    return wrap_with_new_revision(context, kind, xml);
  }
  if (const auto* raw = std::get_if<oxml::RawXml>(&item)) {
    // A raw item is written as it stands, with no revision around it, whether it was added or
    // removed.
    TAVRO_TRY(require_comparison_utf8(raw->xml));
    return raw->xml;
  }
  return Err(DocumentError::other("comparison cannot add or remove an unmatched cell or nested content control"));
}

// Both items must be of one type. Containers are handed to the marker for their type together with
// their stored XML, a nested control comes back to mark_content_control, and runs are compared
// here.
Result<std::string, DocumentError> mark_matched_control_items(const oxml::ControlContent& base,
                                                             const oxml::ControlContent& edited,
                                                             std::string_view base_xml, std::string_view location,
                                                             RevisionWriteContext& context,
                                                             std::vector<ComparisonDiagnostic>& diagnostics) {
  const auto incompatible = [&]() {
    return Err(
        DocumentError::other(str_cat({"comparison cannot revise incompatible content-control children at ", location})));
  };
  // The std::get calls on `edited` below rely on this check; a different alternative would make
  // them throw.
  if (base.index() != edited.index()) return incompatible();
  if (const auto* p = std::get_if<oxml::CT_P>(&base)) {
    return mark_paragraph_pair(*p, std::get<oxml::CT_P>(edited), base_xml, location, context, diagnostics);
  }
  if (const auto* t = std::get_if<oxml::CT_Tbl>(&base)) {
    return mark_table_revisions(*t, std::get<oxml::CT_Tbl>(edited), base_xml, location, context, diagnostics);
  }
  if (const auto* row = std::get_if<oxml::CT_Row>(&base)) {
    return mark_row_revisions(*row, std::get<oxml::CT_Row>(edited), base_xml, location, context, diagnostics);
  }
  if (const auto* cell = std::get_if<oxml::CT_Tc>(&base)) {
    return mark_cell_revisions(*cell, std::get<oxml::CT_Tc>(edited), location, context, diagnostics, base_xml);
  }
  if (const auto* nested = std::get_if<Box<oxml::CT_Sdt>>(&base)) {
    return mark_content_control(**nested, *std::get<Box<oxml::CT_Sdt>>(edited), location, context, diagnostics,
                                base_xml);
  }
  if (const auto* raw = std::get_if<oxml::RawXml>(&base)) {
    // Raw XML cannot be revised, so it has to be byte for byte the same on both sides.
    if (raw->xml != std::get<oxml::RawXml>(edited).xml) return incompatible();
    TAVRO_TRY(require_comparison_utf8(raw->xml));
    return raw->xml;
  }
  const oxml::CT_R& o = std::get<oxml::CT_R>(base);
  const oxml::CT_R& e = std::get<oxml::CT_R>(edited);
  // Under unit comparison the two runs go through the inline path as lists of one, with no inner
  // XML to pass along.
  if (comparison_uses_units(context.options)) {
    return mark_inline_control_runs(std::span<const oxml::CT_R>(&o, 1), std::span<const oxml::CT_R>(&e, 1),
                                    std::nullopt, location, context, diagnostics);
  }
  // Without units a changed run is replaced whole: the old run as a deletion, followed by the new
  // one as an insertion.
  if (exact_run_signature(o) != exact_run_signature(e)) {
    TAVRO_ASSIGN_OR_RETURN(std::string del_xml, serialize_deleted_run(o));
    TAVRO_ASSIGN_OR_RETURN(std::string del, wrap_with_new_revision(context, "del", del_xml));
    TAVRO_ASSIGN_OR_RETURN(std::string ins_xml0, serialize_run_xml(e));
    TAVRO_ASSIGN_OR_RETURN(std::string ins_xml, edited_side_xml(context, std::move(ins_xml0)));
    TAVRO_ASSIGN_OR_RETURN(std::string ins, wrap_with_new_revision(context, "ins", ins_xml));
    return del + ins;
  }
  // The signatures agree here, so the base run is what gets written. A difference in formatting is
  // therefore reported as a diagnostic instead of being marked.
  if (!context.options.ignore_formatting && o.properties != e.properties) {
    push_formatting_retained_diagnostic(diagnostics, location);
  }
  // Identical runs keep their stored bytes; otherwise the base run is serialized anew.
  if (o == e) return std::string(base_xml);
  return serialize_run_xml(o);
}

// Keeps the base control's shell and rebuilds only its content. When both sides hold just runs and
// raw items in matching places, the runs are compared as one inline sequence. Otherwise the items
// are aligned by signature, turned into pieces in output order and joined, with the base's
// whitespace put back between them.
Result<std::string, DocumentError> mark_content_control(const oxml::CT_Sdt& base, const oxml::CT_Sdt& edited,
                                                       std::string_view location, RevisionWriteContext& context,
                                                       std::vector<ComparisonDiagnostic>& diagnostics,
                                                       std::string_view stored_xml) {
  if (!control_marks_same_properties(base, edited)) {
    return Err(DocumentError::other(str_cat({"comparison cannot revise content-control properties at ", location})));
  }
  // Content written as an empty-element tag gets an end tag first, so that what the
  // edited side holds has a place to go.
  TAVRO_ASSIGN_OR_RETURN(std::string expanded, control_marks_open_empty_content(stored_xml));
  // A view into `expanded`, which must stay alive as long as this is used.
  const std::string_view base_xml = expanded;
  // Content that stays empty is written as it was stored.
  const auto with_content = [&](std::string_view content) -> Result<std::string, DocumentError> {
    // The two texts differ only if an empty-element tag was expanded above, so this restores the
    // original form when nothing was put into it.
    if (content.empty() && base_xml != stored_xml) return std::string(stored_xml);
    return replace_content_control_content(base_xml, content);
  };
  const std::vector<const oxml::ControlContent*> bs = significant_control_items(base);
  const std::vector<const oxml::ControlContent*> es = significant_control_items(edited);
  const ComparisonOptions& options = context.options;

  const auto runs_or_raw = [](const std::vector<const oxml::ControlContent*>& items) {
    for (const oxml::ControlContent* i : items) {
      if (!std::holds_alternative<oxml::CT_R>(*i) && !std::holds_alternative<oxml::RawXml>(*i)) return false;
    }
    return true;
  };
  // Two empty sides skip this path; the general one below then yields empty content. Raw items at
  // different unit positions also go there, because the inline path takes the runs without them.
  if (comparison_uses_units(options) && runs_or_raw(bs) && runs_or_raw(es) && !(bs.empty() && es.empty()) &&
      raw_item_unit_positions(bs, options) == raw_item_unit_positions(es, options)) {
    TAVRO_ASSIGN_OR_RETURN(std::string inner,
                           control_marks_inner(base_xml, location, "comparison could not find inline-control content at "));
    TAVRO_ASSIGN_OR_RETURN(std::string marked, mark_inline_control_runs(collect_control_runs(bs), collect_control_runs(es),
                                                                        inner, location, context, diagnostics));
    return with_content(marked);
  }

  // Gaps: the whitespace-only raw items before each significant base item, and after the last.
  std::vector<std::string> gaps(1);
  // Leaves one more gap than there are significant items. Whitespace "A", a paragraph, whitespace
  // "B" and a table give the gaps "A", "B" and an empty one.
  for (const oxml::ControlContent& item : base.content) {
    if (control_marks_is_blank_raw(item)) {
      gaps.back() += std::get<oxml::RawXml>(item).xml;
    } else {
      gaps.emplace_back();
    }
  }
  std::vector<std::string> base_signatures;
  std::vector<std::string> edited_signatures;
  for (const oxml::ControlContent* i : bs) base_signatures.push_back(control_content_signature(*i, options));
  for (const oxml::ControlContent* i : es) edited_signatures.push_back(control_content_signature(*i, options));
  TAVRO_ASSIGN_OR_RETURN(std::vector<AlignmentEntry> aligned,
                         align_signature_sequences(base_signatures, edited_signatures));
  std::vector<AlignmentEntry> entries;
  // Splits pairs that were aligned but cannot be revised in place into a deletion and an
  // insertion. Other pairs of unlike types are passed on and fail in mark_matched_control_items.
  for (const AlignmentEntry& e : aligned) {
    if (e.base && e.edited && control_marks_is_paragraph(*bs[*e.base]) && control_marks_is_table(*es[*e.edited])) {
      // In both mixed cases the table comes before the paragraph, so here the insertion goes first
      // and in the opposite case the deletion does.
      entries.push_back({std::nullopt, e.edited, AlignmentKind::Insertion});
      entries.push_back({e.base, std::nullopt, AlignmentKind::Deletion});
    } else if (e.base && e.edited && control_marks_is_table(*bs[*e.base]) && control_marks_is_paragraph(*es[*e.edited])) {
      entries.push_back({e.base, std::nullopt, AlignmentKind::Deletion});
      entries.push_back({std::nullopt, e.edited, AlignmentKind::Insertion});
    } else if (e.base && e.edited && control_marks_is_paragraph(*bs[*e.base]) &&
               control_marks_is_paragraph(*es[*e.edited]) &&
               !paragraph_pair_revisable(std::get<oxml::CT_P>(*bs[*e.base]), std::get<oxml::CT_P>(*es[*e.edited]),
                                         options)) {
      // As in a story body: a pair that cannot be revised in place is deleted and
      // inserted whole.
      entries.push_back({e.base, std::nullopt, AlignmentKind::Deletion});
      entries.push_back({std::nullopt, e.edited, AlignmentKind::Insertion});
    } else {
      entries.push_back(e);
    }
  }
  TAVRO_ASSIGN_OR_RETURN(std::string inner,
                         control_marks_inner(base_xml, location, "comparison could not find content-control content at "));
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> spans, top_level_element_spans(inner, "w"));
  // The spans are indexed by base item below, so the counts must agree. top_level_element_spans
  // returns elements only, so a significant raw item that is not an element leads to this error.
  if (spans.size() != bs.size()) {
    return Err(DocumentError::other(str_cat({"comparison could not correlate content-control owners at ", location})));
  }
  std::vector<MarkedPiece> pieces;
  // The last gap is not tracked here: output_gap gets only indexes of base items, and the trailing
  // gap is added after the loop.
  std::vector<bool> gap_written(bs.size() + 1, false);
  const auto item_of = [&](const AlignmentEntry& e) -> const oxml::ControlContent& {
    return e.edited ? *es[*e.edited] : *bs[*e.base];
  };
  // The piece where the current run of one-sided paragraphs of one kind began (a plain
  // index: GCC 12 takes an optional here for unset on the paths it inlines).
  constexpr size_t kNoGroup = static_cast<size_t>(-1);
  size_t group_start = kNoGroup;
  std::string group_kind;
  for (size_t k = 0; k < entries.size(); ++k) {
    const AlignmentEntry& e = entries[k];
    // The number is the place in the aligned entries, not in either document. With one insertion
    // ahead of it, the base's first item is reported as content[1].
    const std::string at = str_cat({location, "/content[", std::to_string(k), "]"});
    const auto output_gap = [&](size_t i) {
      // The look-ahead for an inserted table may already have written this gap.
      if (gap_written[i]) return;
      gap_written[i] = true;
      if (!gaps[i].empty()) pieces.push_back({.paragraph = false, .xml = gaps[i]});
    };
    // A one-sided paragraph's group starts before its gap, so that the paragraph whose
    // mark the final-paragraph rule marks is the one before the whitespace.
    const bool one_sided_paragraph = !(e.base && e.edited) && control_marks_is_paragraph(item_of(e));
    const std::string kind = e.edited ? "ins" : "del";
    // A change of kind starts a new group. For two inserted paragraphs and then a deleted one,
    // with no gaps, the groups start at pieces 0 and 2.
    if (one_sided_paragraph && (group_start == kNoGroup || group_kind != kind)) {
      group_start = pieces.size();
      group_kind = kind;
    }
    // Only base items bring whitespace with them; the edited side's blank items are not written.
    if (e.base) output_gap(*e.base);
    // An inserted table directly before a deleted paragraph takes that paragraph's place, so the
    // whitespace goes ahead of the table and does not come between the two.
    if (!e.base && k + 1 < entries.size() && control_marks_is_table(item_of(e)) && entries[k + 1].base &&
        !entries[k + 1].edited && control_marks_is_paragraph(*bs[*entries[k + 1].base])) {
      output_gap(*entries[k + 1].base);
    }
    // Any paragraph that follows counts, matched or one-sided. It decides below whether this
    // paragraph can be marked whole.
    const bool next_is_paragraph = k + 1 < entries.size() && control_marks_is_paragraph(item_of(entries[k + 1]));
    if (e.base && e.edited) {
      // A matched item ends the group of one-sided paragraphs.
      group_start = kNoGroup;
      // The item's own stored bytes, so that the marker can keep what has not changed.
      const std::string_view x = std::string_view(inner).substr(spans[*e.base].begin,
                                                                spans[*e.base].end - spans[*e.base].begin);
      TAVRO_ASSIGN_OR_RETURN(std::string t,
                             mark_matched_control_items(*bs[*e.base], *es[*e.edited], x, at, context, diagnostics));
      MarkedPiece piece{.paragraph = control_marks_is_paragraph(*es[*e.edited]), .xml = std::move(t)};
      // The pieces point to their source paragraphs on each side, for append_final_paragraph,
      // which receives the list. The pointers lead into `base` and `edited`.
      if (const auto* p = std::get_if<oxml::CT_P>(bs[*e.base])) piece.base_paragraph = p;
      if (const auto* p = std::get_if<oxml::CT_P>(es[*e.edited])) piece.edited_paragraph = p;
      pieces.push_back(std::move(piece));
      continue;
    }
    const oxml::ControlContent& item = item_of(e);
    const auto* paragraph = std::get_if<oxml::CT_P>(&item);
    if (!paragraph) {
      // A one-sided item other than a paragraph, such as a table, also ends the group.
      group_start = kNoGroup;
      TAVRO_ASSIGN_OR_RETURN(std::string t, mark_unmatched_control_item(item, kind, true, context));
      pieces.push_back({.paragraph = false, .xml = std::move(t)});
      continue;
    }
    // With a paragraph after it, this one can be inserted or deleted whole, its mark included. The
    // group stays open for the next entry.
    if (next_is_paragraph) {
      TAVRO_ASSIGN_OR_RETURN(std::string t, mark_unmatched_control_item(item, kind, true, context));
      MarkedPiece piece{.paragraph = true, .xml = std::move(t)};
      (e.edited ? piece.edited_paragraph : piece.base_paragraph) = paragraph;
      pieces.push_back(std::move(piece));
      continue;
    }
    // The group's last paragraph has no paragraph after it, only another kind of item or the end.
    // For two deleted paragraphs at the end, the first became a whole piece and the second arrives
    // here with group_start at the piece where the first one's group began.
    TAVRO_TRY(append_final_paragraph(pieces, group_start, *paragraph, kind, std::nullopt, false, at, context, diagnostics));
    group_start = kNoGroup;
  }
  std::string content;
  for (const MarkedPiece& p : pieces) content += p.xml;
  // Whitespace after the last significant base item belongs to no entry, so it is added here. For
  // a base with blank items only, this is all the whitespace there is.
  content += gaps.back();
  return with_content(content);
}

}  // namespace tavro::document
