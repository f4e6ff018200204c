// Tested by tests/cpp/pdf/raster/page_painter_test.cpp.
#include "pdf/raster/paint_shader.h"

#include <algorithm>
#include <cmath>

#include "core/overloaded.h"
#include "pdf/raster/detail/raster_path.h"

namespace tavro::pdf::raster {

namespace {

// Converts document paints into what the rasterizer samples: a premultiplied solid colour, or a
// gradient with a prepared colour table. Stops are cleaned, sorted and thinned first, because the
// table builder walks them once in rising order. The table pads beyond both end stops, so
// gradient_extend_mask supplies the separate limit for gradients that must stop at their ends.
// Callers need both results: the shader for the colour and the mask, when there is one, as the
// clip.
constexpr float kDegenerateAxis = 1.0f / 32768;
// Distance of the control points from the ends of a quarter circle, as a share of the radius, when
// the arc is drawn as one cubic curve.
constexpr double kCircleControl = 0.5522847498307936;

// Rounds down, so 0.5 becomes 127. The negated test sends NaN to 0 together with negative values.
std::uint8_t channel_byte(double v) {
  if (!(v > 0)) return 0;
  return static_cast<std::uint8_t>(std::min(std::floor(v * 255), 255.0));
}

// Adding 127 before the division rounds to the nearest integer: 200 at alpha 128 gives 25727 / 255
// = 100. At alpha 255 the channel is unchanged.
std::uint8_t premultiply(std::uint8_t c, std::uint8_t a) { return static_cast<std::uint8_t>((c * a + 127) / 255); }

float clamp01(double v) { return std::isnan(v) ? 0.0f : static_cast<float>(std::clamp(v, 0.0, 1.0)); }

detail::Rgba8 stop_bytes(float r, float g, float b, float a) {
  const auto alpha = static_cast<std::uint8_t>(std::lround(a * 255));
  auto c = [&](float v) { return static_cast<std::uint8_t>(std::lround(v * a * 255)); };
  return {c(r), c(g), c(b), alpha};
}

// The colour table over t in 0..1, interpolated between the stops in premultiplied
// space and padded beyond the first and the last.
void fill_lut(const std::vector<RasterStop>& stops, detail::GradientShader& shader) {
  // Stays valid from one entry to the next because t rises and the stops are sorted; it marks the
  // stop at or before t once t has passed the first. The list must not be empty.
  std::size_t k = 0;
  for (std::size_t i = 0; i < detail::kGradientLutSize; ++i) {
    const float t = static_cast<float>(i) / (detail::kGradientLutSize - 1);
    while (k + 1 < stops.size() && stops[k + 1].offset < t) ++k;
    const RasterStop& s0 = stops[k];
    const RasterStop& s1 = k + 1 < stops.size() ? stops[k + 1] : stops[k];
    float w = 0;
    // Before the first stop this yields its colour unchanged. After the last one both ends are the
    // same stop, so the weight stays 0 as well.
    if (t <= s0.offset) {
      w = 0;
    } else if (s1.offset > s0.offset) {
      // With stops at 0.2 and 0.6, t = 0.3 gives a weight of 0.25.
      w = std::min(1.0f, (t - s0.offset) / (s1.offset - s0.offset));
    }
    auto mix = [&](float a, float b) { return a + (b - a) * w; };
    const float a = mix(s0.a, s1.a);
    // Weighting by alpha keeps the colour of a transparent stop from bleeding in: halfway from
    // opaque red to transparent blue, red is 0.5, blue 0 and alpha 0.5.
    const float r = mix(s0.r * s0.a, s1.r * s1.a), g = mix(s0.g * s0.a, s1.g * s1.a), b = mix(s0.b * s0.a, s1.b * s1.a);
    const auto alpha = static_cast<std::uint8_t>(std::lround(a * 255));
    // Channel and alpha are rounded separately, so the cap keeps a channel from ending up above
    // its alpha.
    auto c = [&](float v) { return std::min(alpha, static_cast<std::uint8_t>(std::lround(v * 255))); };
    shader.lut[i] = {c(r), c(g), c(b), alpha};
  }
}

detail::Shader solid_stop(const RasterStop& s) { return detail::SolidShader{stop_bytes(s.r, s.g, s.b, s.a)}; }

}  // namespace

detail::Rgba8 color_bytes(const text::Color& color) {
  const std::uint8_t a = channel_byte(color.a);
  return {premultiply(channel_byte(color.r), a), premultiply(channel_byte(color.g), a),
          premultiply(channel_byte(color.b), a), a};
}

std::vector<RasterStop> convert_gradient_stops(const std::vector<text::GradientStop>& stops) {
  std::vector<RasterStop> out;
  out.reserve(stops.size());
  for (const text::GradientStop& stop : stops) {
    // Starts with the offset alone, so a colour with a NaN channel leaves the stop with its
    // default colour; the stop itself is kept.
    RasterStop s{clamp01(stop.offset)};
    const text::Color& c = stop.color;
    if (!std::isnan(c.r) && !std::isnan(c.g) && !std::isnan(c.b) && !std::isnan(c.a)) {
      s.r = clamp01(c.r);
      s.g = clamp01(c.g);
      s.b = clamp01(c.b);
      s.a = clamp01(c.a);
    }
    out.push_back(s);
  }
  // The sort must be stable, because the next step relies on stops with equal offsets keeping
  // their given order.
  std::stable_sort(out.begin(), out.end(), [](const RasterStop& a, const RasterStop& b) { return a.offset < b.offset; });
  std::vector<RasterStop> kept;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Keeps the last of several stops at one offset: 0, 0.5 red, 0.5 blue, 1 becomes 0, 0.5 blue,
    // 1. The offsets then rise strictly.
    if (i + 1 < out.size() && out[i + 1].offset == out[i].offset) continue;
    kept.push_back(out[i]);
  }
  return kept;
}

