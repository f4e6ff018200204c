// Tested by tests/cpp/document/compare/item_marks_test.cpp.
#include "document/compare/item_marks.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <utility>
#include <variant>

#include "core/str_cat.h"
#include "document/compare/comparison_xml_spans.h"
#include "document/compare/paragraph_property_marks.h"
#include "document/compare/revision_marks.h"
#include "document/compare/serialized_body.h"
#include "oxml/body/comparison_writer.h"
#include "xml/attributes.h"
#include "xml/reader.h"

namespace tavro::document {

namespace {

// An element written as one empty-element tag, opened into a start and an end tag so
// that children can go inside; anything else unchanged.
std::string item_marks_open_element(std::string xml, std::string_view qualified_name) {
  // The first '>' decides: when the byte before it is '/', the tag is empty and gets split. For
  // w:p written as an empty-element tag the '>' is at offset 5, so the first 4 bytes are kept and
  // a closing tag named by `qualified_name` is added. Whatever follows the tag is kept, and text
  // without a '>' comes back unchanged.
  const size_t gt = xml.find('>');
  if (gt == std::string::npos || gt == 0 || xml[gt - 1] != '/') return xml;
  return str_cat({std::string_view(xml).substr(0, gt - 1), "></", qualified_name, ">",
                  std::string_view(xml).substr(gt + 1)});
}

// Decides which side a kind belongs to. The two deleting kinds stand for the base side, and any
// other string is handled as the edited side, so a misspelt kind would be written as an insertion
// rather than rejected.
bool item_marks_deleting(std::string_view kind) { return kind == "del" || kind == "moveFrom"; }

// A move's marks all carry its id; every other mark takes a fresh one.
Result<int32_t, DocumentError> item_marks_id(std::optional<int32_t> move_id, RevisionWriteContext& context) {
  // With a move id the allocator is not touched, so marking a moved item of many children uses up
  // no ids here. Without one, each call takes another id, and a failing allocator ends the
  // marking.
  if (move_id) return *move_id;
  return allocate_revision_id(context.revision_ids);
}

// `marker` put into the paragraph mark's run properties of paragraph properties text
// `p_pr` (empty: none written).
Result<std::string, DocumentError> item_marks_properties_with_marker(std::string_view p_pr, std::string_view marker) {
  // Three shapes are handled: no properties at all, where both containers are written around the
  // marker; properties without a w:rPr, where one holding the marker is inserted; and properties
  // with a w:rPr, where the marker joins what is already there.
  if (p_pr.empty()) return str_cat({"<w:pPr><w:rPr>", marker, "</w:rPr></w:pPr>"});
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> r_prs, find_child_element_spans(p_pr, "rPr"));
  if (r_prs.empty()) return insert_into_property_container(p_pr, "pPr", str_cat({"<w:rPr>", marker, "</w:rPr>"}));
  const XmlSpan s = r_prs.front();
  TAVRO_ASSIGN_OR_RETURN(std::string r_pr,
                         insert_into_property_container(p_pr.substr(s.begin, s.end - s.begin), "rPr", marker));
  // The bytes before and after the w:rPr are copied as they stand, so the other paragraph
  // properties keep their order and spelling.
  return str_cat({p_pr.substr(0, s.begin), r_pr, p_pr.substr(s.end)});
}

// One child of a one-sided paragraph in a revision wrapper. Only the text of runs
// becomes deleted text: resolution restores deleted text in the runs it reaches and
// leaves what stands inside other elements as it is.
Result<std::string, DocumentError> item_marks_wrap_child(std::string_view child, std::string_view name,
                                                         std::string_view kind, std::optional<int32_t> move_id,
                                                         RevisionWriteContext& context) {
  TAVRO_ASSIGN_OR_RETURN(const int32_t id, item_marks_id(move_id, context));
  // The exact name w:r is compared, so a deleted equation or content control is wrapped with its
  // text elements unchanged. The edited-side kinds wrap an untouched copy of the child.
  const std::string text =
      item_marks_deleting(kind) && name == "w:r" ? rename_text_to_deleted_text(child) : std::string(child);
  return write_revision_wrapper(kind, context.author, context.date, text, id);
}

// A hyperlink or simple field that holds elements is opened rather than wrapped: a
// revision element admits runs but neither of them, so each child goes into a wrapper
// of its own inside the owner's tags (nested owners opened the same way, on an explicit
// stack). Resolution drops a hyperlink or simple field that it leaves without content,
// so rejecting an insertion leaves no empty one behind.
bool item_marks_owner(std::string_view name) { return name == "w:hyperlink" || name == "w:fldSimple"; }

bool item_marks_opens(std::string_view name, std::string_view text) {
  // True when the owner has a separate start tag. This does not yet mean that it holds elements:
  // an owner with a start and an end tag but nothing between also passes, and the caller finds
  // that out from its empty child list.
  const size_t gt = text.find('>');
  return item_marks_owner(name) && gt != std::string_view::npos && gt > 0 && text[gt - 1] != '/';
}

// An owner without element children has nothing to open, and no revision element may
// hold it: an empty revision element of the kind goes inside it instead, which
// resolution takes away with the owner on the side that lacks it and leaves, with the
// owner, on the side that has it.
Result<std::string, DocumentError> item_marks_empty_owner(std::string_view owner, std::string_view name,
                                                          std::string_view kind, std::optional<int32_t> move_id,
                                                          RevisionWriteContext& context) {
  const size_t gt = owner.find('>');
  // Checked before an id is taken, so text without a tag fails without using one up.
  if (gt == std::string_view::npos || gt == 0) return Err(DocumentError::other(str_cat({name, " XML has no start"})));
  TAVRO_ASSIGN_OR_RETURN(const int32_t id, item_marks_id(move_id, context));
  const std::string marker = write_revision_marker_element(kind, context.author, context.date, id);
  // An empty-element owner has to be opened first: its '/' is dropped, the marker follows the
  // start tag, and an end tag is built from `name`.
  if (owner[gt - 1] == '/') {
    return str_cat({owner.substr(0, gt - 1), ">", marker, "</", name, ">", owner.substr(gt + 1)});
  }
  // The owner's own end tag is the last one in its text, hence the search from the back. The
  // marker goes right before it, after whatever character data the owner holds. An end tag found
  // at or before the first '>' means that the text is not one complete element.
  const size_t close = owner.rfind("</");
  if (close == std::string_view::npos || close <= gt) return Err(DocumentError::other(str_cat({name, " XML has no end"})));
  return str_cat({owner.substr(0, close), marker, owner.substr(close)});
}

Result<void, DocumentError> item_marks_append_child(std::string& out, std::string_view child, std::string_view name,
                                                    std::string_view kind, std::optional<int32_t> move_id,
                                                    RevisionWriteContext& context) {
  // Chooses between three treatments: a child that is no owner is wrapped whole, an owner without
  // elements gets an empty marker inside, and an owner with elements is walked below. For a
  // hyperlink with runs A and B the output is its start tag, wrapper of A, wrapper of B, end tag,
  // with a separate id for each wrapper unless a move id is given.
  if (!item_marks_opens(name, child)) {
    if (item_marks_owner(name)) {
      TAVRO_ASSIGN_OR_RETURN(std::string marked, item_marks_empty_owner(child, name, kind, move_id, context));
      out += marked;
      return {};
    }
    TAVRO_ASSIGN_OR_RETURN(std::string wrapped, item_marks_wrap_child(child, name, kind, move_id, context));
    out += wrapped;
    return {};
  }
  // One opened owner on the stack. The child spans are offsets into `text`, and `text` views the
  // caller's string rather than the frame, so it outlives changes to the stack.
  struct Open {
    std::string_view text;
    std::vector<NamedXmlSpan> children;
    size_t next = 0;
    // Offset up to which `text` has been dealt with. Bytes from here to the next child are still
    // to be copied.
    size_t cursor = 0;
  };
  std::vector<Open> stack;
  // Pushes a frame only when the owner has element children. An owner without them is not an
  // error: the stack keeps its size, and callers compare that size to learn that the empty-owner
  // treatment is needed.
  const auto open = [&stack](std::string_view text) -> Result<void, DocumentError> {
    TAVRO_ASSIGN_OR_RETURN(std::vector<NamedXmlSpan> children, direct_child_element_spans(text));
    if (children.empty()) return {};
    stack.push_back({text, std::move(children), 0, 0});
    return {};
  };
  TAVRO_TRY(open(child));
  if (stack.empty()) {
    TAVRO_ASSIGN_OR_RETURN(std::string marked, item_marks_empty_owner(child, name, kind, move_id, context));
    out += marked;
    return {};
  }
  while (!stack.empty()) {
    Open& top = stack.back();
    // With its children done, the rest of the owner, its end tag included, is copied before the
    // frame goes. The parent frame then resumes behind this owner, as its cursor was already moved
    // past it.
    if (top.next == top.children.size()) {
      out.append(top.text.substr(top.cursor));
      stack.pop_back();
      continue;
    }
    const NamedXmlSpan& c = top.children[top.next++];
    // Copies what stands between children unchanged. For the first child the cursor is 0, so this
    // is also what writes the owner's start tag.
    out.append(top.text.substr(top.cursor, c.span.begin - top.cursor));
    // Moved before a nested owner is opened, because control comes back to this frame much later.
    // Left until then, the nested owner's original text would be copied a second time, unmarked.
    top.cursor = c.span.end;
    const std::string_view text = top.text.substr(c.span.begin, c.span.end - c.span.begin);
    // A copy, not a reference, since the name is still needed after the call that may push a frame
    // and move the stack's elements.
    const std::string child_name = c.name;
    if (item_marks_opens(child_name, text)) {
      const size_t depth = stack.size();
      TAVRO_TRY(open(text));  // `top` and `c` are stale once it pushes
      // A deeper stack means the nested owner was opened and its children come next. An unchanged
      // one means that it has no elements, and it falls through to the empty-owner branch below.
      if (stack.size() > depth) continue;
    }
    if (item_marks_owner(child_name)) {
      TAVRO_ASSIGN_OR_RETURN(std::string marked, item_marks_empty_owner(text, child_name, kind, move_id, context));
      out += marked;
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(std::string wrapped, item_marks_wrap_child(text, child_name, kind, move_id, context));
    out += wrapped;
  }
  return {};
}

// Whether the paragraph's own mark is part of the revision. Marked puts a revision marker into the
// mark's run properties; Unmarked is for a final paragraph whose mark stays, with the change
// recorded on the preceding paragraph's mark instead.
enum class ItemMarksOwnMark : uint8_t { Marked, Unmarked };

// The whole paragraph as one side of a revision: every child written (bookmarks,
// fields, hyperlinks, equations, content controls and retained XML included) and
// wrapped, so that resolving either way gives back exactly the side's paragraph.
Result<std::string, DocumentError> item_marks_paragraph(const oxml::CT_P& paragraph, std::string_view kind,
                                                        std::optional<int32_t> move_id, ItemMarksOwnMark own_mark,
                                                        std::optional<std::string_view> own_properties,
                                                        RevisionWriteContext& context) {
  // Works on the serialized text rather than the model: the direct children are located in it, the
  // properties are replaced, the other children are wrapped, and all bytes between them are
  // copied. An empty w:p is opened first so that there is a place for properties.
  TAVRO_ASSIGN_OR_RETURN(std::string written, serialize_paragraph(paragraph));
  const std::string t = item_marks_open_element(std::move(written), "w:p");
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamedXmlSpan> children, direct_child_element_spans(t));
  const NamedXmlSpan* p_pr = nullptr;
  for (const NamedXmlSpan& c : children) {
    if (c.name == "w:pPr") {
      p_pr = &c;
      break;
    }
  }
  const std::string_view p_pr_text =
      p_pr ? std::string_view(t).substr(p_pr->span.begin, p_pr->span.end - p_pr->span.begin) : std::string_view();
  std::string properties;
  if (own_mark == ItemMarksOwnMark::Marked) {
    // The mark takes its id before the children take theirs. In a move the same id is returned
    // here and for each child.
    TAVRO_ASSIGN_OR_RETURN(const int32_t id, item_marks_id(move_id, context));
    TAVRO_ASSIGN_OR_RETURN(properties, item_marks_properties_with_marker(
                                           p_pr_text, write_revision_marker_element(kind, context.author,
                                                                                    context.date, id)));
  } else {
    // `own_properties` matters only for an unmarked paragraph. Once given it replaces the
    // serialized properties, even when it is empty, in which case no w:pPr is written; without it
    // they are kept as they were.
    properties = std::string(own_properties ? *own_properties : p_pr_text);
  }
  const size_t gt = t.find('>');
  if (gt == std::string::npos) return Err(DocumentError::other("paragraph XML has no start"));
  std::string out(std::string_view(t).substr(0, gt + 1));
  size_t cursor = gt + 1;
  // Without a w:pPr in the text the loop below has no place to write the properties, so they go
  // right behind the start tag, ahead of the content.
  if (!p_pr) out += properties;
  for (const NamedXmlSpan& c : children) {
    out.append(std::string_view(t).substr(cursor, c.span.begin - cursor));
    cursor = c.span.end;
    // Compares addresses, so this matches the very element found above. The properties take its
    // place and are not wrapped like content.
    if (&c == p_pr) {
      out += properties;
      continue;
    }
    TAVRO_TRY(item_marks_append_child(out, std::string_view(t).substr(c.span.begin, c.span.end - c.span.begin),
                                      c.name, kind, move_id, context));
  }
  out.append(std::string_view(t).substr(cursor));
  // A deleted or moved-away paragraph is finished here. Text of the edited side still passes
  // through edited_side_xml, so callers of this function must not do that again.
  if (item_marks_deleting(kind)) return out;
  return edited_side_xml(context, std::move(out));
}

Result<std::string, DocumentError> item_marks_row(const oxml::CT_Row& row, std::string_view kind,
                                                  std::optional<int32_t> move_id, RevisionWriteContext& context) {
  // Marks a row through its properties, while the cells stay as serialized. The marker is added to
  // an existing w:trPr, or to a new one right after the start tag. The edited-side step is left to
  // the caller, since a row may be part of a larger text that gets it as a whole.
  TAVRO_ASSIGN_OR_RETURN(const int32_t id, item_marks_id(move_id, context));
  const std::string marker = write_revision_marker_element(kind, context.author, context.date, id);
  TAVRO_ASSIGN_OR_RETURN(std::string written, serialize_row(row));
  const std::string r = item_marks_open_element(std::move(written), "w:tr");
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> tr_prs, find_child_element_spans(r, "trPr"));
  if (!tr_prs.empty()) {
    const XmlSpan s = tr_prs.front();
    TAVRO_ASSIGN_OR_RETURN(std::string tr_pr,
                           insert_into_property_container(std::string_view(r).substr(s.begin, s.end - s.begin),
                                                          "trPr", marker));
    return str_cat({std::string_view(r).substr(0, s.begin), tr_pr, std::string_view(r).substr(s.end)});
  }
  const size_t gt = r.find('>');
  if (gt == std::string::npos) return Err(DocumentError::other("row XML has no start"));
  return str_cat(
      {std::string_view(r).substr(0, gt + 1), "<w:trPr>", marker, "</w:trPr>", std::string_view(r).substr(gt + 1)});
}

