// The painter's drawing primitives over AGG: shaders (a solid colour, linear and
// two-point radial gradients, an image pattern), filling and stroking paths with an
// optional clip mask, building masks, and drawing one buffer onto another.
// Tested by tests/cpp/pdf/raster/page_painter_test.cpp.
//
// Everything blends source-over in premultiplied RGBA. Gradients and image patterns
// are sampled in double precision per pixel (AGG's own span generators work in fixed
// point, whose range a large page can overflow).
#ifndef TAVRO_PDF_RASTER_DETAIL_SURFACE_H_
#define TAVRO_PDF_RASTER_DETAIL_SURFACE_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <agg_path_storage.h>
#include <agg_trans_affine.h>

#include "pdf/raster/canvas.h"
#include "pdf/raster/detail/raster_path.h"
#include "text/paint.h"

namespace tavro::pdf::raster::detail {

// Premultiplied 8-bit colour.
struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct SolidShader {
  Rgba8 color;
};

inline constexpr std::size_t kGradientLutSize = 1024;

// A gradient: t from the paint-space point, colours from a table over t in 0..1 (pad).
struct GradientShader {
  enum class Kind : std::uint8_t { Linear, Radial } kind = Kind::Linear;
  std::array<Rgba8, kGradientLutSize> lut;
  agg::trans_affine device_to_paint;  // filled in when the shader is used
  double x0 = 0, y0 = 0;              // Linear: start; Radial: focal point
  double dx = 0, dy = 0;              // Linear: end − start; Radial: center − focal
  double radius = 0;                  // Radial
};

// Premultiplied RGBA pixels sampled bilinearly, edges padded.
struct ImageShader {
  const std::uint8_t* pixels = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  agg::trans_affine device_to_image;
};

using Shader = std::variant<SolidShader, GradientShader, ImageShader>;

// A rectangle of pixels, inclusive; empty until something is added.
struct PixelBox {
  std::int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool empty() const { return x1 < x0 || y1 < y0; }
  void add(std::int64_t ax0, std::int64_t ay0, std::int64_t ax1, std::int64_t ay1) {
    if (ax1 < ax0 || ay1 < ay0) return;
    if (empty()) {
      *this = {ax0, ay0, ax1, ay1};
      return;
    }
    x0 = std::min(x0, ax0);
    y0 = std::min(y0, ay0);
    x1 = std::max(x1, ax1);
    y1 = std::max(y1, ay1);
  }
  void add(const PixelBox& b) { add(b.x0, b.y0, b.x1, b.y1); }
};

// Where painting goes: the canvas, the clip of the moment and, when the canvas is a
// group's layer, the box of what was painted into it so far (so that compositing and
// clearing the layer cost what was painted, not the canvas).
struct Surface {
  Canvas& canvas;
  const CoverageMask* clip = nullptr;
  PixelBox* painted = nullptr;
};

// Fills `device_path` (already in pixels). `paint_to_device` maps the shader's space
// to pixels for gradients; image shaders carry their own mapping.
void fill_path(Surface surface, agg::path_storage& device_path, text::FillRule rule, const Shader& shader,
               const agg::trans_affine& paint_to_device, bool anti_alias);

struct StrokeStyle {
  float width = 1;
  text::LineJoin join = text::LineJoin::Miter;
  text::LineCap cap = text::LineCap::Butt;
  std::vector<float> dash;  // even count, drawn from phase 0; empty = solid
};

// The largest number of dashes a stroke is cut into; a pattern that would give more
// (a tiny period along a long path) is drawn solid, as is one whose period is below a
// pixel, where dashes cannot be seen apart anyway.
inline constexpr double kMaxDashes = 1 << 18;

// Strokes `path` (in user space) under `transform`, miter limit 4.
void stroke_path(Surface surface, const RasterPath& path, const agg::trans_affine& transform,
                 const StrokeStyle& style, const Shader& shader);

// Multiplies every coverage of `mask` by the path's anti-aliased coverage.
void intersect_mask(CoverageMask& mask, agg::path_storage& device_path, text::FillRule rule);

// Draws the premultiplied `source` with its top-left at (x, y) onto `target`, scaled
// by `opacity`, through `mask` when given (the mask is in the target's pixels), within
// `region` of the target when given. Returns the box of target pixels it covered.
PixelBox draw_buffer(Canvas& target, const std::uint8_t* source, std::uint32_t width, std::uint32_t height,
                     std::int64_t x, std::int64_t y, float opacity, const CoverageMask* mask,
                     const PixelBox* region = nullptr);

// The flattening tolerance in pixels.
inline constexpr double kFlatteningTolerance = 0.1;

}  // namespace tavro::pdf::raster::detail

#endif  // TAVRO_PDF_RASTER_DETAIL_SURFACE_H_
