// Tests of src/drawing/drawing_error.cpp.
#include "drawing/drawing_error.h"

#include <gtest/gtest.h>

namespace tavro::drawing {
namespace {

TEST(DrawingError, ColourTexts) {
  const std::pair<ColourError, const char*> cases[] = {
      {ColourError(xml::OxmlError::missing_element("closing x colour element")),
       "missing required element: closing x colour element"},
      {ColourError::invalid_rgb("12345"), "DrawingML RGB colour must be exactly six hexadecimal digits: 12345"},
      {ColourError::no_concrete_colour("phClr"), "no concrete colour is available for: phClr"},
      {ColourError::missing_attribute("alpha", "val"), "DrawingML alpha requires @val"},
      {ColourError::unexpected_element("a:x"), "unexpected DrawingML colour element: a:x"},
      {ColourError::invalid_val("tint", "1.5"), "DrawingML tint has invalid @val: 1.5"},
  };
  for (const auto& [e, text] : cases) EXPECT_EQ(e.to_string(), text);
}

TEST(DrawingError, ThemeTexts) {
  const std::pair<ThemeError, const char*> cases[] = {
      {ThemeError(xml::OxmlError::invalid_value("v")), "invalid value: v"},
      {ThemeError(ColourError::invalid_rgb("1")), "DrawingML RGB colour must be exactly six hexadecimal digits: 1"},
      {ThemeError::unexpected_element("w:document"), "unexpected DrawingML theme element: w:document"},
      {ThemeError::missing_child("hlink"), "DrawingML theme requires hlink"},
      {ThemeError::duplicate("effectLst"), "DrawingML theme contains duplicate effectLst"},
      {ThemeError::missing_attribute("latin", "typeface"), "DrawingML latin requires @typeface"},
      {ThemeError::out_of_order("font collection", "font"), "DrawingML font is out of schema order in font collection"},
  };
  for (const auto& [e, text] : cases) EXPECT_EQ(e.to_string(), text);
  EXPECT_EQ(ThemeError(ColourError::invalid_rgb("1")).kind(), ThemeError::Kind::Colour);
}

}  // namespace
}  // namespace tavro::drawing