// A row of a moved table: the move's marker, under the move's id, in its w:trPr.
Result<std::string, DocumentError> mark_moved_row(const oxml::CT_Row& row, std::string_view kind, int32_t move_id,
                                                  RevisionWriteContext& context) {
  return item_marks_row(row, kind, move_id, context);
}

// Declared ahead because the two functions call each other: a content control may hold tables, and
// a table may hold content controls.
Result<std::string, DocumentError> item_marks_table(const oxml::CT_Tbl& table, std::string_view kind,
                                                    RevisionWriteContext& context);

// Nested controls are bounded by the content-control reader's depth cap.
Result<std::string, DocumentError> item_marks_control_rows(const oxml::CT_Sdt& control, std::string_view kind,
                                                           RevisionWriteContext& context,
                                                           std::string_view control_xml) {
  // Rebuilds the control's content item by item in model order. Rows, also those of tables and
  // nested controls inside, get a marker with a fresh id; paragraphs, cells, runs and raw XML are
  // written without one. The result then replaces the content within `control_xml`, which supplies
  // everything around it.
  std::string content;
  for (const oxml::ControlContent& item : control.content) {
    std::string text;
    if (const auto* p = std::get_if<oxml::CT_P>(&item)) {
      TAVRO_ASSIGN_OR_RETURN(text, serialize_paragraph(*p));
    } else if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) {
      TAVRO_ASSIGN_OR_RETURN(text, item_marks_table(*t, kind, context));
    } else if (const auto* row = std::get_if<oxml::CT_Row>(&item)) {
      TAVRO_ASSIGN_OR_RETURN(text, item_marks_row(*row, kind, std::nullopt, context));
    } else if (const auto* cell = std::get_if<oxml::CT_Tc>(&item)) {
      std::string out;
      auto written = oxml::write_table_cell_for_comparison(out, *cell);
      TAVRO_ASSIGN_OR_RETURN(text, comparison_written_text(std::move(written), std::move(out)));
    } else if (const auto* run = std::get_if<oxml::CT_R>(&item)) {
      TAVRO_ASSIGN_OR_RETURN(text, serialize_unit_run(*run));
    } else if (const auto* nested = std::get_if<Box<oxml::CT_Sdt>>(&item)) {
      // The nested control is serialized first to get its surrounding text, and the recursive call
      // then swaps in the marked content. Without this the rows inside it would stay unmarked.
      TAVRO_ASSIGN_OR_RETURN(std::string nested_xml, serialize_content_control(**nested));
      TAVRO_ASSIGN_OR_RETURN(text, item_marks_control_rows(**nested, kind, context, nested_xml));
    } else {
      const auto& raw = std::get<oxml::RawXml>(item);
      // Raw XML is copied byte for byte, so it is checked first and a failure ends the marking
      // instead of reaching the output.
      TAVRO_TRY(require_comparison_utf8(raw.xml));
      text = raw.xml;
    }
    content += text;
  }
  return replace_content_control_content(control_xml, content);
}

