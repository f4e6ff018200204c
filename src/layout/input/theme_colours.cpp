// Tested by tests/cpp/layout/input/theme_colours_test.cpp.
#include "layout/input/theme_colours.h"

#include <variant>

#include "drawing/colour_scheme.h"

namespace tavro::layout {
namespace {

// Writes two digits for each component, the high half first: 0x4F gives 4 and then 15, hence "4F".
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

namespace {

// Ties a scheme name to the member that holds its text, so that lookup by name and filling from a
// theme share one table.
struct SlotMember {
  std::string_view name;
  std::optional<std::string> ThemeColours::*member;
};

// A new slot needs a row here, or slot() will not find it and theme_colours_of will leave it
// empty.
constexpr SlotMember kSlots[] = {
    {"dk1", &ThemeColours::dk1},         {"dk2", &ThemeColours::dk2},
    {"lt1", &ThemeColours::lt1},         {"lt2", &ThemeColours::lt2},
    {"accent1", &ThemeColours::accent1}, {"accent2", &ThemeColours::accent2},
    {"accent3", &ThemeColours::accent3}, {"accent4", &ThemeColours::accent4},
    {"accent5", &ThemeColours::accent5}, {"accent6", &ThemeColours::accent6},
    {"hlink", &ThemeColours::hlink},     {"folHlink", &ThemeColours::fol_hlink},
};

}  // namespace

// The pointer refers to a member of this object and must not outlive it. A known name whose colour
// has no text gives a pointer to an empty optional, not nullptr.
const std::optional<std::string>* ThemeColours::slot(std::string_view name) const {
  for (const SlotMember& slot : kSlots) {
    if (slot.name == name) return &(this->*slot.member);
  }
  return nullptr;
}

ThemeColours theme_colours_of(const drawing::Theme& theme) {
  const auto& slots = theme.elements.colour_scheme.slots;
  ThemeColours colours;
  for (const SlotMember& slot : kSlots) {
    // The index is dereferenced unchecked, so each name in kSlots must be one that
    // colour_slot_index knows.
    colours.*slot.member = theme_color_hex_string(slots[*drawing::colour_slot_index(slot.name)].colour);
  }
  return colours;
}

}  // namespace tavro::layout
