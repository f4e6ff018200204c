// Tested by tests/cpp/document/compare/revision_marks_test.cpp.
#include "document/compare/revision_marks.h"

#include <limits>
#include <variant>

#include "core/str_cat.h"
#include "document/compare/serialized_body.h"
#include "oxml/body/comparison_writer.h"
#include "xml/writer.h"

namespace tavro::document {

// The write result is tested before the bytes, so whatever a failed write left in `out` is dropped
// and its own error is reported, not a UTF-8 one.
Result<std::string, DocumentError> comparison_written_text(Result<void, xml::OxmlError> written, std::string out) {
  if (!written) return Err(DocumentError(written.error()));
  TAVRO_TRY(require_comparison_utf8(out));
  return out;
}

std::string_view revision_mark_name(RevisionMarkKind kind) {
  switch (kind) {
    case RevisionMarkKind::Ins: return "ins";
    case RevisionMarkKind::Del: return "del";
    case RevisionMarkKind::MoveFrom: return "moveFrom";
    case RevisionMarkKind::MoveTo: return "moveTo";
    case RevisionMarkKind::RPrChange: return "rPrChange";
    case RevisionMarkKind::PPrChange: return "pPrChange";
    case RevisionMarkKind::TblPrChange: return "tblPrChange";
    case RevisionMarkKind::SectPrChange: return "sectPrChange";
  }
  // Reached only by a value outside the enumerators. With no default case in the switch, compilers
  // can warn when a new kind lacks a name.
  return "ins";
}

// With used ids 0, 1, 2 and next_id 0, the loop steps to 3, records it as used and leaves next_id
// at 4. Storing next_id on each step spares later calls from walking the same used ids again.
Result<int32_t, DocumentError> allocate_revision_id(RevisionIdAllocator& ids) {
  constexpr int32_t kLast = std::numeric_limits<int32_t>::max();
  int32_t id = ids.next_id;
  while (ids.used_ids.contains(id)) {
    // Tested before the increment, because stepping past the largest int32_t would be signed
    // overflow.
    if (id == kLast) return Err(DocumentError::other("comparison revision ids are exhausted"));
    ++id;
    ids.next_id = id;
  }
  ids.used_ids.insert(id);
  // After the largest id is handed out next_id stays on it. It is then in used_ids, so the next
  // call enters the loop and returns the error.
  ids.next_id = id == kLast ? kLast : id + 1;
  return id;
}

// The leading space lets the result follow an element name directly.
std::string revision_attributes(std::string_view author, std::string_view date, int32_t id) {
  std::string out = str_cat({" w:id=\"", std::to_string(id), "\" w:author=\""});
  xml::append_escaped_attribute(out, author);
  out += "\" w:date=\"";
  xml::append_escaped_attribute(out, date);
  out += '"';
  return out;
}

std::string write_revision_marker_element(std::string_view kind, std::string_view author, std::string_view date,
                                          int32_t id) {
  // `kind` is written unescaped, so it must already be a valid local name.
  return str_cat({"<w:", kind, revision_attributes(author, date, id), "/>"});
}

std::string write_revision_marker_element(RevisionMarkKind kind, std::string_view author, std::string_view date,
                                          int32_t id) {
  return write_revision_marker_element(revision_mark_name(kind), author, date, id);
}

Result<std::string, DocumentError> serialize_paragraph(const oxml::CT_P& paragraph) {
  std::string out;
  // A separate statement, since argument evaluation order is unspecified: `out` must be filled
  // before it is moved.
  auto written = oxml::write_paragraph_for_comparison(out, paragraph);
  return comparison_written_text(std::move(written), std::move(out));
}

Result<std::string, DocumentError> serialize_table(const oxml::CT_Tbl& table) {
  std::string out;
  auto written = oxml::write_table_for_comparison(out, table);
  return comparison_written_text(std::move(written), std::move(out));
}

// The comparison writer's control writer gives the same element that a one-control body
// would hold, without the document writer's indentation around and inside it.
Result<std::string, DocumentError> serialize_content_control(const oxml::CT_Sdt& control) {
  std::string out;
  auto written = oxml::write_content_control_for_comparison(out, control);
  return comparison_written_text(std::move(written), std::move(out));
}

Result<std::string, DocumentError> serialize_body_item(const oxml::BodyItem& item) {
  if (const auto* paragraph = std::get_if<oxml::CT_P>(&item)) return serialize_paragraph(*paragraph);
  if (const auto* table = std::get_if<oxml::CT_Tbl>(&item)) return serialize_table(*table);
  if (const auto* control = oxml::body_item_control(item)) return serialize_content_control(*control);
  // std::get throws on any other alternative, so a new kind of body item needs its own branch
  // above.
  const std::string& raw = std::get<oxml::RawXml>(item).xml;
  // Retained bytes bypass comparison_written_text, so the UTF-8 check is made here.
  TAVRO_TRY(require_comparison_utf8(raw));
  return raw;
}

}  // namespace tavro::document