Result<std::string, DocumentError> item_marks_rows_of_table(std::string table_xml, const oxml::CT_Tbl& table,
                                                            std::string_view kind, std::optional<int32_t> move_id,
                                                            bool control_rows, RevisionWriteContext& context) {
  // `table_xml` has to be the serialization of this same `table`: the marked rows are matched to
  // its w:tr children by position, and a different count is an error. With a move id, the rows
  // share it; otherwise each takes a fresh one.
  std::vector<std::string> rows;
  rows.reserve(table.rows.size());
  for (const oxml::CT_Row& row : table.rows) {
    TAVRO_ASSIGN_OR_RETURN(std::string r, move_id ? mark_moved_row(row, kind, *move_id, context)
                                                  : item_marks_row(row, kind, std::nullopt, context));
    rows.push_back(std::move(r));
  }
  TAVRO_ASSIGN_OR_RETURN(std::string text, replace_direct_children(table_xml, "tr", rows));
  if (!control_rows) return text;
  // Located only now, in the text with marked rows, because the longer rows have shifted every
  // offset behind them.
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> controls, find_child_element_spans(text, "sdt"));
  // The k-th w:sdt in the text is taken for the k-th control of the model. If the counts differ
  // that pairing means nothing, so the marking stops rather than put one control's rows into
  // another.
  if (controls.size() != table.content_controls.size()) {
    return Err(DocumentError::other("comparison could not correlate table content controls while marking rows"));
  }
  std::vector<std::string> marked;
  for (size_t k = 0; k < controls.size(); ++k) {
    const XmlSpan s = controls[k];
    TAVRO_ASSIGN_OR_RETURN(std::string c, item_marks_control_rows(*table.content_controls[k].control, kind, context,
                                                                  std::string_view(text).substr(s.begin, s.end - s.begin)));
    marked.push_back(std::move(c));
  }
  return replace_direct_children(text, "sdt", marked);
}

