// Turning a DrawingML colour into four concrete 8-bit channels against a colour map
// and a palette of named colours, applying its modifiers in order.
// Tested by tests/cpp/drawing/colour_resolution_test.cpp.
//
// Pure arithmetic on doubles: every modifier's result is clamped to 0..1 before the
// next, so no modifier value can make it fail; the only error is a base colour that no
// palette entry gives. Linear in the modifiers.
//
//   const ThemePalette palette = theme_palette(theme.colour_scheme);
//   TAVRO_ASSIGN_OR_RETURN(ResolvedColour c, resolve_colour(fill.colour, kDefaultColourMap, palette));
#ifndef TAVRO_DRAWING_COLOUR_RESOLUTION_H_
#define TAVRO_DRAWING_COLOUR_RESOLUTION_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "drawing/colour.h"
#include "drawing/colour_scheme.h"
#include "drawing/drawing_error.h"

namespace tavro::drawing {

struct ResolvedColour {
  uint8_t red = 0, green = 0, blue = 0, alpha = 255;  // alpha 255 is opaque
  friend bool operator==(const ResolvedColour&, const ResolvedColour&) = default;
};

// The scheme colour names a map covers, in the order of ColourMap.
inline constexpr std::array<std::string_view, kColourSlotCount> kColourMapNames = {
    "bg1", "tx1", "bg2", "tx2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink",
};

// For each name of kColourMapNames, the theme slot (index into kColourSlotNames).
using ColourMap = std::array<uint8_t, kColourSlotCount>;
inline constexpr ColourMap kDefaultColourMap = {1, 0, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11};

// Named concrete colours; lookups take the first entry of a name.
using ThemePalette = std::vector<std::pair<std::string, Rgb>>;

// The concrete slots of a colour scheme in slot order: an sRGB colour, or a system
// colour with a last-known value. Other slots are skipped.
ThemePalette theme_palette(const ColourScheme& scheme);

// The base colour (sRGB as is; a scheme name mapped through `map` and looked up; a
// system colour looked up or else its last-known value; a preset name looked up) with
// the colour's modifiers applied.
// Errors: NoConcreteColour with the name that was looked up.
[[nodiscard]] Result<ResolvedColour, ColourError> resolve_colour(const ColourChoice& colour, const ColourMap& map,
                                                                 const ThemePalette& palette);

// `base` with the modifiers applied in order. Cannot fail.
ResolvedColour apply_colour_modifiers(const Rgb& base, std::span<const ColourModifier> modifiers);

// Hue, saturation and lightness (each 0..1) to r, g, b (each 0..1).
std::array<double, 3> hsl_to_rgb(double h, double s, double l);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_COLOUR_RESOLUTION_H_
