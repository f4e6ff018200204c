// Tested by tests/cpp/drawing/theme_test.cpp.
#include "drawing/colour_scheme.h"
#include "core/token_table.h"

namespace tavro::drawing {

// Searches kColourSlotNames, whose order ColourScheme::slots shares, so "dk2" gives 2 in both;
// "tx1" gives nothing.
std::optional<size_t> colour_slot_index(std::string_view local) {
  if (std::optional<size_t> i = token_index(kColourSlotNames, local)) return *i;
  return std::nullopt;
}

}  // namespace tavro::drawing
