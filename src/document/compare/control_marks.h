// A paired content control written with the differences of its content: items in both
// marked by the marker of their kind, items on one side only inserted or deleted, and
// the XML around them (start tag, w:sdtPr, whitespace between items) kept as the base
// has it. Block, row, cell and run-level controls alike; properties cannot change.
// Tested by tests/cpp/document/compare/control_marks_test.cpp.
//
// Controls nested in controls, tables and paragraphs are marked by calls back into this
// marker; their depth is bounded by the body reader's nesting caps.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string sdt,
//                          mark_content_control(base, edited, "body/content-control[1]", context, diags, xml));
#ifndef TAVRO_DOCUMENT_COMPARE_CONTROL_MARKS_H_
#define TAVRO_DOCUMENT_COMPARE_CONTROL_MARKS_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/compare/revision_markup.h"
#include "document/document_error.h"
#include "oxml/content_control/content_control.h"

namespace tavro::document {

// The base control's XML with its content marked. Errors: "comparison cannot revise
// content-control properties at {}", "comparison could not find content-control
// content at {}", "comparison could not correlate content-control owners at {}",
// "comparison cannot revise incompatible content-control children at {}", "comparison
// cannot add or remove an unmatched cell or nested content control", the markers'.
[[nodiscard]] Result<std::string, DocumentError> mark_content_control(const oxml::CT_Sdt& base,
                                                                     const oxml::CT_Sdt& edited,
                                                                     std::string_view location,
                                                                     RevisionWriteContext& context,
                                                                     std::vector<ComparisonDiagnostic>& diagnostics,
                                                                     std::string_view base_xml);

// The control's items without raw items that are empty or only ASCII whitespace.
std::vector<const oxml::ControlContent*> significant_control_items(const oxml::CT_Sdt& control);

// A paired item of two controls. Error: "comparison cannot revise incompatible
// content-control children at {}", the markers'.
[[nodiscard]] Result<std::string, DocumentError> mark_matched_control_items(
    const oxml::ControlContent& base, const oxml::ControlContent& edited, std::string_view base_xml,
    std::string_view location, RevisionWriteContext& context, std::vector<ComparisonDiagnostic>& diagnostics);

// An item on one side only, `kind` "ins" or "del"; a paragraph with `whole_item` clear
// keeps its own mark unmarked. Error: "comparison cannot add or remove an unmatched cell
// or nested content control".
[[nodiscard]] Result<std::string, DocumentError> mark_unmatched_control_item(const oxml::ControlContent& item,
                                                                            std::string_view kind, bool whole_item,
                                                                            RevisionWriteContext& context);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_CONTROL_MARKS_H_