// Leaves out the edited-side step on purpose of its callers: it also runs for tables within
// content controls, and mark_whole_table or mark_control_rows applies that step once to the
// finished outer text.
Result<std::string, DocumentError> item_marks_table(const oxml::CT_Tbl& table, std::string_view kind,
                                                    RevisionWriteContext& context) {
  TAVRO_ASSIGN_OR_RETURN(std::string text, serialize_table(table));
  return item_marks_rows_of_table(std::move(text), table, kind, std::nullopt, true, context);
}

// The last step for tables, rows and controls: deleting kinds pass unchanged, other kinds go
// through edited_side_xml. Paragraphs do not come this way, as item_marks_paragraph ends with the
// same choice.
Result<std::string, DocumentError> item_marks_edited_side(std::string_view kind, RevisionWriteContext& context,
                                                          std::string xml) {
  if (item_marks_deleting(kind)) return xml;
  return edited_side_xml(context, std::move(xml));
}

// One id of a bookmark marker or a drawing in a piece's text.
struct PairingIdUse {
  bool drawing = false;
  bool start = false;  // a w:bookmarkStart
  size_t offset = 0;   // of the value in the text
  // The value as text. Ids are compared as strings, so "7" and "07" count as different.
  std::string value;
  XmlSpan tag;                // the element, when it is an empty one
  bool in_paragraph = false;  // its parent is a w:p, w:hyperlink or w:fldSimple, where a revision may hold it
};

// Lists the ids in text order, which later lets a sort by index stand for a sort by offset. The
// substring test first spares the parsing of pieces that hold neither kind of element.
Result<std::vector<PairingIdUse>, DocumentError> item_marks_pairing_ids(std::string_view xml) {
  std::vector<PairingIdUse> uses;
  if (xml.find("w:bookmark") == std::string_view::npos && xml.find("wp:docPr") == std::string_view::npos) return uses;
  xml::ReaderSettings settings;
  settings.check_end_names = false;
  xml::Reader reader(xml, settings);
  std::vector<std::string_view> open;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(DocumentError::other("comparison XML scan failed: " + xml::error_text(ev.error())));
    if (ev->is_eof()) return uses;
    // `open` holds the names of the elements around the current position. An empty-element tag is
    // not pushed, and an end tag pops one entry without a look at its name, in line with the
    // reader's setting above.
    if (ev->is_start()) open.push_back(ev->name);
    if (ev->is_end() && !open.empty()) open.pop_back();
    if (!ev->is_tag()) continue;
    const bool start = ev->name == "w:bookmarkStart";
    const bool bookmark = start || ev->name == "w:bookmarkEnd";
    const bool drawing = ev->name == "wp:docPr";
    if (!bookmark && !drawing) continue;
    // A start tag has just pushed itself, so its parent lies one entry deeper; an empty-element
    // tag has not. For an empty bookmark end directly in a w:p, `open` has one entry, `parent` is
    // 1, and open[0] is the w:p.
    const size_t parent = open.size() - (ev->is_start() ? 1 : 0);
    // Limited to empty-element tags, because the tag's span then covers the whole element and can
    // be wrapped in a revision as one unit.
    const bool in_paragraph =
        ev->is_empty() && parent > 0 && (open[parent - 1] == "w:p" || open[parent - 1] == "w:hyperlink" || open[parent - 1] == "w:fldSimple");
    xml::Attributes attributes(*ev);
    auto walked = xml::for_each_attribute(attributes, [&](const xml::Attribute& a) {
      if (a.name != (drawing ? "id" : "w:id")) return;
      // The offset comes from subtracting pointers, which relies on the attribute value being a
      // view into `xml` itself.
      uses.push_back({drawing, start, static_cast<size_t>(a.value.data() - xml.data()), std::string(a.value),
                      {ev->begin, ev->end}, in_paragraph});
    });
    if (!walked) return Err(DocumentError::other(xml::error_text(walked.error())));
  }
}

}  // namespace

