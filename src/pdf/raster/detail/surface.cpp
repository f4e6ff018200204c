// Tested by tests/cpp/pdf/raster/page_painter_test.cpp.
//
// Scan conversion is AGG's anti-aliased rasteriser with clipping in double precision
// (so that coordinates far off the canvas neither overflow its fixed-point cells nor
// cost work), its scanlines, optionally through a gray alpha mask, and its
// premultiplied RGBA pixel format. Dashes and stroke outlines are AGG's generators,
// applied in user space before the transform so that a skewed stroke keeps its shape.
#include "pdf/raster/detail/surface.h"

#include <agg_alpha_mask_u8.h>
#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_gamma_functions.h>
#include <agg_pixfmt_gray.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>

#include <algorithm>
#include <cmath>

#include "core/overloaded.h"

namespace tavro::pdf::raster::detail {

namespace {

using Rasterizer = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>;
using PixelFormat = agg::pixfmt_rgba32_pre;
using RendererBase = agg::renderer_base<PixelFormat>;
using Color = agg::rgba8;

constexpr double kMaxStrokePixels = 1e9;

agg::rgba8 to_agg(Rgba8 c) { return agg::rgba8(c.r, c.g, c.b, c.a); }

// Span generators in the shape AGG's render_scanlines_aa expects.
class GradientSpan {
 public:
  GradientSpan(const GradientShader& shader, const agg::trans_affine& device_to_paint)
      : s_(shader), m_(device_to_paint) {}
  void prepare() {}
  void generate(Color* span, int x, int y, unsigned len) {
    double px = x + 0.5, py = y + 0.5;
    m_.transform(&px, &py);
    const double step_x = m_.sx, step_y = m_.shy;  // one pixel to the right, in paint space
    const double axis = s_.dx * s_.dx + s_.dy * s_.dy;
    for (unsigned i = 0; i < len; ++i, px += step_x, py += step_y) {
      std::optional<double> t;
      if (s_.kind == GradientShader::Kind::Linear) {
        t = ((px - s_.x0) * s_.dx + (py - s_.y0) * s_.dy) / axis;
      } else {
        t = radial_t(px - s_.x0, py - s_.y0);
      }
      if (!t || !std::isfinite(*t)) {
        span[i] = Color(0, 0, 0, 0);
        continue;
      }
      const double clamped = std::clamp(*t, 0.0, 1.0);
      span[i] = to_agg(s_.lut[static_cast<std::size_t>(clamped * (kGradientLutSize - 1) + 0.5)]);
    }
  }

 private:
  // The largest t ≥ 0 whose circle (centre focal + t·(center − focal), radius t·r)
  // passes through q (relative to the focal point); nothing outside every circle.
  std::optional<double> radial_t(double qx, double qy) const {
    const double a = s_.dx * s_.dx + s_.dy * s_.dy - s_.radius * s_.radius;
    const double b = qx * s_.dx + qy * s_.dy;
    const double c = qx * qx + qy * qy;
    if (std::fabs(a) < 1e-12) {
      if (b <= 0) return std::nullopt;
      return c / (2 * b);
    }
    const double disc = b * b - a * c;
    if (disc < 0) return std::nullopt;
    const double root = std::sqrt(disc);
    const double t1 = (b + root) / a, t2 = (b - root) / a;
    const double t = std::max(t1, t2);
    if (t >= 0) return t;
    return std::nullopt;
  }

