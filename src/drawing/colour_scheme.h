// The colour scheme of a theme (a:clrScheme): twelve named colour slots.
// Read by drawing/theme.h, written by drawing/theme_writer.h.
#ifndef TAVRO_DRAWING_COLOUR_SCHEME_H_
#define TAVRO_DRAWING_COLOUR_SCHEME_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/colour.h"
#include "drawing/retained_child.h"

namespace tavro::drawing {

inline constexpr size_t kColourSlotCount = 12;

// The slot names in the order of ColourScheme::slots.
inline constexpr std::array<std::string_view, kColourSlotCount> kColourSlotNames = {
    "dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink",
};

// The index of a slot name in kColourSlotNames, or nothing.
std::optional<size_t> colour_slot_index(std::string_view local);

// One slot element (a:dk1 ... a:folHlink).
struct ColourSlot {
  ColourChoice colour;                 // the one colour element (required)
  ExtraAttributes extra_attributes;    // every attribute of the slot element
  std::vector<RetainedChild> retained;  // 0 before the colour, 1 after it
  friend bool operator==(const ColourSlot&, const ColourSlot&) = default;
};

struct ColourScheme {
  std::string name;                                  // required, may be empty
  std::array<ColourSlot, kColourSlotCount> slots;    // kColourSlotNames order, all required
  ExtraAttributes extra_attributes;                  // every attribute but `name`
  std::vector<RetainedChild> retained;  // index of the last slot read before it plus one (0..12)
  friend bool operator==(const ColourScheme&, const ColourScheme&) = default;
};

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_COLOUR_SCHEME_H_