// Gives inserted pieces fresh ids where they repeat an id of a piece that is deleted or on both
// sides. It first collects the ids of all pieces, then plans the replacements per piece, then
// carries bookmark ids over to ends in other pieces, and only then edits the texts, so the
// collected offsets hold until the end.
Result<void, DocumentError> renew_shared_pairing_ids(std::vector<MarkedPiece>& pieces,
                                                    const std::vector<PieceSide>& sides,
                                                    RevisionWriteContext& context) {
  // Pieces beyond the end of `sides` count as present on both sides, so a short list leaves their
  // ids as the ones to keep.
  const auto side_of = [&sides](size_t k) { return k < sides.size() ? sides[k] : PieceSide::Both; };
  std::set<std::string, std::less<>> bookmarks;
  std::set<std::string, std::less<>> drawings;
  std::set<int64_t> drawing_numbers;
  std::vector<std::vector<PairingIdUse>> uses(pieces.size());
  for (size_t k = 0; k < pieces.size(); ++k) {
    TAVRO_ASSIGN_OR_RETURN(uses[k], item_marks_pairing_ids(pieces[k].xml));
    for (const PairingIdUse& u : uses[k]) {
      if (u.drawing) {
        int64_t n = 0;
        const auto [end, ec] = std::from_chars(u.value.data(), u.value.data() + u.value.size(), n);
        // A value counts as a number only when it parses to its last character. Numbers are
        // gathered from inserted pieces too, so that a fresh drawing id does not meet one that
        // stays in use.
        if (ec == std::errc() && end == u.value.data() + u.value.size()) drawing_numbers.insert(n);
      }
      // The two text sets hold what the other sides use. Ids of inserted pieces are left out, or
      // each of them would look shared with itself.
      if (side_of(k) == PieceSide::Inserted) continue;
      (u.drawing ? drawings : bookmarks).insert(u.value);
    }
  }
  if (bookmarks.empty() && drawings.empty()) return {};
  // Takes ids from the revision allocator. For drawings, numbers already in use are skipped: with
  // 5 in the set and the allocator giving 5 and then 6, the result is 6, which is then recorded.
  // For bookmarks the allocator's value is taken as it comes.
  const auto fresh = [&](bool drawing) -> Result<std::string, DocumentError> {
    int32_t id = 0;
    do {
      TAVRO_ASSIGN_OR_RETURN(id, allocate_revision_id(context.revision_ids));
    } while (drawing && drawing_numbers.contains(id));
    if (drawing) drawing_numbers.insert(id);
    return std::to_string(id);
  };
  // Per piece, per use: the text that replaces the use's value (or, for `whole`, its tag).
  struct Replacement {
    // Index into the uses of the same piece, from which the span to replace is looked up.
    size_t use;
    bool whole;
    std::string text;
  };
  std::vector<std::vector<Replacement>> replacements(pieces.size());
  // A shared bookmark whose start the inserted piece holds and whose end stands in other
  // pieces: the inserted pieces' ends take the fresh id too, the deleted ones keep theirs,
  // and an end both sides share is written twice, deleted under the old id and inserted
  // under the new one. Without such a place for every end the bookmark stays as it is.
  std::map<std::string, std::string, std::less<>> renamed_elsewhere;
  for (size_t k = 0; k < pieces.size(); ++k) {
    if (side_of(k) != PieceSide::Inserted || uses[k].empty()) continue;
    std::map<std::string, std::pair<bool, bool>, std::less<>> ends;  // bookmark id: start seen, end seen
    for (const PairingIdUse& u : uses[k]) {
      if (u.drawing) continue;
      auto& e = ends[u.value];
      (u.start ? e.first : e.second) = true;
    }
    // Kept per piece, so a repeated id gets one new value within a piece and another in the next
    // inserted piece. Drawings and bookmarks have separate maps because equal numbers in the two
    // do not refer to each other.
    std::map<std::string, std::string, std::less<>> bookmark_renamed;
    std::map<std::string, std::string, std::less<>> drawing_renamed;
    for (size_t i = 0; i < uses[k].size(); ++i) {
      const PairingIdUse& u = uses[k][i];
      auto& renamed = u.drawing ? drawing_renamed : bookmark_renamed;
      auto found = renamed.find(u.value);
      if (found == renamed.end()) {
        // A drawing needs only a repeated id. A bookmark is renamed from the piece that holds its
        // start; a piece with just the end is skipped here and served by the pass over
        // `renamed_elsewhere`, or the two could get different ids.
        bool shared = u.drawing ? drawings.contains(u.value) : bookmarks.contains(u.value) && ends[u.value].first;
        if (shared && !u.drawing && !ends[u.value].second) {
          // Every end elsewhere must have a place to take the fresh id.
          for (size_t j = 0; j < pieces.size() && shared; ++j) {
            if (j == k) continue;
            for (const PairingIdUse& o : uses[j]) {
              if (o.drawing || o.start || o.value != u.value) continue;
              // One end in a piece of both sides that does not stand directly in a paragraph,
              // hyperlink or simple field is enough to keep the old id, because that end could not
              // be written as a deletion plus an insertion. Ends in deleted pieces do not count,
              // as they keep the old id anyway.
              if (side_of(j) == PieceSide::Both && !o.in_paragraph) shared = false;
            }
          }
        }
        if (!shared) continue;
        TAVRO_ASSIGN_OR_RETURN(std::string id, fresh(u.drawing));
        found = renamed.emplace(u.value, std::move(id)).first;
        // The end is not in this piece, so the new id is noted for the pass that updates ends in
        // the others.
        if (!u.drawing && !ends[u.value].second) renamed_elsewhere.emplace(u.value, found->second);
      }
      replacements[k].push_back({i, false, found->second});
    }
  }
  // Follows a renamed start to its ends in other pieces. An inserted end just changes its value,
  // an end on both sides is replaced whole by two wrapped copies, and a deleted end is left alone.
  for (const auto& [old_id, new_id] : renamed_elsewhere) {
    for (size_t j = 0; j < pieces.size(); ++j) {
      for (size_t i = 0; i < uses[j].size(); ++i) {
        const PairingIdUse& o = uses[j][i];
        if (o.drawing || o.start || o.value != old_id) continue;
        if (side_of(j) == PieceSide::Inserted) {
          replacements[j].push_back({i, false, new_id});
        } else if (side_of(j) == PieceSide::Both) {
          const std::string_view tag = std::string_view(pieces[j].xml).substr(o.tag.begin, o.tag.end - o.tag.begin);
          // Turns the offset in the piece into one within the tag. If the tag begins at 100 and
          // the value at 121, `at` is 21: the 21 bytes before the value are kept, the new id is
          // written, and the rest follows after the old value's length.
          const size_t at = o.offset - o.tag.begin;
          const std::string renewed = str_cat({tag.substr(0, at), new_id, tag.substr(at + o.value.size())});
          TAVRO_ASSIGN_OR_RETURN(const int32_t del, allocate_revision_id(context.revision_ids));
          TAVRO_ASSIGN_OR_RETURN(const int32_t ins, allocate_revision_id(context.revision_ids));
          replacements[j].push_back({i, true,
                                     write_revision_wrapper("del", context.author, context.date, tag, del) +
                                         write_revision_wrapper("ins", context.author, context.date, renewed, ins)});
        }
      }
    }
  }
  for (size_t k = 0; k < pieces.size(); ++k) {
    if (replacements[k].empty()) continue;
    // The pass over other pieces appends behind the replacements planned earlier, so the list may
    // be out of order. Uses were collected in text order, so sorting by index puts the spans in
    // ascending order.
    std::sort(replacements[k].begin(), replacements[k].end(),
              [](const Replacement& a, const Replacement& b) { return a.use < b.use; });
    std::vector<SpanReplacement> spliced;
    spliced.reserve(replacements[k].size());
    for (Replacement& r : replacements[k]) {
      const PairingIdUse& u = uses[k][r.use];
      spliced.push_back({r.whole ? u.tag : XmlSpan{u.offset, u.offset + u.value.size()}, std::move(r.text)});
    }
    // One splice per piece, as the offsets refer to the text before the change and would be wrong
    // after a first edit.
    pieces[k].xml = splice_span_replacements(pieces[k].xml, spliced);
  }
  return {};
}

namespace {

// The largest size_t, which no insertion index reaches. It also serves below as the key of a
// bookmark id that is renamed alike throughout a story.
constexpr size_t kPairingOutside = static_cast<size_t>(-1);

// One bookmark or drawing id of a marked story.
struct StoryPairingUse {
  size_t offset;
  std::string value;
  size_t insertion;  // the outermost insertion holding it, kPairingOutside for none
  bool drawing;
  bool start;
};

// Does two jobs in one scan: returns the uses in text order, and fills `ids` with the values found
// outside insertions and the numbers of all drawings, inside or outside.
Result<std::vector<StoryPairingUse>, DocumentError> story_pairing_uses(std::string_view story, StoryPairingIds& ids) {
  std::vector<StoryPairingUse> uses;
  if (story.find("wp:docPr") == std::string_view::npos && story.find("w:bookmark") == std::string_view::npos) return uses;
  xml::ReaderSettings settings;
  settings.check_end_names = false;
  xml::Reader reader(story, settings);
  size_t inserting = 0;  // open w:ins and w:moveTo elements
  size_t insertions = 0;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(DocumentError::other("comparison XML scan failed: " + xml::error_text(ev.error())));
    if (ev->is_eof()) return uses;
    const bool insertion = ev->name == "w:ins" || ev->name == "w:moveTo";
    // Only the outermost insertion raises the count, so a w:ins within a w:moveTo belongs to the
    // outer one. The second outermost insertion makes `insertions` 2, and what it holds gets index
    // 1. Deletions are not tracked, so an id within a w:del outside an insertion counts as
    // outside.
    if (ev->is_start() && insertion && inserting++ == 0) ++insertions;
    if (ev->is_end() && insertion && inserting > 0) --inserting;
    if (!ev->is_tag()) continue;
    const bool drawing = ev->name == "wp:docPr";
    const bool start = ev->name == "w:bookmarkStart";
    if (!drawing && !start && ev->name != "w:bookmarkEnd") continue;
    const size_t where = inserting > 0 ? insertions - 1 : kPairingOutside;
    xml::Attributes attributes(*ev);
    auto walked = xml::for_each_attribute(attributes, [&](const xml::Attribute& a) {
      if (a.name != (drawing ? "id" : "w:id")) return;
      uses.push_back({static_cast<size_t>(a.value.data() - story.data()), std::string(a.value), where, drawing, start});
      if (where == kPairingOutside) (drawing ? ids.drawings_outside : ids.bookmarks_outside).insert(std::string(a.value));
      if (!drawing) return;
      int64_t n = 0;
      const auto [end, ec] = std::from_chars(a.value.data(), a.value.data() + a.value.size(), n);
      if (ec == std::errc() && end == a.value.data() + a.value.size()) ids.drawing_numbers.insert(n);
    });
    if (!walked) return Err(DocumentError::other(xml::error_text(walked.error())));
  }
}

}  // namespace

