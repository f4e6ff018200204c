// Tested by tests/cpp/document/compare/table_marks_test.cpp.
#include "document/compare/table_marks.h"

#include <span>
#include <optional>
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

namespace tavro::document {

namespace {

// Marks a table's differences by splicing marked pieces into the base's XML, so text that no piece
// replaces stays as the base had it. The models tell what changed and the spans found in the text
// tell where, so a level checks that the two agree before pairing them. Tables hand paired rows to
// the row marker, rows hand cells to the cell marker, and cells call the table marker again for a
// nested table. The revision context and the diagnostics list are shared along this path, and the
// first error ends it.
std::string_view table_marks_slice(std::string_view text, XmlSpan s) { return text.substr(s.begin, s.end - s.begin); }

// Where the table's own rows end: its closing tag, or the end of a text without one.
size_t table_end_position(std::string_view table_xml) {
  // Searching from the back finds the outer table's tag; the first match could belong to a table
  // nested in a cell.
  const size_t at = table_xml.rfind("</w:tbl>");
  return at == std::string_view::npos ? table_xml.size() : at;
}

// Where a row inserted at entry k goes: before the next base row the alignment keeps or
// deletes after it, or at the table's end.
size_t next_base_row_start(std::span<const AlignmentEntry> entries, size_t k, std::span<const XmlSpan> rows,
                           size_t table_end) {
  // Insertions that follow one another are stepped over, so they share one position. With entries
  // base 0, inserted, inserted, base 1, both insertions get the start of row 1 and come out in
  // entry order.
  for (size_t n = k + 1; n < entries.size(); ++n)
    if (entries[n].base) return rows[*entries[n].base].begin;
  return table_end;
}

DocumentError table_marks_error(std::string_view what, std::string_view path) {
  return DocumentError::other(str_cat({what, path}));
}

bool table_marks_grids_equal(const oxml::CT_Tbl& a, const oxml::CT_Tbl& b) {
  if (a.grid.has_value() != b.grid.has_value()) return false;
  if (!a.grid) return true;
  return a.grid->columns == b.grid->columns && a.grid->grid_change_xml == b.grid->grid_change_xml &&
         a.grid->extra_xml == b.grid->extra_xml;
}

// Compares where the controls sit, not what they hold; differing content is left to
// mark_content_control. Equality here also gives both lists one length, which table_marks_controls
// relies on when it indexes the edited list with base positions.
bool table_marks_same_anchors(std::span<const oxml::TableContentControl> a, std::span<const oxml::TableContentControl> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].index != b[i].index || a[i].ordinal != b[i].ordinal) return false;
  }
  return true;
}

// Works on a copy with the revision records cleared, so two rows that differ in those alone
// compare equal. A row without properties gives nullopt, which still differs from a row whose
// properties are empty.
std::optional<oxml::CT_TrPr> comparable_row_properties(const oxml::CT_Row& row) {
  if (!row.properties) return std::nullopt;
  oxml::CT_TrPr copy = *row.properties;
  copy.revision_markers.clear();
  copy.revision_xml.clear();
  return copy;
}

// The direct children named `name` each replaced by the marking of the control pair at
// its position.
Result<std::string, DocumentError> table_marks_controls(std::string_view text,
                                                        std::span<const oxml::TableContentControl> base,
                                                        std::span<const oxml::TableContentControl> edited,
                                                        std::string_view path, std::string_view failure,
                                                        RevisionWriteContext& context,
                                                        std::vector<ComparisonDiagnostic>& diagnostics) {
  // Spans are looked up in the text as passed, which already holds the marked rows or cells;
  // offsets taken before that splicing would no longer fit.
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> spans, find_child_element_spans(text, "sdt"));
  if (spans.size() != base.size()) return Err(table_marks_error(failure, path));
  if (spans.empty()) return std::string(text);
  std::vector<std::string> marked;
  for (size_t k = 0; k < spans.size(); ++k) {
    TAVRO_ASSIGN_OR_RETURN(std::string c, mark_content_control(*base[k].control, *edited[k].control,
                                                               str_cat({path, "/content-control[", std::to_string(k), "]"}),
                                                               context, diagnostics, table_marks_slice(text, spans[k])));
    marked.push_back(std::move(c));
  }
  return replace_direct_children(text, "sdt", marked);
}

