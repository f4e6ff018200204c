// What every marking step of a comparison shares at the bottom: the kinds of revision
// it writes, the revision ids it hands out, the empty marker element and the
// serialization of block items through the comparison writer.
// Tested by tests/cpp/document/compare/revision_marks_test.cpp.
//
//   RevisionIdAllocator ids{.used_ids = {0, 1, 2}};
//   TAVRO_ASSIGN_OR_RETURN(int32_t id, allocate_revision_id(ids));   // 3
//   std::string mark = write_revision_marker_element(RevisionMarkKind::Ins, "A", date, id);
#ifndef TAVRO_DOCUMENT_COMPARE_REVISION_MARKS_H_
#define TAVRO_DOCUMENT_COMPARE_REVISION_MARKS_H_

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "core/result.h"
#include "document/document_error.h"
#include "oxml/body/document_part.h"
#include "xml/oxml_error.h"

namespace tavro::document {

// The element local names a comparison writes revisions under, always with prefix w.
enum class RevisionMarkKind : std::uint8_t {
  Ins,           // inserted runs, paragraph marks and rows
  Del,           // deleted runs, paragraph marks and rows
  MoveFrom,      // a move's source side; shares its id with the matching MoveTo
  MoveTo,        // a move's destination side
  RPrChange,     // run property change record
  PPrChange,     // paragraph property change record
  TblPrChange,   // table property change record
  SectPrChange,  // section property change record
};

// "ins", "del", "moveFrom", "moveTo", "rPrChange", "pPrChange", "tblPrChange",
// "sectPrChange".
std::string_view revision_mark_name(RevisionMarkKind kind);

// One per comparison, shared by every story it marks; ids handed out are never given
// back, also when the comparison fails later.
struct RevisionIdAllocator {
  std::set<int32_t> used_ids;  // may not be handed out; every id handed out joins them
  int32_t next_id = 0;         // the next id to try
};

// The smallest free id from next_id on. Error: Other "comparison revision ids are
// exhausted" once 2147483647 is used.
[[nodiscard]] Result<int32_t, DocumentError> allocate_revision_id(RevisionIdAllocator& ids);

// ` w:id="{id}" w:author="{author}" w:date="{date}"`, author and date escaped: the
// attributes of every revision element, in this order.
std::string revision_attributes(std::string_view author, std::string_view date, int32_t id);

// "<w:{kind} w:id=.. w:author=.. w:date=../>".
std::string write_revision_marker_element(RevisionMarkKind kind, std::string_view author, std::string_view date,
                                          int32_t id);
// The same under a name given as text (the marking steps pass names through).
std::string write_revision_marker_element(std::string_view kind, std::string_view author, std::string_view date,
                                          int32_t id);

// A comparison writer's output held to the comparison's rules: the writer's failure as
// Oxml, bytes that are not UTF-8 as "comparison XML is not UTF-8: {}".
[[nodiscard]] Result<std::string, DocumentError> comparison_written_text(Result<void, xml::OxmlError> written,
                                                                        std::string out);

// The item as the comparison writer writes it (no indentation); a retained block as its
// bytes. Errors: Oxml (the writer's), Other "comparison XML is not UTF-8: {}".
[[nodiscard]] Result<std::string, DocumentError> serialize_body_item(const oxml::BodyItem& item);
[[nodiscard]] Result<std::string, DocumentError> serialize_paragraph(const oxml::CT_P& paragraph);
[[nodiscard]] Result<std::string, DocumentError> serialize_table(const oxml::CT_Tbl& table);
[[nodiscard]] Result<std::string, DocumentError> serialize_content_control(const oxml::CT_Sdt& control);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_REVISION_MARKS_H_
