// Whether a math node carries retained XML that the math layout cannot draw: attributes
// the model does not know, children it does not model, property values written in an
// unexpected form. Such content is written back on save but not honoured on the page;
// the layout records a diagnostic and draws the model. Tested by
// tests/cpp/oxml/math/unrenderable_math_test.cpp.
//
// No test reports an error: a recorded source that cannot be read again counts as
// unrenderable. The cheap checks on list lengths and attribute names come first; a
// recorded container or m:t is read again only when they pass. Each test walks the
// node and everything below it (recursion bounded by the readers' nesting limit).
#ifndef TAVRO_OXML_MATH_UNRENDERABLE_MATH_H_
#define TAVRO_OXML_MATH_UNRENDERABLE_MATH_H_

#include <string_view>
#include <vector>

#include "oxml/math/math_preservation.h"
#include "oxml/math/office_math.h"

namespace tavro::oxml {

bool math_element_has_unrenderable_preservation(const MathElement& element);
bool math_argument_has_unrenderable_preservation(const MathArgument& argument);
// The first recorded source named `container` among `modeled_children`, re-read.
bool retained_container_has_unrenderable_preservation(const std::vector<PreservedChild>& modeled_children,
                                                      std::string_view container);
bool math_properties_have_unrenderable_preservation(const Preservation& properties, std::string_view container);
// The recorded m:t: any attribute but declarations and xml:space "preserve"/"default".
bool math_text_has_unrenderable_attributes(const std::vector<PreservedChild>& modeled_children);

// The layout's question for a whole inline or display equation.
bool office_math_has_unrenderable_preservation(const OfficeMathContent& content);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_MATH_UNRENDERABLE_MATH_H_