// An empty result tells the caller to paint nothing, as for a tile paint or a gradient without
// stops.
std::optional<detail::Shader> paint_to_shader(const text::Paint& paint) {
  return std::visit(
      Overloaded{
          [](const text::SolidPaint& p) -> std::optional<detail::Shader> {
            return detail::SolidShader{color_bytes(p.color)};
          },
          [](const text::LinearPaint& p) -> std::optional<detail::Shader> {
            const std::vector<RasterStop> stops = convert_gradient_stops(p.stops);
            if (stops.empty()) return std::nullopt;
            if (stops.size() == 1) return solid_stop(stops[0]);
            // Both ends are narrowed to float before subtracting, so the direction matches the
            // start point stored in the shader.
            const float dx = static_cast<float>(p.end.x) - static_cast<float>(p.start.x);
            const float dy = static_cast<float>(p.end.y) - static_cast<float>(p.start.y);
            const float length = std::sqrt(dx * dx + dy * dy);
            if (!std::isfinite(length)) return std::nullopt;
            // An axis this short has no usable direction, so the area takes the last stop's
            // colour.
            if (length <= kDegenerateAxis) return solid_stop(stops.back());
            detail::GradientShader shader;
            shader.kind = detail::GradientShader::Kind::Linear;
            shader.x0 = static_cast<float>(p.start.x);
            shader.y0 = static_cast<float>(p.start.y);
            shader.dx = dx;
            shader.dy = dy;
            fill_lut(stops, shader);
            return shader;
          },
          [](const text::RadialPaint& p) -> std::optional<detail::Shader> {
            const std::vector<RasterStop> stops = convert_gradient_stops(p.stops);
            // The negated comparison rejects a NaN radius as well as a negative one; 0 is let
            // through.
            if (!(p.radius >= 0) || !std::isfinite(p.radius) || stops.empty()) return std::nullopt;
            if (stops.size() == 1) return solid_stop(stops[0]);
            detail::GradientShader shader;
            shader.kind = detail::GradientShader::Kind::Radial;
            shader.x0 = static_cast<float>(p.center.x);
            shader.y0 = static_cast<float>(p.center.y);
            shader.radius = static_cast<float>(p.radius);
            if (p.focal) {
              // A focal point within 1/32768 of the centre gives the plain gradient
              // about the centre; one not finite is not painted.
              const float fx = static_cast<float>(p.focal->x), fy = static_cast<float>(p.focal->y);
              if (!std::isfinite(fx) || !std::isfinite(fy)) return std::nullopt;
              // The direction runs from the focal point to the centre, since the focal point
              // becomes the shader's origin.
              const float dx = static_cast<float>(p.center.x) - fx, dy = static_cast<float>(p.center.y) - fy;
              if (std::sqrt(dx * dx + dy * dy) > kDegenerateAxis) {
                shader.x0 = fx;
                shader.y0 = fy;
                shader.dx = dx;
                shader.dy = dy;
              }
            }
            fill_lut(stops, shader);
            return shader;
          },
          [](const text::TilePaint&) -> std::optional<detail::Shader> { return std::nullopt; },
      },
      paint);
}

