// The w:pPr of a paired paragraph: the base properties when what comparison looks at
// is the same on both sides, else the edited ones with a w:pPrChange holding the base.
// A section break inside them goes through the section marking; unmodelled content
// always comes from the base paragraph.
// Tested by tests/cpp/document/compare/paragraph_property_marks_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string p_pr,
//                          mark_paragraph_properties(base, edited, "body/paragraph[4]", context, diagnostics));
#ifndef TAVRO_DOCUMENT_COMPARE_PARAGRAPH_PROPERTY_MARKS_H_
#define TAVRO_DOCUMENT_COMPARE_PARAGRAPH_PROPERTY_MARKS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/compare/revision_markup.h"
#include "document/document_error.h"
#include "oxml/body/paragraph.h"
#include "oxml/properties/paragraph_properties.h"

namespace tavro::document {

// The comparison writer's w:pPr, empty when there is nothing to write. Errors: Oxml,
// "comparison XML is not UTF-8: {}".
[[nodiscard]] Result<std::string, DocumentError> write_paragraph_properties_text(const oxml::CT_PPr& properties);

// A copy without the section break, the raw numbering forms, the change records and
// the retained pieces; absent for absent.
std::optional<oxml::CT_PPr> comparable_paragraph_properties(const oxml::CT_PPr* properties);

// The paragraph's w:pPr text, possibly empty. Errors: mark_section_properties's (at
// "{location}/section"), the writer's, the allocator's, insert_before_closing_tag's.
[[nodiscard]] Result<std::string, DocumentError> mark_paragraph_properties(
    const oxml::CT_P& base, const oxml::CT_P& edited, std::string_view location, RevisionWriteContext& context,
    std::vector<ComparisonDiagnostic>& diagnostics);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_PARAGRAPH_PROPERTY_MARKS_H_
