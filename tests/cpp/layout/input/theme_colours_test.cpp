/*
 * Checks how theme colours turn into strings and how a colour slot is found by its name.
 */
#include "layout/input/theme_colours.h"

#include <gtest/gtest.h>

namespace theme_colours_test {

using tavro::drawing::ColourChoice;
using tavro::layout::theme_color_hex_string;

TEST(ThemeColorHexString, EachColourKind) {
  struct Case {
    ColourChoice colour;
    std::optional<std::string> expected;
  };
  // Hex digits are upper case and padded, so 0x0e gives 0E. A system colour uses its stored RGB
  // value and falls back to its name; scheme and preset colours give nothing.
  const Case cases[] = {
      {{tavro::drawing::SrgbColour{{0x0e, 0x28, 0x41}}}, "0E2841"},
      {{tavro::drawing::SystemColour{"windowText", tavro::drawing::Rgb{0, 0, 0xff}}}, "0000FF"},
      {{tavro::drawing::SystemColour{"window", std::nullopt}}, "window"},
      {{tavro::drawing::SchemeColour{"accent1"}}, std::nullopt},
      {{tavro::drawing::PresetColour{"red"}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(theme_color_hex_string(c.colour), c.expected);
}

TEST(ThemeColours, SlotByName) {
  tavro::layout::ThemeColours colours;
  colours.fol_hlink = "96607D";
  ASSERT_NE(colours.slot("folHlink"), nullptr);
  EXPECT_EQ(*colours.slot("folHlink"), "96607D");
  // Slot names must match exactly, including letter case.
  EXPECT_EQ(colours.slot("FolHlink"), nullptr);
  EXPECT_EQ(colours.slot("bg1"), nullptr);
}

}  // namespace theme_colours_test