  const GradientShader& s_;
  agg::trans_affine m_;
};

class ImageSpan {
 public:
  explicit ImageSpan(const ImageShader& shader) : s_(shader) {}
  void prepare() {}
  void generate(Color* span, int x, int y, unsigned len) {
    double px = x + 0.5, py = y + 0.5;
    const agg::trans_affine& m = s_.device_to_image;
    m.transform(&px, &py);
    const double max_x = s_.width - 1, max_y = s_.height - 1;
    for (unsigned i = 0; i < len; ++i, px += m.sx, py += m.shy) {
      // Pixel centres sit at half-integers; padding clamps to the edge pixels.
      const double fx = std::clamp(px - 0.5, 0.0, max_x), fy = std::clamp(py - 0.5, 0.0, max_y);
      if (!std::isfinite(fx) || !std::isfinite(fy)) {
        span[i] = Color(0, 0, 0, 0);
        continue;
      }
      const auto x0 = static_cast<std::uint32_t>(fx), y0 = static_cast<std::uint32_t>(fy);
      const std::uint32_t x1 = std::min(x0 + 1, s_.width - 1), y1 = std::min(y0 + 1, s_.height - 1);
      const double wx = fx - x0, wy = fy - y0;
      const std::uint8_t* p00 = pixel(x0, y0);
      const std::uint8_t* p10 = pixel(x1, y0);
      const std::uint8_t* p01 = pixel(x0, y1);
      const std::uint8_t* p11 = pixel(x1, y1);
      std::uint8_t out[4];
      for (int k = 0; k < 4; ++k) {
        const double top = p00[k] + (p10[k] - p00[k]) * wx;
        const double bottom = p01[k] + (p11[k] - p01[k]) * wx;
        out[k] = static_cast<std::uint8_t>(std::clamp(top + (bottom - top) * wy + 0.5, 0.0, 255.0));
      }
      span[i] = Color(std::min(out[0], out[3]), std::min(out[1], out[3]), std::min(out[2], out[3]), out[3]);
    }
  }