Result<StoryPairingIds, DocumentError> story_pairing_ids(std::string_view story) {
  StoryPairingIds ids;
  // Wanted here for what it writes into `ids`; the list of uses is dropped.
  TAVRO_TRY(story_pairing_uses(story, ids));
  return ids;
}

// Renumbers ids inside insertions that also occur outside them, in this story or, with
// `elsewhere`, in others. `elsewhere` is also written to: it receives this story's drawing numbers
// and the fresh ones. Values outside insertions stay, and a story with nothing to renew comes back
// unchanged.
Result<std::string, DocumentError> renew_inserted_pairing_ids(std::string story, RevisionWriteContext& context,
                                                             StoryPairingIds* elsewhere) {
  StoryPairingIds own;
  TAVRO_ASSIGN_OR_RETURN(const std::vector<StoryPairingUse> uses, story_pairing_uses(story, own));
  if (uses.empty()) return story;
  const auto outside = [&](const StoryPairingUse& u) {
    const auto& mine = u.drawing ? own.drawings_outside : own.bookmarks_outside;
    if (mine.contains(u.value)) return true;
    return elsewhere != nullptr && (u.drawing ? elsewhere->drawings_outside : elsewhere->bookmarks_outside).contains(u.value);
  };
  // A reference to the caller's set when there is one, so numbers given out for one story are
  // still known when the next is renewed.
  std::set<int64_t>& numbers = elsewhere != nullptr ? elsewhere->drawing_numbers : own.drawing_numbers;
  if (elsewhere != nullptr) numbers.insert(own.drawing_numbers.begin(), own.drawing_numbers.end());
  // A bookmark is renumbered within one insertion only when both its ends stand there.
  std::set<std::pair<size_t, std::string>> starts;
  std::set<std::pair<size_t, std::string>> ends;
  for (const StoryPairingUse& u : uses) {
    if (u.drawing || u.insertion == kPairingOutside) continue;
    (u.start ? starts : ends).insert({u.insertion, u.value});
  }
  std::map<std::pair<size_t, std::string>, std::string> bookmark_renamed;
  std::vector<SpanReplacement> renewed;
  for (const StoryPairingUse& u : uses) {
    // The use that keeps the id is the one outside the insertions; those inside give way, and ids
    // found only inside insertions are left alone.
    if (u.insertion == kPairingOutside || !outside(u)) continue;
    std::string id;
    // A drawing id has no partner, so each use gets a number of its own, even where two uses had
    // the same value.
    if (u.drawing) {
      int32_t n = 0;
      do {
        TAVRO_ASSIGN_OR_RETURN(n, allocate_revision_id(context.revision_ids));
      } while (numbers.contains(n));
      numbers.insert(n);
      id = std::to_string(n);
    } else {
      std::pair<size_t, std::string> key{u.insertion, u.value};
      // Normally the key joins insertion and id. With "7" outside, an insertion holding both ends
      // of "7" gives both one fresh id, and another such insertion gets a different one. With one
      // end alone the use is skipped, since renaming it would part it from its partner.
      if (!own.bookmarks_outside.contains(u.value)) {
        // Only another story holds it outside insertions: every use here is inside one,
        // so all of them take the one fresh id.
        key.first = kPairingOutside;
      } else if (!starts.contains(key) || !ends.contains(key)) {
        continue;
      }
      auto found = bookmark_renamed.find(key);
      if (found == bookmark_renamed.end()) {
        TAVRO_ASSIGN_OR_RETURN(const int32_t n, allocate_revision_id(context.revision_ids));
        found = bookmark_renamed.emplace(key, std::to_string(n)).first;
      }
      id = found->second;
    }
    renewed.push_back({{u.offset, u.offset + u.value.size()}, std::move(id)});
  }
  if (renewed.empty()) return story;
  return splice_span_replacements(story, renewed);
}

// Runs in two passes: the ids of all stories are collected before the first is changed, then each
// story is renewed against the others. The collected sets stay valid during the second pass
// because ids outside insertions are not altered by it.
Result<void, DocumentError> renew_pairing_ids_across_stories(std::vector<std::string>& stories,
                                                             RevisionWriteContext& context) {
  std::vector<StoryPairingIds> ids;
  ids.reserve(stories.size());
  StoryPairingIds shared;
  for (const std::string& story : stories) {
    TAVRO_ASSIGN_OR_RETURN(StoryPairingIds found, story_pairing_ids(story));
    shared.drawing_numbers.insert(found.drawing_numbers.begin(), found.drawing_numbers.end());
    ids.push_back(std::move(found));
  }
  if (stories.size() < 2) return {};
  for (size_t k = 0; k < stories.size(); ++k) {
    // The sets are rebuilt without story k itself, whose own ids renew_inserted_pairing_ids
    // gathers again. The drawing numbers are not cleared, as they have to include those handed out
    // for earlier stories.
    shared.drawings_outside.clear();
    shared.bookmarks_outside.clear();
    for (size_t j = 0; j < stories.size(); ++j) {
      if (j == k) continue;
      shared.drawings_outside.insert(ids[j].drawings_outside.begin(), ids[j].drawings_outside.end());
      shared.bookmarks_outside.insert(ids[j].bookmarks_outside.begin(), ids[j].bookmarks_outside.end());
    }
    if (shared.drawings_outside.empty() && shared.bookmarks_outside.empty()) continue;
    TAVRO_ASSIGN_OR_RETURN(stories[k], renew_inserted_pairing_ids(std::move(stories[k]), context, &shared));
  }
  return {};
}

