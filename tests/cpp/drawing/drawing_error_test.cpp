// Tests of src/drawing/drawing_error.cpp.
#include "drawing/drawing_error.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace tavro::drawing {
namespace drawing_error_test {

// Fixes the exact wording of the drawing errors, since other tests compare against these strings.
// Each table pairs an error made by a factory or by wrapping another error with the text it must
// give. Wrapping adds nothing to the text, however many layers there are, so a colour error reads
// the same inside a fill, line or theme error. What the layers do change is kind(), which is
// checked separately after the tables.
TEST(DrawingError, ColourTexts) {
  // The first case wraps an XML error, and its text comes through without any DrawingML wording.
  // The factories that take two names expect the element first and the attribute or value second.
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
  // out_of_order takes the parent first and the child second, but the text names them the other
  // way round: "font collection" and "font" give "font is out of schema order in font collection".
  // Swapped arguments would still compile, so the text is the only check on them.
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
  // The text of a wrapped colour error equals that of the bare one, so kind() is how a caller can
  // tell where it came from.
  EXPECT_EQ(ThemeError(ColourError::invalid_rgb("1")).kind(), ThemeError::Kind::Colour);
}

TEST(DrawingError, GroupTexts) {
  // Shared by many rows below, so that the same inner error can be seen to give the same text
  // through different wrappers.
  const xml::OxmlError eof = xml::OxmlError::missing_element("closing a:ln");
  const ColourError bad_rgb = ColourError::invalid_rgb("12345");
  // The error types differ from row to row, so the table stores their text, made while the table
  // is built, and not the errors themselves.
  const std::pair<std::string, const char*> cases[] = {
      {FillError(eof).to_string(), "missing required element: closing a:ln"},
      {FillError(bad_rgb).to_string(), "DrawingML RGB colour must be exactly six hexadecimal digits: 12345"},
      {FillError::unexpected_element("a:grpFill").to_string(), "unexpected DrawingML fill element: a:grpFill"},
      {FillError::missing_attribute("gs", "pos").to_string(), "DrawingML gs requires @pos"},
      {FillError::invalid_attribute("tile", "algn", "center").to_string(), "DrawingML tile has invalid @algn: center"},
      {FillError::gradient_stop_out_of_range(-1).to_string(), "DrawingML gradient stop is outside 0 to 100000: -1"},
      {LineError(FillError(bad_rgb)).to_string(), "DrawingML RGB colour must be exactly six hexadecimal digits: 12345"},
      {LineError::unexpected_element("a:blipFill").to_string(), "unexpected DrawingML line element: a:blipFill"},
      {LineError::missing_attribute("ds", "d").to_string(), "DrawingML ds requires @d"},
      {LineError::width_out_of_range(20116801).to_string(),
       "DrawingML line width is outside 0 to 20116800: 20116801"},
      {EffectError(bad_rgb).to_string(), "DrawingML RGB colour must be exactly six hexadecimal digits: 12345"},
      {EffectError::unexpected_element("a:x").to_string(), "unexpected DrawingML effect element: a:x"},
      {EffectError::outer_shadow_without_colour().to_string(), "DrawingML outerShdw requires a colour child"},
      {EffectError::invalid_attribute("outerShdw", "dir", "21600000").to_string(),
       "DrawingML outerShdw has invalid @dir: 21600000"},
      {TransformError::unexpected_element("a:y").to_string(), "unexpected DrawingML transform element: a:y"},
      {TransformError::missing_attribute("off", "x").to_string(), "DrawingML off requires @x"},
      {GeometryError(eof).to_string(), "missing required element: closing a:ln"},
      {GeometryError::xml_text("missing closing a:pt").to_string(), "missing closing a:pt"},
      {GeometryError::unexpected_element("EOF").to_string(), "unexpected custom geometry element: EOF"},
      {GeometryError::missing_path_list().to_string(), "custom geometry requires a path list"},
      {GeometryError::empty_guide_formula().to_string(), "empty guide formula"},
      {GeometryError::empty_guide_operand().to_string(), "empty guide operand"},
      {GeometryError::unknown_guide_operation("VAL").to_string(), "unknown guide operation: VAL"},
      {GeometryError::guide_arity("val", 1, 2).to_string(), "guide operation val expects 1 arguments, got 2"},
      {GeometryError::non_finite_value("1e999").to_string(), "non-finite value: 1e999"},
      {ShapePropertiesError(LineError(FillError(bad_rgb))).to_string(),
       "DrawingML RGB colour must be exactly six hexadecimal digits: 12345"},
      {ShapePropertiesError(GeometryError::missing_path_list()).to_string(), "custom geometry requires a path list"},
      {ShapePropertiesError::unexpected_element("c:x").to_string(),
       "unexpected DrawingML shape-properties element: c:x"},
      {TextError(FillError(bad_rgb)).to_string(), "DrawingML RGB colour must be exactly six hexadecimal digits: 12345"},
      {TextError::unexpected_element("a:q").to_string(), "unexpected DrawingML text element: a:q"},
      {TextError::missing_body_properties().to_string(), "DrawingML txBody requires bodyPr"},
      {TextError::duplicate("bodyPr").to_string(), "DrawingML text contains duplicate bodyPr"},
      {ThemeError(FillError::gradient_stop_out_of_range(100001)).to_string(),
       "DrawingML gradient stop is outside 0 to 100000: 100001"},
      {ThemeError(LineError::width_out_of_range(4294967295u)).to_string(),
       "DrawingML line width is outside 0 to 20116800: 4294967295"},
      {ThemeError(EffectError::outer_shadow_without_colour()).to_string(),
       "DrawingML outerShdw requires a colour child"},
  };
  // Several range rows sit just past a limit: -1 and 100001 for a gradient stop, 20116801 for a
  // line width. The width 4294967295 also shows that the value is printed as unsigned and not as
  // -1. In guide_arity the expected count comes before the actual one, so 1 and 2 read "expects 1
  // arguments, got 2".
  for (const auto& [text, want] : cases) EXPECT_EQ(text, want);
  // kind() names the layer directly inside, not the origin: this fill error holds a colour error
  // and still counts as Fill.
  EXPECT_EQ(ShapePropertiesError(FillError(bad_rgb)).kind(), ShapePropertiesError::Kind::Fill);
  // Likewise Line, although the innermost error is an XML one. Code that needs the root cause has
  // to unwrap layer by layer.
  EXPECT_EQ(ThemeError(LineError(eof)).kind(), ThemeError::Kind::Line);
}

}  // namespace drawing_error_test
}  // namespace tavro::drawing
