// The header and footer references of a body's sections, as gathering reads and
// completes them. The sections of a body are the section properties of its top-level
// paragraphs in body order, then the body's final section properties; paragraphs in
// tables and content controls are not visited.
// Tested by tests/cpp/layout/input/layout_input_test.cpp.
#ifndef TAVRO_LAYOUT_INPUT_DETAIL_SECTION_REFERENCES_H_
#define TAVRO_LAYOUT_INPUT_DETAIL_SECTION_REFERENCES_H_

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "oxml/body/document_part.h"
#include "oxml/header_footer/header_footer_part.h"
#include "oxml/section/section_properties.h"

namespace tavro::layout::detail {

// The sections of the body in order (pointers into it, valid while it is unchanged).
std::vector<const oxml::CT_SectPr*> body_sections(const oxml::DocumentBody& body);
std::vector<oxml::CT_SectPr*> body_sections_mut(oxml::DocumentBody& body);

// The relationship ids the sections' header and footer references name, even ones
// only with `even_pages`.
std::unordered_set<std::string> referenced_story_ids(const oxml::DocumentBody& body, bool even_pages);

// Drops even references unless `even_pages`, then lets each section inherit, type by
// type (default, first, even), the last loaded reference of an earlier section when it
// has no loaded one of its own; with `even_pages` and no even header anywhere yet, a
// section gains an even header reference with an empty id (so that even pages show no
// header rather than the default one). References to unloaded parts stay.
void complete_section_references(oxml::DocumentBody& body,
                                 const std::unordered_map<std::string, oxml::CT_HdrFtr>& headers,
                                 const std::unordered_map<std::string, oxml::CT_HdrFtr>& footers, bool even_pages);

}  // namespace tavro::layout::detail

#endif  // TAVRO_LAYOUT_INPUT_DETAIL_SECTION_REFERENCES_H_