// The cell's paragraphs, tables and content controls, with their names.
Result<std::vector<NamedXmlSpan>, DocumentError> table_marks_cell_item_spans(std::string_view cell_xml) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamedXmlSpan> children, direct_child_element_spans(cell_xml));
  std::vector<NamedXmlSpan> items;
  for (NamedXmlSpan& c : children) {
    // Other children, such as the cell's properties, get no span, so their base text is kept as it
    // stands.
    if (c.name != "w:p" && c.name != "w:tbl" && c.name != "w:sdt") continue;
    TAVRO_TRY(require_comparison_utf8(c.name));
    items.push_back(std::move(c));
  }
  return items;
}

std::string_view table_marks_cell_item_name(const oxml::CellItem& item) {
  if (std::holds_alternative<oxml::CT_P>(item)) return "w:p";
  if (std::holds_alternative<oxml::CT_Tbl>(item)) return "w:tbl";
  return "w:sdt";
}

}  // namespace

Result<std::string, DocumentError> replace_spans(std::string_view text, std::span<const XmlSpan> spans,
                                                std::span<const std::string> replacements) {
  if (spans.size() != replacements.size()) {
    return Err(DocumentError::other("comparison replacement count does not match modeled children"));
  }
  std::string out(text);
  // Spans must rise and not overlap. The work goes from the last one back, because a replacement
  // of another length shifts what follows it. In abcdefgh with spans 1 to 2 and 4 to 5, replaced
  // by XYZ and by nothing, e goes first and b is still at 1, giving aXYZcdfgh. The index counts
  // from the size down to 1, as an unsigned one can't fall below 0.
  for (size_t i = spans.size(); i > 0; --i) {
    const XmlSpan s = spans[i - 1];
    out.replace(s.begin, s.end - s.begin, replacements[i - 1]);
  }
  return out;
}

