// Tests of src/drawing/colour_resolution.cpp.
#include "drawing/colour_resolution.h"

#include <gtest/gtest.h>

#include <string>


namespace tavro::drawing {
namespace colour_resolution_test {

// Checks colour arithmetic and colour lookup by comparing short strings. hex turns a resolved
// colour into eight uppercase digits in red, green, blue, alpha order, so one literal covers the
// colour and its opacity. The tests apply modifier lists to a base colour, resolve colour choices
// through the default map and a palette, and check which scheme slots enter a palette.
std::string hex(const ResolvedColour& c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : {c.red, c.green, c.blue, c.alpha}) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

ColourModifier mod(ColourModifierKind kind, std::optional<int32_t> value = std::nullopt) {
  return ColourModifier{kind, value, {}};
}

TEST(ColourResolution, Modifiers) {
  using K = ColourModifierKind;
  const Rgb blue = {0x44, 0x72, 0xC4};
  // Percentages are in thousandths, so alpha 50000 gives 127.5, rounded to hex 80; hues are in
  // 1/60000 degree, so 7200000 is 120 degrees and turns red into green. Inv makes F8EBB3 of
  // 4472C4, not the bytewise BB8D3B, because it inverts linear light. Red under LumMod 75000 and
  // LumOff 25000 goes from lightness 0.5 through 0.375 to 0.625, which is FF4040. Alpha 0 clears
  // the colour channels too.
  const struct {
    Rgb base;
    std::vector<ColourModifier> modifiers;
    const char* rgba;
  } cases[] = {
      {blue, {}, "4472C4FF"},
      {blue, {mod(K::Tint, 40000)}, "CFD5EAFF"},
      {blue, {mod(K::Shade, 75000)}, "3B64ACFF"},
      {blue, {mod(K::Inv)}, "F8EBB3FF"},
      {blue, {mod(K::Gray)}, "6E6E6EFF"},
      {{255, 0, 0}, {mod(K::Alpha, 50000)}, "FF000080"},
      {{255, 0, 0}, {mod(K::Alpha, 0)}, "00000000"},
      // Values far out of range are clamped, never a fault.
      {{255, 0, 0}, {mod(K::AlphaMod, 2147483647), mod(K::LumOff, -2147483647 - 1)}, "000000FF"},
      {{10, 20, 30}, {mod(K::RedOff, 2147483647), mod(K::Tint, -2147483647 - 1)}, "FFFFFFFF"},
      // A grey has no saturation: hue changes leave it alone.
      {{128, 128, 128}, {mod(K::Hue, 7200000), mod(K::HueOff, 100), mod(K::SatMod, 200000)}, "808080FF"},
      {{255, 0, 0}, {mod(K::Comp)}, "00FFFFFF"},
      {{255, 0, 0}, {mod(K::Hue, 7200000)}, "00FF00FF"},
      {{255, 0, 0}, {mod(K::LumMod, 75000), mod(K::LumOff, 25000)}, "FF4040FF"},
      {{0, 0, 0}, {mod(K::Red, 100000), mod(K::Gamma), mod(K::InvGamma)}, "FF0000FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(apply_colour_modifiers(c.base, c.modifiers)), c.rgba) << c.rgba;
}

TEST(ColourResolution, BaseColours) {
  // Of the two lt1 entries the first wins. The window entry beats the system colour's own last
  // colour, which serves only when the palette lacks the name, as for windowText. The map turns
  // tx1 into dk1, so the error names dk1.
  const ThemePalette palette = {{"lt1", {1, 2, 3}}, {"accent1", {4, 5, 6}}, {"window", {7, 8, 9}}, {"lt1", {0, 0, 0}}};
  const struct {
    decltype(ColourChoice::value) value;
    const char* result;
  } cases[] = {
      {SrgbColour{{9, 9, 9}}, "090909FF"},
      {SchemeColour{"bg1"}, "010203FF"},
      {SchemeColour{"accent1"}, "040506FF"},
      {SchemeColour{"lt1"}, "010203FF"},
      {SchemeColour{"tx1"}, "error: no concrete colour is available for: dk1"},
      {SchemeColour{"phClr"}, "error: no concrete colour is available for: phClr"},
      {SystemColour{"window", Rgb{1, 1, 1}}, "070809FF"},
      {SystemColour{"windowText", Rgb{1, 1, 1}}, "010101FF"},
      {SystemColour{"windowText", std::nullopt}, "error: no concrete colour is available for: windowText"},
      {PresetColour{"red"}, "error: no concrete colour is available for: red"},
  };
  for (const auto& c : cases) {
    ColourChoice colour;
    colour.value = c.value;
    auto r = resolve_colour(colour, kDefaultColourMap, palette);
    EXPECT_EQ(r ? hex(*r) : "error: " + r.error().to_string(), c.result) << c.result;
  }
}

TEST(ColourResolution, PaletteHoldsTheConcreteSlots) {
  ColourScheme scheme;
  // Scheme references are not concrete, so slots left with this value stay out of the palette.
  // Slot 1 drops out as well, having no last colour, which leaves slots 0 and 4.
  for (auto& slot : scheme.slots) slot.colour.value = SchemeColour{"x"};
  scheme.slots[0].colour.value = SystemColour{"windowText", Rgb{0, 0, 0}};
  scheme.slots[1].colour.value = SystemColour{"window", std::nullopt};
  scheme.slots[4].colour.value = SrgbColour{{0x44, 0x72, 0xC4}};
  const ThemePalette palette = theme_palette(scheme);
  ASSERT_EQ(palette.size(), 2u);
  EXPECT_EQ(palette[0].first, "dk1");
  EXPECT_EQ(palette[1].first, "accent1");
}

}  // namespace colour_resolution_test
}  // namespace tavro::drawing