 private:
  const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const {
    return s_.pixels + (std::size_t{y} * s_.width + x) * 4;
  }
  const ImageShader& s_;
};

agg::filling_rule_e agg_rule(text::FillRule rule) {
  return rule == text::FillRule::EvenOdd ? agg::fill_even_odd : agg::fill_non_zero;
}

template <class Scanline>
void render(Rasterizer& ras, Scanline& sl, RendererBase& base, const Shader& shader,
            const agg::trans_affine& paint_to_device) {
  std::visit(Overloaded{
                 [&](const SolidShader& s) { agg::render_scanlines_aa_solid(ras, sl, base, to_agg(s.color)); },
                 [&](const GradientShader& g) {
                   agg::trans_affine inverse = paint_to_device;
                   inverse.invert();
                   GradientSpan span(g, inverse);
                   agg::span_allocator<Color> alloc;
                   agg::render_scanlines_aa(ras, sl, base, alloc, span);
                 },
                 [&](const ImageShader& i) {
                   ImageSpan span(i);
                   agg::span_allocator<Color> alloc;
                   agg::render_scanlines_aa(ras, sl, base, alloc, span);
                 },
             },
             shader);
}

void render_with_clip(Surface surface, Rasterizer& ras, const Shader& shader,
                      const agg::trans_affine& paint_to_device) {
  Canvas& canvas = surface.canvas;
  if (surface.painted != nullptr && ras.min_x() <= ras.max_x() && ras.min_y() <= ras.max_y()) {
    surface.painted->add(std::max(ras.min_x(), 0), std::max(ras.min_y(), 0),
                         std::min<std::int64_t>(ras.max_x(), std::int64_t{canvas.width} - 1),
                         std::min<std::int64_t>(ras.max_y(), std::int64_t{canvas.height} - 1));
  }
  agg::rendering_buffer buffer(canvas.pixels.data(), canvas.width, canvas.height,
                               static_cast<int>(canvas.width * 4));
  PixelFormat format(buffer);
  RendererBase base(format);
  if (surface.clip == nullptr) {
    agg::scanline_u8 sl;
    render(ras, sl, base, shader, paint_to_device);
    return;
  }
  const CoverageMask& clip = *surface.clip;
  agg::rendering_buffer mask_buffer(const_cast<std::uint8_t*>(clip.coverage.data()), clip.width, clip.height,
                                    static_cast<int>(clip.width));
  agg::alpha_mask_gray8 mask(mask_buffer);
  agg::scanline_u8_am<agg::alpha_mask_gray8> sl(mask);
  render(ras, sl, base, shader, paint_to_device);
}

void set_up(Rasterizer& ras, const Canvas& canvas, text::FillRule rule, bool anti_alias) {
  ras.clip_box(0, 0, canvas.width, canvas.height);
  ras.filling_rule(agg_rule(rule));
  if (!anti_alias) ras.gamma(agg::gamma_threshold(0.5));
}

agg::line_join_e agg_join(text::LineJoin join) {
  switch (join) {
    case text::LineJoin::Miter: return agg::miter_join;
    case text::LineJoin::Round: return agg::round_join;
    case text::LineJoin::Bevel: return agg::bevel_join;
  }
  return agg::miter_join;
}

agg::line_cap_e agg_cap(text::LineCap cap) {
  switch (cap) {
    case text::LineCap::Butt: return agg::butt_cap;
    case text::LineCap::Round: return agg::round_cap;
    case text::LineCap::Square: return agg::square_cap;
  }
  return agg::butt_cap;
}

// The length of a polyline path, closing segments included.
double polyline_length(agg::path_storage& path) {
  double total = 0, x0 = 0, y0 = 0, sx = 0, sy = 0, x = 0, y = 0;
  path.rewind(0);
  unsigned cmd;
  while (!agg::is_stop(cmd = path.vertex(&x, &y))) {
    if (agg::is_move_to(cmd)) {
      sx = x0 = x;
      sy = y0 = y;
    } else if (agg::is_vertex(cmd)) {
      total += std::hypot(x - x0, y - y0);
      x0 = x;
      y0 = y;
    } else if (agg::is_close(cmd)) {
      total += std::hypot(sx - x0, sy - y0);
      x0 = sx;
      y0 = sy;
    }
  }
  return total;
}

}  // namespace

void fill_path(Surface surface, agg::path_storage& device_path, text::FillRule rule, const Shader& shader,
               const agg::trans_affine& paint_to_device, bool anti_alias) {
  Rasterizer ras;
  set_up(ras, surface.canvas, rule, anti_alias);
  ras.add_path(device_path);
  render_with_clip(surface, ras, shader, paint_to_device);
}

void stroke_path(Surface surface, const RasterPath& path, const agg::trans_affine& transform,
                 const StrokeStyle& style, const Shader& shader) {
  if (!std::isfinite(style.width) || style.width < 0) return;
  const double scale = transform_scale(transform);
  if (!(scale > 0) || !std::isfinite(scale)) return;
  agg::path_storage user;
  flatten_path(path, agg::trans_affine(), kFlatteningTolerance / scale, user);

  bool dashed = !style.dash.empty();
  double period = 0;
  for (float d : style.dash) period += d;
  if (dashed && (period * scale < 1 || polyline_length(user) / period > kMaxDashes)) dashed = false;

  // A stroke a billion pixels wide covers the canvas as surely as a wider one, and its
  // outline stays far from overflowing once transformed.
  const double width = std::min<double>(style.width, kMaxStrokePixels / scale);

  Rasterizer ras;
  set_up(ras, surface.canvas, text::FillRule::NonZero, true);
  agg::trans_affine to_device = transform;
  auto outline = [&](auto& source) {
    agg::conv_stroke<std::remove_reference_t<decltype(source)>> stroke(source);
    stroke.width(width);
    stroke.line_join(agg_join(style.join));
    stroke.line_cap(agg_cap(style.cap));
    stroke.miter_limit(4);
    stroke.approximation_scale(scale);
    agg::conv_transform<decltype(stroke)> device(stroke, to_device);
    ras.add_path(device);
  };
  if (dashed) {
    agg::conv_dash<agg::path_storage> dash(user);
    for (std::size_t i = 0; i + 1 < style.dash.size(); i += 2) dash.add_dash(style.dash[i], style.dash[i + 1]);
    dash.dash_start(0);
    outline(dash);
  } else {
    outline(user);
  }
  render_with_clip(surface, ras, shader, transform);
}

void intersect_mask(CoverageMask& mask, agg::path_storage& device_path, text::FillRule rule) {
  Rasterizer ras;
  ras.clip_box(0, 0, mask.width, mask.height);
  ras.filling_rule(agg_rule(rule));
  ras.add_path(device_path);
  // Rows the shape does not reach are cleared; the rest are multiplied span by span.
  std::vector<std::uint8_t> row(mask.width);
  std::vector<bool> touched(mask.height, false);
  agg::scanline_u8 sl;
  if (ras.rewind_scanlines()) {
    sl.reset(ras.min_x(), ras.max_x());
    while (ras.sweep_scanline(sl)) {
      const int y = sl.y();
      if (y < 0 || static_cast<std::uint32_t>(y) >= mask.height) continue;
      std::fill(row.begin(), row.end(), 0);
      unsigned spans = sl.num_spans();
      for (auto span = sl.begin(); spans > 0; --spans, ++span) {
        for (int i = 0; i < span->len; ++i) {
          const int x = span->x + i;
          if (x >= 0 && static_cast<std::uint32_t>(x) < mask.width) row[static_cast<std::size_t>(x)] = span->covers[i];
        }
      }
      std::uint8_t* line = mask.coverage.data() + std::size_t{static_cast<std::uint32_t>(y)} * mask.width;
      for (std::uint32_t x = 0; x < mask.width; ++x) line[x] = static_cast<std::uint8_t>((line[x] * row[x] + 127) / 255);
      touched[static_cast<std::size_t>(y)] = true;
    }
  }
  for (std::uint32_t y = 0; y < mask.height; ++y) {
    if (!touched[y]) std::fill_n(mask.coverage.data() + std::size_t{y} * mask.width, mask.width, 0);
  }
}

PixelBox draw_buffer(Canvas& target, const std::uint8_t* source, std::uint32_t width, std::uint32_t height,
                     std::int64_t x, std::int64_t y, float opacity, const CoverageMask* mask, const PixelBox* region) {
  std::int64_t x_begin = std::max<std::int64_t>(x, 0), y_begin = std::max<std::int64_t>(y, 0);
  std::int64_t x_end = std::min<std::int64_t>(x + width, target.width);
  std::int64_t y_end = std::min<std::int64_t>(y + height, target.height);
  if (region != nullptr) {
    x_begin = std::max(x_begin, region->x0);
    y_begin = std::max(y_begin, region->y0);
    x_end = std::min(x_end, region->x1 + 1);
    y_end = std::min(y_end, region->y1 + 1);
  }
  PixelBox covered;
  covered.add(x_begin, y_begin, x_end - 1, y_end - 1);
  const unsigned scale = static_cast<unsigned>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255));
  for (std::int64_t ty = y_begin; ty < y_end; ++ty) {
    const std::uint8_t* src_row = source + static_cast<std::size_t>(ty - y) * width * 4;
    std::uint8_t* dst_row = target.pixels.data() + static_cast<std::size_t>(ty) * target.width * 4;
    for (std::int64_t tx = x_begin; tx < x_end; ++tx) {
      const std::uint8_t* s = src_row + static_cast<std::size_t>(tx - x) * 4;
      if (s[3] == 0) continue;
      unsigned k = scale;
      if (mask != nullptr) {
        k = (k * mask->coverage[static_cast<std::size_t>(ty) * mask->width + static_cast<std::size_t>(tx)] + 127) / 255;
      }
      if (k == 0) continue;
      std::uint8_t* d = dst_row + static_cast<std::size_t>(tx) * 4;
      const unsigned sa = (s[3] * k + 127) / 255;
      for (int c = 0; c < 4; ++c) {
        const unsigned sc = (s[c] * k + 127) / 255;
        d[c] = static_cast<std::uint8_t>(std::min(255u, sc + (d[c] * (255 - sa) + 127) / 255));
      }
    }
  }
  return covered;
}

}  // namespace tavro::pdf::raster::detail
