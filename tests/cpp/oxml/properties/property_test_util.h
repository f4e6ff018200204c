// Helpers shared by the property reader tests: reading a container from a literal and
// a compact dump of retained children.
#ifndef TAVRO_TESTS_OXML_PROPERTIES_PROPERTY_TEST_UTIL_H_
#define TAVRO_TESTS_OXML_PROPERTIES_PROPERTY_TEST_UTIL_H_

#include <string>
#include <string_view>
#include <vector>

#include "oxml/properties/paragraph_properties.h"
#include "oxml/common/retained_child.h"
#include "oxml/properties/run_properties.h"
#include "oxml/section/section_properties.h"

namespace tavro::oxml::testing {

inline constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// "<w:rPr>" + children + "</w:rPr>" read with the Word prefix list {"w"}.
Result<CT_RPr, xml::OxmlError> rpr_of(std::string_view children);
Result<CT_PPr, xml::OxmlError> ppr_of(std::string_view children);
// "<w:sectPr>" + children + "</w:sectPr>" inside a w:body that binds w and r, read as the
// body reader does: scope and bindings built down from the top.
Result<CT_SectPr, xml::OxmlError> sect_of(std::string_view children);
// The same over a whole given text: the first start tag with local name sectPr is read.
Result<CT_SectPr, xml::OxmlError> sect_from(std::string_view xml);

// "slot:occurrence[L|S]=fragment" per retained child, joined by " | " (L: live copy,
// S: superseded copy).
std::string dump_retained(const std::vector<std::string>& fragments,
                          const std::vector<RetainedChildPosition>& positions);
std::string dump_positions(const CT_SectPr& s);

}  // namespace tavro::oxml::testing

#endif  // TAVRO_TESTS_OXML_PROPERTIES_PROPERTY_TEST_UTIL_H_
