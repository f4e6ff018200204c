// How a paint of the page model becomes a shader of the rasteriser, and the mask that
// stops a gradient at its ends when it does not extend.
// Tested by tests/cpp/pdf/raster/page_painter_test.cpp.
#ifndef TAVRO_PDF_RASTER_PAINT_SHADER_H_
#define TAVRO_PDF_RASTER_PAINT_SHADER_H_

#include <optional>
#include <vector>

#include <agg_trans_affine.h>

#include "pdf/raster/canvas.h"
#include "pdf/raster/detail/surface.h"
#include "text/paint.h"

namespace tavro::pdf::raster {

// A colour as the rasteriser receives it: each channel min(⌊max(v, 0) × 255⌋, 255)
// (truncated; NaN gives 0), then premultiplied.
detail::Rgba8 color_bytes(const text::Color& color);

struct RasterStop {
  float offset = 0;
  float r = 0, g = 0, b = 0, a = 0;  // clamped to 0..1
};

// Offsets clamped to 0..1 (NaN to 0), stably sorted, only the last of equal offsets
// kept, channels clamped (a NaN channel makes the stop transparent black).
std::vector<RasterStop> convert_gradient_stops(const std::vector<text::GradientStop>& stops);

using text::GradientExtend;

// The shader of a paint, or nothing when nothing is painted: a tile, a gradient without
// stops, a linear gradient whose axis is not finite, a radial one with a negative or
// non-finite radius. One stop, or a linear axis of at most 1/32768, is a solid colour.
std::optional<detail::Shader> paint_to_shader(const text::Paint& paint);

// The mask that limits a gradient that does not extend both ways: for a linear one
// the band between the perpendiculars through the ends (widened past the canvas on the
// sides that extend), for a radial one without the end extension its circle; filled
// into a copy of `clip` or a new mask. Nothing when no mask is needed or it cannot be
// built; the clip alone applies then.
std::optional<CoverageMask> gradient_extend_mask(const text::Paint& paint, GradientExtend extend,
                                                 std::uint32_t width, std::uint32_t height,
                                                 const agg::trans_affine& transform, const CoverageMask* clip);

}  // namespace tavro::pdf::raster

#endif  // TAVRO_PDF_RASTER_PAINT_SHADER_H_