// Keeps a fixed order: refuse what can't be written as a revision, take the signatures, put the
// table properties in, then write the rows by alignment and mark the table's own controls last.
// The property and row stages change the text, so spans are looked up again after each of them.
Result<std::string, DocumentError> mark_table_revisions(const oxml::CT_Tbl& base, const oxml::CT_Tbl& edited,
                                                       std::optional<std::string_view> base_xml, std::string_view path,
                                                       RevisionWriteContext& context,
                                                       std::vector<ComparisonDiagnostic>& diagnostics) {
  if (!table_marks_grids_equal(base, edited)) {
    return Err(table_marks_error("comparison cannot revise a table grid change at ", path));
  }
  if (base.extra_xml != edited.extra_xml || !table_marks_same_anchors(base.content_controls, edited.content_controls)) {
    return Err(table_marks_error("comparison cannot revise table boundary structures at ", path));
  }
  std::vector<std::string> base_signatures;
  std::vector<std::string> edited_signatures;
  for (const oxml::CT_Row& r : base.rows) base_signatures.push_back(row_signature(r, context.options));
  for (const oxml::CT_Row& r : edited.rows) edited_signatures.push_back(row_signature(r, context.options));
  std::string text;
  // Given XML is used as it is, which is how a nested table keeps its base text; without it the
  // model is serialized.
  if (base_xml) {
    text = std::string(*base_xml);
  } else {
    TAVRO_ASSIGN_OR_RETURN(text, serialize_table(base));
  }
  TAVRO_ASSIGN_OR_RETURN(std::string properties,
                         mark_table_properties(base.properties ? &*base.properties : nullptr,
                                               edited.properties ? &*edited.properties : nullptr, path, context,
                                               diagnostics));
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> tbl_prs, find_child_element_spans(text, "tblPr"));
  // An existing element is replaced whole, even by an empty string, in which case it disappears.
  if (!tbl_prs.empty()) {
    text = str_cat({std::string_view(text).substr(0, tbl_prs[0].begin), properties,
                    std::string_view(text).substr(tbl_prs[0].end)});
  } else if (!properties.empty()) {
    // With no element to replace, the properties go right behind the table's opening tag, taken to
    // end at the first closing bracket, which makes them its first child.
    const size_t gt = text.find('>');
    if (gt == std::string::npos) return Err(DocumentError::other("table XML has no start"));
    text = str_cat({std::string_view(text).substr(0, gt + 1), properties, std::string_view(text).substr(gt + 1)});
  }
  // Looked up after the properties are in place, because that splice moves the rows.
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> rows, find_child_element_spans(text, "tr"));
  if (rows.size() != base.rows.size()) {
    return Err(table_marks_error("comparison could not correlate direct table rows at ", path));
  }
  TAVRO_ASSIGN_OR_RETURN(std::vector<AlignmentEntry> entries,
                         align_signature_sequences(base_signatures, edited_signatures));
  const size_t table_end = table_end_position(text);
  std::string out;
  // Tells how far the text has been copied; what lies between rows is carried over from there.
  // With rows at 10 to 20 and 25 to 30 and an insertion between them, row 0 leaves the cursor at
  // 20, the insertion copies 20 to 25 and moves it to 25, and row 1 then adds no gap and leaves it
  // at 30.
  size_t cursor = 0;
  for (size_t k = 0; k < entries.size(); ++k) {
    const AlignmentEntry& e = entries[k];
    if (e.base) {
      const XmlSpan s = rows[*e.base];
      // The length is an unsigned difference, so the alignment has to bring base rows in rising
      // order.
      out.append(std::string_view(text).substr(cursor, s.begin - cursor));
      cursor = s.end;
      if (e.edited) {
        TAVRO_ASSIGN_OR_RETURN(std::string r,
                               mark_row_revisions(base.rows[*e.base], edited.rows[*e.edited],
                                                  table_marks_slice(text, s),
                                                  str_cat({path, "/row[", std::to_string(*e.edited), "]"}), context,
                                                  diagnostics));
        out += r;
      } else {
        // A deleted row is written anew from its model; its base text is left out because the
        // cursor has moved past it.
        TAVRO_ASSIGN_OR_RETURN(std::string r, mark_whole_row(base.rows[*e.base], "del", context));
        out += r;
      }
      continue;
    }
    const size_t insert_at = next_base_row_start(entries, k, rows, table_end);
    // For a second insertion at one place the cursor already stands there, so the gap isn't copied
    // twice.
    if (insert_at > cursor) {
      out.append(std::string_view(text).substr(cursor, insert_at - cursor));
      cursor = insert_at;
    }
    TAVRO_ASSIGN_OR_RETURN(std::string r, mark_whole_row(edited.rows[*e.edited], "ins", context));
    out += r;
  }
  // Carries over what follows the last row handled, with the table's closing tag if there is one;
  // with no entries this is the whole text.
  out.append(std::string_view(text).substr(cursor));
  return table_marks_controls(out, base.content_controls, edited.content_controls, path,
                              "comparison could not correlate table content controls at ", context, diagnostics);
}

// Cells pair by index, so both rows must have as many cells; a changed cell count is an error and
// not a revision.
Result<std::string, DocumentError> mark_row_revisions(const oxml::CT_Row& base, const oxml::CT_Row& edited,
                                                     std::string_view base_xml, std::string_view path,
                                                     RevisionWriteContext& context,
                                                     std::vector<ComparisonDiagnostic>& diagnostics) {
  if (base.cells.size() != edited.cells.size() || base.extra_xml != edited.extra_xml ||
      !table_marks_same_anchors(base.content_controls, edited.content_controls)) {
    return Err(table_marks_error("comparison cannot revise row boundary structures at ", path));
  }
  if (!context.options.ignore_formatting &&
      comparable_row_properties(base) != comparable_row_properties(edited)) {
    push_formatting_retained_diagnostic(diagnostics, path);
  }
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> cells, find_child_element_spans(base_xml, "tc"));
  if (cells.size() != base.cells.size()) {
    return Err(table_marks_error("comparison could not correlate row cells at ", path));
  }
  std::vector<std::string> marked;
  for (size_t c = 0; c < cells.size(); ++c) {
    TAVRO_ASSIGN_OR_RETURN(std::string t, mark_cell_revisions(base.cells[c], edited.cells[c],
                                                              str_cat({path, "/cell[", std::to_string(c), "]"}), context,
                                                              diagnostics, table_marks_slice(base_xml, cells[c])));
    marked.push_back(std::move(t));
  }
  TAVRO_ASSIGN_OR_RETURN(std::string text, replace_direct_children(base_xml, "tc", marked));
  return table_marks_controls(text, base.content_controls, edited.content_controls, path,
                              "comparison could not correlate row content controls at ", context, diagnostics);
}

