// Formatting changes of a paired table and of a paired section written as property
// change records: the edited properties stand, and a w:tblPrChange or w:sectPrChange
// inside them keeps the base ones for a rejection to restore. Retained XML the model
// does not represent cannot ride in such a record: the base's stays, with a
// diagnostic when the edited side differed.
// Tested by tests/cpp/document/compare/property_change_marks_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string tbl_pr,
//                          mark_table_properties(base.properties, edited.properties, path, context, diagnostics));
#ifndef TAVRO_DOCUMENT_COMPARE_PROPERTY_CHANGE_MARKS_H_
#define TAVRO_DOCUMENT_COMPARE_PROPERTY_CHANGE_MARKS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/compare/revision_markup.h"
#include "document/document_error.h"
#include "oxml/section/section_properties.h"
#include "oxml/table/table_properties.h"

namespace tavro::document {

// The comparison writer's w:tblPr / w:sectPr. Errors: Oxml, "comparison XML is not
// UTF-8: {}".
[[nodiscard]] Result<std::string, DocumentError> serialize_table_properties(const oxml::CT_TblPr& properties);
[[nodiscard]] Result<std::string, DocumentError> serialize_section_properties(const oxml::CT_SectPr& properties);

// A copy without the change record and the retained XML; absent for absent.
std::optional<oxml::CT_TblPr> comparable_table_properties(const oxml::CT_TblPr* properties);

// The text standing for the table's w:tblPr (empty when the base has none and nothing
// changed). Errors: the serializers', the allocator's, insert_before_closing_tag's.
[[nodiscard]] Result<std::string, DocumentError> mark_table_properties(const oxml::CT_TblPr* base,
                                                                      const oxml::CT_TblPr* edited,
                                                                      std::string_view path,
                                                                      RevisionWriteContext& context,
                                                                      std::vector<ComparisonDiagnostic>& diagnostics);

// The text standing for the w:sectPr (empty when both are absent). Errors: "comparison
// cannot create or remove a section shell at {location}", "comparison cannot change
// related-story references at {location}", the serializers', the allocator's,
// insert_before_closing_tag's.
[[nodiscard]] Result<std::string, DocumentError> mark_section_properties(
    const oxml::CT_SectPr* base, const oxml::CT_SectPr* edited, std::string_view location,
    RevisionWriteContext& context, std::vector<ComparisonDiagnostic>& diagnostics);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_PROPERTY_CHANGE_MARKS_H_