Result<std::string, DocumentError> write_marked_paragraph_properties(const oxml::CT_P* paragraph,
                                                                    std::string_view kind,
                                                                    RevisionWriteContext& context) {
  TAVRO_ASSIGN_OR_RETURN(int32_t id, allocate_revision_id(context.revision_ids));
  const std::string marker = write_revision_marker_element(kind, context.author, context.date, id);
  // A null paragraph or one without properties stands for default properties, so the result still
  // has a place for the marker.
  const oxml::CT_PPr properties = paragraph && paragraph->properties ? *paragraph->properties : oxml::CT_PPr{};
  TAVRO_ASSIGN_OR_RETURN(std::string text, write_paragraph_properties_text(properties));
  return item_marks_properties_with_marker(text, marker);
}

Result<std::string, DocumentError> write_inserted_paragraph(const oxml::CT_P& paragraph,
                                                           RevisionWriteContext& context) {
  return item_marks_paragraph(paragraph, "ins", std::nullopt, ItemMarksOwnMark::Marked, std::nullopt, context);
}

Result<std::string, DocumentError> write_deleted_paragraph(const oxml::CT_P& paragraph,
                                                          RevisionWriteContext& context) {
  return item_marks_paragraph(paragraph, "del", std::nullopt, ItemMarksOwnMark::Marked, std::nullopt, context);
}

Result<void, DocumentError> mark_paragraph_mark_of_piece(std::vector<MarkedPiece>& pieces, std::optional<size_t> index,
                                                         std::string_view kind, std::optional<int32_t> move_id,
                                                         RevisionWriteContext& context) {
  // The mark has to belong to an existing paragraph piece: a missing index, one past the end or a
  // piece of another type is an error. This is tested before an id is taken, and the two texts
  // tell a move from a plain change.
  if (!index || *index >= pieces.size() || !pieces[*index].paragraph) {
    return Err(DocumentError::other(move_id ? "comparison needs an adjacent paragraph for a final paragraph move"
                                            : "comparison needs an adjacent paragraph for a final paragraph change"));
  }
  TAVRO_ASSIGN_OR_RETURN(const int32_t id, item_marks_id(move_id, context));
  const std::string marker = write_revision_marker_element(kind, context.author, context.date, id);
  MarkedPiece& piece = pieces[*index];
  // Works on a copy and assigns to the piece once the new text is complete, so a failure on the
  // way leaves the piece as it was.
  const std::string xml = item_marks_open_element(piece.xml, "w:p");
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> p_prs, find_child_element_spans(xml, "pPr"));
  if (!p_prs.empty()) {
    const XmlSpan s = p_prs.front();
    TAVRO_ASSIGN_OR_RETURN(std::string p_pr, item_marks_properties_with_marker(
                                                 std::string_view(xml).substr(s.begin, s.end - s.begin), marker));
    piece.xml = str_cat({std::string_view(xml).substr(0, s.begin), p_pr, std::string_view(xml).substr(s.end)});
    return {};
  }
  const size_t gt = xml.find('>');
  if (gt == std::string::npos) return Err(DocumentError::other("paragraph XML has no start"));
  piece.xml = str_cat({std::string_view(xml).substr(0, gt + 1), "<w:pPr><w:rPr>", marker, "</w:rPr></w:pPr>",
                       std::string_view(xml).substr(gt + 1)});
  return {};
}

Result<void, DocumentError> mark_preceding_paragraph_mark(std::vector<MarkedPiece>& pieces, std::string_view kind,
                                                         RevisionWriteContext& context) {
  // An empty list has to become a missing index, because size() - 1 would wrap around.
  // mark_paragraph_mark_of_piece then reports it as an error.
  const std::optional<size_t> last = pieces.empty() ? std::nullopt : std::optional<size_t>(pieces.size() - 1);
  return mark_paragraph_mark_of_piece(pieces, last, kind, std::nullopt, context);
}

Result<void, DocumentError> mark_preceding_paragraph_mark_for_move(std::vector<MarkedPiece>& pieces,
                                                                  std::string_view kind, int32_t move_id,
                                                                  RevisionWriteContext& context) {
  const std::optional<size_t> last = pieces.empty() ? std::nullopt : std::optional<size_t>(pieces.size() - 1);
  return mark_paragraph_mark_of_piece(pieces, last, kind, move_id, context);
}

Result<std::string, DocumentError> write_inserted_final_paragraph(const oxml::CT_P& paragraph,
                                                                 RevisionWriteContext& context,
                                                                 std::optional<std::string_view> own_properties) {
  return item_marks_paragraph(paragraph, "ins", std::nullopt, ItemMarksOwnMark::Unmarked, own_properties, context);
}

Result<std::string, DocumentError> write_deleted_final_paragraph(const oxml::CT_P& paragraph,
                                                                RevisionWriteContext& context,
                                                                std::optional<std::string_view> own_properties) {
  return item_marks_paragraph(paragraph, "del", std::nullopt, ItemMarksOwnMark::Unmarked, own_properties, context);
}

Result<std::string, DocumentError> write_moved_final_paragraph(const oxml::CT_P& paragraph, std::string_view kind,
                                                              int32_t move_id, RevisionWriteContext& context,
                                                              std::optional<std::string_view> own_properties) {
  // The content wrappers share the move id. The mark itself gets no marker here, so the caller has
  // to put one on the preceding paragraph, as append_final_paragraph does.
  return item_marks_paragraph(paragraph, kind, move_id, ItemMarksOwnMark::Unmarked, own_properties, context);
}

Result<std::string, DocumentError> mark_moved_item(const oxml::BodyItem& item, std::string_view kind, int32_t move_id,
                                                  RevisionWriteContext& context) {
  if (const auto* p = std::get_if<oxml::CT_P>(&item)) {
    // Returned directly, since item_marks_paragraph has already done the edited-side step that the
    // table branch adds afterwards.
    return item_marks_paragraph(*p, kind, move_id, ItemMarksOwnMark::Marked, std::nullopt, context);
  }
  if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) {
    TAVRO_ASSIGN_OR_RETURN(std::string text, serialize_table(*t));
    TAVRO_ASSIGN_OR_RETURN(std::string rows, item_marks_rows_of_table(std::move(text), *t, kind, move_id, false, context));
    return item_marks_edited_side(kind, context, std::move(rows));
  }
  return Err(DocumentError::other("comparison cannot move a content-control or opaque body node"));
}

Result<std::string, DocumentError> mark_whole_table(const oxml::CT_Tbl& table, std::string_view kind,
                                                   RevisionWriteContext& context) {
  TAVRO_ASSIGN_OR_RETURN(std::string text, item_marks_table(table, kind, context));
  return item_marks_edited_side(kind, context, std::move(text));
}

