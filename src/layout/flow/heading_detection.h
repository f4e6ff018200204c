// Which body paragraphs are headings of the document outline: those whose style id is
// "Heading" and a number, or whose style is named "heading " and a number, the
// number from 1 to 9.
// Tested by tests/cpp/layout/flow/heading_detection_test.cpp.
#ifndef TAVRO_LAYOUT_FLOW_HEADING_DETECTION_H_
#define TAVRO_LAYOUT_FLOW_HEADING_DETECTION_H_

#include <cstdint>
#include <optional>

#include "oxml/body/paragraph.h"
#include "oxml/styles/styles.h"

namespace tavro::layout {

// The outline level of the paragraph, or nothing. The number reads as an optional "+"
// and decimal digits within 32 bits; the style's name is consulted only when its id
// is not of the "Heading" form, and only the first style with that id.
std::optional<std::uint32_t> heading_level_of(const oxml::CT_P& paragraph, const oxml::CT_Styles& styles);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOW_HEADING_DETECTION_H_
