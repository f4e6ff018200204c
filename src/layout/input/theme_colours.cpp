// Tested by tests/cpp/layout/input/theme_colours_test.cpp.
#include "layout/input/theme_colours.h"

#include <variant>

#include "drawing/colour_scheme.h"

namespace tavro::layout {
namespace {

std::string hex_of(const drawing::Rgb& rgb) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(6);
  for (uint8_t component : rgb) {
    text.push_back(kDigits[component >> 4]);
    text.push_back(kDigits[component & 0x0F]);
  }
  return text;
}

}  // namespace

std::optional<std::string> theme_color_hex_string(const drawing::ColourChoice& colour) {
  if (const auto* srgb = std::get_if<drawing::SrgbColour>(&colour.value)) return hex_of(srgb->rgb);
  if (const auto* system = std::get_if<drawing::SystemColour>(&colour.value)) {
    if (system->last_colour) return hex_of(*system->last_colour);
    return system->val;
  }
  return std::nullopt;
}

const std::optional<std::string>* ThemeColours::slot(std::string_view name) const {
  if (name == "dk1") return &dk1;
  if (name == "dk2") return &dk2;
  if (name == "lt1") return &lt1;
  if (name == "lt2") return &lt2;
  if (name == "accent1") return &accent1;
  if (name == "accent2") return &accent2;
  if (name == "accent3") return &accent3;
  if (name == "accent4") return &accent4;
  if (name == "accent5") return &accent5;
  if (name == "accent6") return &accent6;
  if (name == "hlink") return &hlink;
  if (name == "folHlink") return &fol_hlink;
  return nullptr;
}

ThemeColours theme_colours_of(const drawing::Theme& theme) {
  const auto& slots = theme.elements.colour_scheme.slots;
  auto of = [&](std::string_view name) {
    return theme_color_hex_string(slots[*drawing::colour_slot_index(name)].colour);
  };
  ThemeColours colours;
  colours.dk1 = of("dk1");
  colours.dk2 = of("dk2");
  colours.lt1 = of("lt1");
  colours.lt2 = of("lt2");
  colours.accent1 = of("accent1");
  colours.accent2 = of("accent2");
  colours.accent3 = of("accent3");
  colours.accent4 = of("accent4");
  colours.accent5 = of("accent5");
  colours.accent6 = of("accent6");
  colours.hlink = of("hlink");
  colours.fol_hlink = of("folHlink");
  return colours;
}

}  // namespace tavro::layout