Result<std::string, DocumentError> mark_whole_row(const oxml::CT_Row& row, std::string_view kind,
                                                 RevisionWriteContext& context) {
  TAVRO_ASSIGN_OR_RETURN(std::string text, item_marks_row(row, kind, std::nullopt, context));
  return item_marks_edited_side(kind, context, std::move(text));
}

Result<std::string, DocumentError> mark_control_rows(const oxml::CT_Sdt& control, std::string_view kind,
                                                    RevisionWriteContext& context, std::string_view control_xml) {
  TAVRO_ASSIGN_OR_RETURN(std::string text, item_marks_control_rows(control, kind, context, control_xml));
  return item_marks_edited_side(kind, context, std::move(text));
}

Result<std::string, DocumentError> serialize_row(const oxml::CT_Row& row) {
  std::string out;
  auto written = oxml::write_table_row_for_comparison(out, row);
  return comparison_written_text(std::move(written), std::move(out));
}

// Swaps the i-th direct child of that name for the i-th replacement and copies everything between
// them. The counts must agree, or later replacements would land on the wrong elements; none on
// both sides gives back the text unchanged.
Result<std::string, DocumentError> replace_direct_children(std::string_view element_xml, std::string_view local_name,
                                                          std::span<const std::string> replacements) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> spans, find_child_element_spans(element_xml, local_name));
  if (spans.size() != replacements.size()) {
    return Err(DocumentError::other(str_cat({"comparison expected ", std::to_string(replacements.size()),
                                             " direct w:", local_name, " elements, found ",
                                             std::to_string(spans.size())})));
  }
  std::string out;
  out.reserve(element_xml.size());
  size_t cursor = 0;
  for (size_t i = 0; i < spans.size(); ++i) {
    out.append(element_xml.substr(cursor, spans[i].begin - cursor));
    out += replacements[i];
    cursor = spans[i].end;
  }
  out.append(element_xml.substr(cursor));
  return out;
}

// Adds the story's last paragraph as one side of a change. Either the paragraph goes whole with
// its own mark revised, or the revision moves to the mark of the preceding paragraph and this one
// keeps an unrevised mark.
Result<void, DocumentError> append_final_paragraph(std::vector<MarkedPiece>& pieces, size_t group_start,
                                                  const oxml::CT_P& paragraph, std::string_view kind,
                                                  std::optional<int32_t> move_id, bool whole_allowed,
                                                  std::string_view location, RevisionWriteContext& context,
                                                  std::vector<ComparisonDiagnostic>& diagnostics) {
  const bool deleting = item_marks_deleting(kind);
  std::optional<size_t> preceding;
  if (group_start > 0 && group_start <= pieces.size()) {
    // Steps back over range markers to the piece that matters. With a paragraph at 0, markers at 1
    // and 2 and `group_start` 3, it goes from 2 to 0. The search ends at 0 whatever stands there,
    // and `preceding` stays empty when the group starts at 0 or beyond the list.
    size_t i = group_start - 1;
    while (i > 0 && pieces[i].range_marker) --i;
    preceding = i;
  }
  const bool no_paragraph = !preceding || !pieces[*preceding].paragraph;
  const auto has_section = [](const oxml::CT_P* p) { return p && p->properties && p->properties->sect_pr; };
  // Resolving joins the preceding paragraph's content to the final one's mark, which
  // takes the final paragraph's properties: a section break on either would be lost or
  // appear, so where the story allows it the final paragraph goes whole instead.
  const bool section_break = !no_paragraph && (has_section(pieces[*preceding].base_paragraph) ||
                                               has_section(pieces[*preceding].edited_paragraph) ||
                                               has_section(&paragraph));
  // A block right before leaves no paragraph mark to use, so the paragraph goes whole even if
  // `whole_allowed` is false. The other reasons need that permission; without it a missing
  // paragraph becomes the error of the marking call below, and a section break takes the path
  // through the preceding mark.
  if ((no_paragraph && preceding && pieces[*preceding].block) || ((no_paragraph || section_break) && whole_allowed)) {
    TAVRO_ASSIGN_OR_RETURN(std::string xml, item_marks_paragraph(paragraph, kind, move_id, ItemMarksOwnMark::Marked,
                                                                  std::nullopt, context));
    // The piece stores the address of `paragraph` on the side it belongs to, so the caller's
    // object must live as long as the pieces are used.
    MarkedPiece piece{.paragraph = true, .xml = std::move(xml)};
    (deleting ? piece.base_paragraph : piece.edited_paragraph) = &paragraph;
    pieces.push_back(std::move(piece));
    return {};
  }
  TAVRO_TRY(mark_paragraph_mark_of_piece(pieces, preceding, kind, move_id, context));
  // Resolving joins the preceding paragraph's content to this mark; the mark takes this
  // paragraph's properties on the side that has it and the preceding paragraph's on the
  // other. A section break on either stays as written: it cannot ride in the record.
  const MarkedPiece& before = pieces[*preceding];
  // The preceding paragraph as it is on the side that lacks this one: for a deletion the edited
  // version, otherwise the base version. It may be null, and then no property change is recorded.
  const oxml::CT_P* other = deleting ? before.edited_paragraph : before.base_paragraph;
  std::optional<std::string> own;
  if (other && !has_section(other) && !has_section(&paragraph)) {
    // Puts the two in time order. In a deletion this paragraph is the old state and the preceding
    // one's properties are the new state; in an insertion it is the other way round.
    const oxml::CT_P& base = deleting ? paragraph : *other;
    const oxml::CT_P& edited = deleting ? *other : paragraph;
    TAVRO_ASSIGN_OR_RETURN(own, mark_paragraph_properties(base, edited, location, context, diagnostics));
  }
  std::optional<std::string_view> own_view;
  // A view into `own`, which therefore has to stay in scope until the paragraph has been written.
  if (own) own_view = *own;
  std::string xml;
  // Tested before `deleting`, because a moveFrom is also a deleting kind and would otherwise be
  // written as a plain deletion without the shared move id.
  if (move_id) {
    TAVRO_ASSIGN_OR_RETURN(xml, write_moved_final_paragraph(paragraph, kind, *move_id, context, own_view));
  } else if (deleting) {
    TAVRO_ASSIGN_OR_RETURN(xml, write_deleted_final_paragraph(paragraph, context, own_view));
  } else {
    TAVRO_ASSIGN_OR_RETURN(xml, write_inserted_final_paragraph(paragraph, context, own_view));
  }
  MarkedPiece piece{.paragraph = true, .xml = std::move(xml)};
  (deleting ? piece.base_paragraph : piece.edited_paragraph) = &paragraph;
  // Pushed last, since growing the list may move its elements and `before` refers to one of them.
  pieces.push_back(std::move(piece));
  return {};
}

}  // namespace tavro::document
