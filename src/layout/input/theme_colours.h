// ThemeColours: the twelve colour-scheme slots of the theme a layout uses, as the
// texts that paragraph and drawing layout look colours up by, and
// theme_color_hex_string, which makes those texts.
// Tested by tests/cpp/layout/input/theme_colours_test.cpp.
#ifndef TAVRO_LAYOUT_INPUT_THEME_COLOURS_H_
#define TAVRO_LAYOUT_INPUT_THEME_COLOURS_H_

#include <optional>
#include <string>
#include <string_view>

#include "drawing/colour.h"
#include "drawing/theme.h"

namespace tavro::layout {

// Six upper-case hexadecimal digits for an sRGB colour and for a system colour with a
// last colour; the system colour's name as written for one without; nothing for a
// scheme or preset colour. Modifiers are not applied.
std::optional<std::string> theme_color_hex_string(const drawing::ColourChoice& colour);

struct ThemeColours {
  std::optional<std::string> dk1;
  std::optional<std::string> dk2;
  std::optional<std::string> lt1;
  std::optional<std::string> lt2;
  std::optional<std::string> accent1;
  std::optional<std::string> accent2;
  std::optional<std::string> accent3;
  std::optional<std::string> accent4;
  std::optional<std::string> accent5;
  std::optional<std::string> accent6;
  std::optional<std::string> hlink;
  std::optional<std::string> fol_hlink;  // folHlink

  // The slot of a scheme name ("dk1" ... "folHlink", case-sensitive); nullptr for any
  // other name. Paragraph layout maps w:themeColor values onto these names first.
  const std::optional<std::string>* slot(std::string_view name) const;

  friend bool operator==(const ThemeColours&, const ThemeColours&) = default;
};

// Every slot of the theme's colour scheme through theme_color_hex_string.
ThemeColours theme_colours_of(const drawing::Theme& theme);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_INPUT_THEME_COLOURS_H_