// The returned mask already contains the given clip, so it replaces that clip. An empty result
// leaves the caller's clip as it was.
std::optional<CoverageMask> gradient_extend_mask(const text::Paint& paint, GradientExtend extend,
                                                 std::uint32_t width, std::uint32_t height,
                                                 const agg::trans_affine& transform, const CoverageMask* clip) {
  detail::RasterPathBuilder shape;
  if (const auto* linear = std::get_if<text::LinearPaint>(&paint)) {
    // A gradient that continues on both sides covers the whole plane, so there is nothing to cut.
    if (extend.before && extend.after) return std::nullopt;
    // The canvas corners are brought back into the paint's coordinates to find how far the band
    // must reach.
    agg::trans_affine inverse = transform;
    if (std::fabs(inverse.determinant()) < 1e-300) return std::nullopt;
    inverse.invert();
    const double sx = static_cast<float>(linear->start.x), sy = static_cast<float>(linear->start.y);
    const double dx = static_cast<float>(linear->end.x) - sx, dy = static_cast<float>(linear->end.y) - sy;
    const double d2 = dx * dx + dy * dy;
    if (!(d2 > 1.1920929e-7) || !std::isfinite(d2)) return std::nullopt;
    const double nx = -dy / std::sqrt(d2), ny = dx / std::sqrt(d2);
    double t_min = INFINITY, t_max = -INFINITY, s_min = INFINITY, s_max = -INFINITY;
    const double corners[4][2] = {{0, 0}, {double(width), 0}, {double(width), double(height)}, {0, double(height)}};
    for (const auto& corner : corners) {
      double cx = corner[0], cy = corner[1];
      inverse.transform(&cx, &cy);
      // t is the position along the axis, 0 at the start and 1 at the end; s is the distance
      // across it. For an axis from (10, 0) to (30, 0), the point (50, 5) has t = 40 × 20 / 400 =
      // 2 and s = 5.
      const double t = ((cx - sx) * dx + (cy - sy) * dy) / d2, s = (cx - sx) * nx + (cy - sy) * ny;
      t_min = std::min(t_min, t);
      t_max = std::max(t_max, t);
      s_min = std::min(s_min, s);
      s_max = std::max(s_max, s);
    }
    // An extended side goes one unit past the farthest corner, so its edge falls off the canvas; a
    // side that is not extended is cut exactly at the axis end.
    const double t0 = extend.before ? t_min - 1 : 0, t1 = extend.after ? t_max + 1 : 1;
    const double s0 = s_min - 1, s1 = s_max + 1;
    auto at = [&](double t, double s, bool first) {
      const auto x = static_cast<float>(sx + t * dx + s * nx), y = static_cast<float>(sy + t * dy + s * ny);
      if (first) {
        shape.move_to(x, y);
      } else {
        shape.line_to(x, y);
      }
    };
    // The corners are given in order around the band, so the outline does not cross itself.
    at(t0, s0, true);
    at(t1, s0, false);
    at(t1, s1, false);
    at(t0, s1, false);
    shape.close();
  } else if (const auto* radial = std::get_if<text::RadialPaint>(&paint)) {
    // For a radial gradient just the outer side matters: the mask is the full disc, and
    // extend.before is not consulted.
    if (extend.after) return std::nullopt;
    const double cx = radial->center.x, cy = radial->center.y, r = radial->radius, k = r * kCircleControl;
    auto f = [](double v) { return static_cast<float>(v); };
    shape.move_to(f(cx + r), f(cy));
    shape.cubic_to(f(cx + r), f(cy + k), f(cx + k), f(cy + r), f(cx), f(cy + r));
    shape.cubic_to(f(cx - k), f(cy + r), f(cx - r), f(cy + k), f(cx - r), f(cy));
    shape.cubic_to(f(cx - r), f(cy - k), f(cx - k), f(cy - r), f(cx), f(cy - r));
    shape.cubic_to(f(cx + k), f(cy - r), f(cx + r), f(cy - k), f(cx + r), f(cy));
    shape.close();
  } else {
    return std::nullopt;
  }
  std::optional<detail::RasterPath> path = std::move(shape).build(text::FillRule::NonZero);
  if (!path || width == 0 || height == 0 || !detail::bounds_finite_under(*path, transform)) return std::nullopt;
  std::optional<CoverageMask> mask;
  if (clip != nullptr) {
    // A copy, so the caller's clip stays intact while the shape is cut out of it.
    mask = *clip;
  } else {
    mask = make_mask(width, height);
    if (!mask) return std::nullopt;
    std::fill(mask->coverage.begin(), mask->coverage.end(), 255);
  }
  agg::path_storage device;
  detail::flatten_path(*path, transform, detail::kFlatteningTolerance, device);
  detail::intersect_mask(*mask, device, text::FillRule::NonZero);
  return mask;
}

}  // namespace tavro::pdf::raster
