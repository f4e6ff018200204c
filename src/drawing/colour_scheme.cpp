// Tested by tests/cpp/drawing/theme_test.cpp.
#include "drawing/colour_scheme.h"

namespace tavro::drawing {

std::optional<size_t> colour_slot_index(std::string_view local) {
  for (size_t i = 0; i < kColourSlotNames.size(); ++i)
    if (kColourSlotNames[i] == local) return i;
  return std::nullopt;
}

}  // namespace tavro::drawing