Result<std::string, DocumentError> mark_cell_revisions(const oxml::CT_Tc& base, const oxml::CT_Tc& edited,
                                                      std::string_view path, RevisionWriteContext& context,
                                                      std::vector<ComparisonDiagnostic>& diagnostics,
                                                      std::string_view base_xml) {
  if (base.content.size() != edited.content.size() || base.extra_xml != edited.extra_xml) {
    return Err(table_marks_error("comparison cannot revise cell boundary structures at ", path));
  }
  if (!context.options.ignore_formatting && base.properties != edited.properties) {
    push_formatting_retained_diagnostic(diagnostics, path);
  }
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamedXmlSpan> spans, table_marks_cell_item_spans(base_xml));
  // Retained fragments the writer put among the items have spans of their own; skip
  // those whose text is the fragment standing at that position.
  std::vector<XmlSpan> item_spans;
  // Index k walks the elements found in the text, j the modeled items. With two items and a
  // retained paragraph at position 1, item 0 takes span 0, the fragment matches span 1 and moves k
  // on, and item 1 takes span 2. Spans left after the last item keep their base text.
  size_t k = 0;
  for (size_t j = 0; j < base.content.size(); ++j) {
    for (const oxml::TableFragment& f : base.extra_xml) {
      if (f.position != j) continue;
      if (k < spans.size() && table_marks_slice(base_xml, spans[k].span) == f.xml) ++k;
    }
    if (k >= spans.size()) return Err(table_marks_error("comparison could not correlate serialized cell content at ", path));
    const std::string_view expected = table_marks_cell_item_name(base.content[j]);
    // Catches a walk that has slipped, before one item's marking replaces an element of another
    // kind.
    if (spans[k].name != expected) {
      return Err(DocumentError::other(str_cat({"comparison found ", spans[k].name, " instead of ", expected, " at ", path})));
    }
    item_spans.push_back(spans[k].span);
    ++k;
  }
  // Items pair off one by one; a paragraph pair that cannot be revised in place is
  // written as the base paragraph deleted followed by the edited one inserted, as in a
  // story body. The cell's last paragraph mark ends the cell, so a one-sided paragraph
  // that no paragraph follows takes the final-paragraph rule.
  std::vector<AlignmentEntry> entries;
  entries.reserve(base.content.size());
  bool split = false;
  for (size_t i = 0; i < base.content.size(); ++i) {
    const auto* bp = std::get_if<oxml::CT_P>(&base.content[i]);
    const auto* ep = std::get_if<oxml::CT_P>(&edited.content[i]);
    // Pairs of differing kinds also land in the match branch and are refused further down. When
    // item 1 of three can't be revised, the entries are 0 with 0, 1 deleted, 1 inserted, 2 with 2.
    if (bp && ep && !paragraph_pair_revisable(*bp, *ep, context.options)) {
      entries.push_back({i, std::nullopt, AlignmentKind::Deletion});
      entries.push_back({std::nullopt, i, AlignmentKind::Insertion});
      split = true;
    } else {
      entries.push_back({i, i, AlignmentKind::Match});
    }
  }
  std::vector<MarkedPiece> pieces;
  pieces.reserve(entries.size());
  for (size_t m = 0; m < entries.size(); ++m) {
    const AlignmentEntry& entry = entries[m];
    // Both sides of an entry carry the same index, so either one names the item; the final 0 is a
    // fallback for an entry with neither, which the loop above doesn't build.
    const size_t i = entry.base.value_or(entry.edited.value_or(0));
    const std::string at = str_cat({path, "/content[", std::to_string(i), "]"});
    const oxml::CellItem& b = base.content[i];
    const oxml::CellItem& e = edited.content[i];
    if (!entry.base || !entry.edited) {
      const bool inserting = entry.edited.has_value();
      const oxml::CT_P& paragraph = std::get<oxml::CT_P>(inserting ? e : b);
      const std::string_view kind = inserting ? "ins" : "del";
      const oxml::CellItem* next = nullptr;
      if (m + 1 < entries.size()) {
        const AlignmentEntry& n = entries[m + 1];
        // For a deletion this is its own insertion, a paragraph, so the branch below is reached by
        // insertions: at the end of the cell, or before a table or control.
        next = n.edited ? &edited.content[*n.edited] : &base.content[*n.base];
      }
      if (next == nullptr || !std::holds_alternative<oxml::CT_P>(*next)) {
        // A deletion is always followed by its insertion: the group of one-sided
        // paragraphs of one kind is this paragraph alone.
        TAVRO_TRY(append_final_paragraph(pieces, pieces.size(), paragraph, kind, std::nullopt, next != nullptr, at,
                                         context, diagnostics));
        continue;
      }
      std::string xml;
      if (inserting) {
        TAVRO_ASSIGN_OR_RETURN(xml, write_inserted_paragraph(paragraph, context));
      } else {
        TAVRO_ASSIGN_OR_RETURN(xml, write_deleted_paragraph(paragraph, context));
      }
      MarkedPiece piece{.paragraph = true, .xml = std::move(xml)};
      (inserting ? piece.edited_paragraph : piece.base_paragraph) = &paragraph;
      pieces.push_back(std::move(piece));
      continue;
    }
    // Reached when, say, a paragraph faces a table, since splitting is for paragraph pairs alone.
    if (b.index() != e.index()) {
      return Err(table_marks_error("comparison cannot revise incompatible cell children at ", at));
    }
    const std::string_view x = table_marks_slice(base_xml, item_spans[i]);
    MarkedPiece piece{.paragraph = std::holds_alternative<oxml::CT_P>(e),
                      .block = !std::holds_alternative<oxml::CT_P>(e)};
    if (const auto* p = std::get_if<oxml::CT_P>(&b)) {
      piece.base_paragraph = p;
      piece.edited_paragraph = &std::get<oxml::CT_P>(e);
      TAVRO_ASSIGN_OR_RETURN(piece.xml, mark_paragraph_pair(*p, std::get<oxml::CT_P>(e), x, at, context, diagnostics));
    } else if (const auto* tbl = std::get_if<oxml::CT_Tbl>(&b)) {
      TAVRO_ASSIGN_OR_RETURN(piece.xml,
                             mark_table_revisions(*tbl, std::get<oxml::CT_Tbl>(e), x, at, context, diagnostics));
    } else {
      TAVRO_ASSIGN_OR_RETURN(piece.xml, mark_content_control(*std::get<Box<oxml::CT_Sdt>>(b),
                                                             *std::get<Box<oxml::CT_Sdt>>(e), at, context,
                                                             diagnostics, x));
    }
    pieces.push_back(std::move(piece));
  }
  if (split) {
    // Holds one side per piece, in entry order. Without a split each entry has both sides and this
    // step is skipped.
    std::vector<PieceSide> sides(entries.size());
    for (size_t m = 0; m < entries.size(); ++m) {
      sides[m] = entries[m].base && entries[m].edited ? PieceSide::Both
                 : entries[m].base                     ? PieceSide::Deleted
                                                       : PieceSide::Inserted;
    }
    TAVRO_TRY(renew_shared_pairing_ids(pieces, sides, context));
  }
  // Each base item's span takes the pieces written for it: one, or its deleted and
  // inserted copies.
  std::vector<std::string> marked(item_spans.size());
  // Relies on pieces and entries matching one to one, so each branch above must add one piece per
  // entry. When item 1 of three was split, entries 1 and 2 both append to slot 1, the deleted copy
  // first.
  for (size_t m = 0; m < entries.size(); ++m) {
    marked[entries[m].base.value_or(entries[m].edited.value_or(0))] += pieces[m].xml;
  }
  // The item spans rise, since k moved forward from item to item, and that is the order
  // replace_spans needs.
  return replace_spans(base_xml, item_spans, marked);
}

}  // namespace tavro::document
