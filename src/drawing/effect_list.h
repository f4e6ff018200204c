// DrawingML effect lists (a:effectLst): the first outer shadow is modelled with its
// colour; every other effect, a second outer shadow included, is kept as retained XML
// before (0) or after (1) it. Written by drawing/effect_list_writer.h.
// Tested by tests/cpp/drawing/effect_list_test.cpp.
//
// Attributes of a:effectLst, and those of a:outerShdw beyond the nine modelled, are
// neither read nor kept. Linear in the element.
//
//   TAVRO_ASSIGN_OR_RETURN(EffectList effects, read_effect_list(captured));
#ifndef TAVRO_DRAWING_EFFECT_LIST_H_
#define TAVRO_DRAWING_EFFECT_LIST_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "drawing/colour.h"
#include "drawing/drawing_error.h"
#include "drawing/retained_child.h"

namespace tavro::drawing {

enum class RectAlignment : uint8_t { Tl, T, Tr, L, Ctr, R, Bl, B, Br };

// "tl", "t", ... "br".
std::string_view rect_alignment_token(RectAlignment a);

struct OuterShadowEffect {
  std::optional<int64_t> blur_radius;  // blurRad, EMU, 0 <= v < 27273042316901
  std::optional<int64_t> distance;     // dist, EMU, same range
  std::optional<int32_t> direction;    // dir, 60000ths of a degree, 0 <= v < 21600000
  std::optional<int32_t> scale_x;      // sx, 1000ths of a percent, unchecked
  std::optional<int32_t> scale_y;      // sy
  std::optional<int32_t> skew_x;       // kx, -5400000 <= v < 5400000
  std::optional<int32_t> skew_y;       // ky
  std::optional<RectAlignment> alignment;    // algn
  std::optional<bool> rotate_with_shape;     // rotWithShape
  std::optional<ColourChoice> colour;        // the first colour child
  std::vector<RetainedChild> retained;       // 0 before the colour, 1 after it
  friend bool operator==(const OuterShadowEffect&, const OuterShadowEffect&) = default;
};

struct EffectList {
  std::optional<OuterShadowEffect> outer_shadow;  // the first a:outerShdw
  std::vector<RetainedChild> retained;            // 0 before the outer shadow, 1 after it
  friend bool operator==(const EffectList&, const EffectList&) = default;
};

// The first value out of its range, in the order blurRad, dist, dir, kx, ky.
// Errors: InvalidAttribute ("outerShdw", attribute, value in decimal).
[[nodiscard]] Result<void, EffectError> check_outer_shadow_ranges(const OuterShadowEffect& shadow);

// Reads the one a:effectLst of `bytes` (a captured element).
// Errors: Xml for reader errors and input that ends first (MissingElement "DrawingML
// effect list" or "closing a:{local}"); UnexpectedElement (qualified name) when the
// first element is no effectLst; OuterShadowWithoutColour for an outer shadow with no
// child; InvalidAttribute for a value out of its grammar or range; Colour.
[[nodiscard]] Result<EffectList, EffectError> read_effect_list(std::string_view bytes);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_EFFECT_LIST_H_
