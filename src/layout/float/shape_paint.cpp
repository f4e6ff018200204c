// Tested by tests/cpp/layout/float/shape_paint_test.cpp.
#include "layout/float/shape_paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

namespace tavro::layout {
namespace {

// Line widths arrive in EMU, so a width of 25400 is divided down to a 2 pt stroke.
constexpr double kEmuPerPoint = 12700.0;
constexpr double kDefaultLineWidth = 0.75;  // 9525 EMU, what an a:ln without w draws
constexpr double kPositionScale = 100000.0;  // stop positions and insets, 1000ths of a percent

// Empty both when no colour was given and when it does not resolve, so callers need one test for
// either case. Channels and alpha are scaled from 0..255 to 0..1: a red of 51 becomes 0.2.
std::optional<text::Color> colour_of(const std::optional<drawing::ColourChoice>& choice,
                                     const drawing::ColourMap& map, const drawing::ThemePalette& palette) {
  if (!choice) return std::nullopt;
  auto resolved = drawing::resolve_colour(*choice, map, palette);
  if (!resolved) return std::nullopt;
  return text::Color{resolved->red / 255.0, resolved->green / 255.0, resolved->blue / 255.0, resolved->alpha / 255.0};
}

// An inset that is not given counts as 0, the box's own edge, and one outside 0 to 100 percent is
// held to that range.
double fraction(std::optional<int32_t> v) { return std::clamp(v.value_or(0) / kPositionScale, 0.0, 1.0); }

}  // namespace

std::optional<ShapeGradient> shape_gradient(const drawing::Fill& fill, const drawing::ColourMap& map,
                                            const drawing::ThemePalette& palette) {
  const auto* g = std::get_if<drawing::GradientFill>(&fill);
  if (g == nullptr || g->stops.empty()) return std::nullopt;
  ShapeGradient out;
  for (const drawing::GradientFillStop& stop : g->stops) {
    const std::optional<text::Color> c = colour_of(stop.colour, map, palette);
    // One bad stop gives up the whole gradient; leaving it out would silently blend its neighbours
    // across the gap.
    if (!c) return std::nullopt;
    out.stops.push_back({std::clamp(stop.pos / kPositionScale, 0.0, 1.0), *c});
  }
  // Stops may be written in any order; the painters want them ascending, and equal
  // positions keep their written order (a hard edge).
  std::stable_sort(out.stops.begin(), out.stops.end(),
                   [](const text::GradientStop& a, const text::GradientStop& b) { return a.offset < b.offset; });
  // Without shading the defaults of ShapeGradient stand: linear at angle 0, from left to right.
  if (g->shading) {
    if (const auto* lin = std::get_if<drawing::LinearShading>(&*g->shading)) {
      // The angle is written in 60000ths of a degree: 5400000 is 90 degrees, or pi / 2, which
      // points down the page because y grows downwards.
      out.angle = lin->ang / 60000.0 * std::numbers::pi / 180.0;
    } else {
      // Every path kind grows from its focus rectangle; circles are what both painters
      // draw, so rectangle and shape paths are drawn as circles about the same focus.
      const auto& path = std::get<drawing::PathShading>(*g->shading);
      out.radial = true;
      if (path.fill_to_rect) {
        const double l = fraction(path.fill_to_rect->l), t = fraction(path.fill_to_rect->t);
        const double r = fraction(path.fill_to_rect->r), b = fraction(path.fill_to_rect->b);
        // The focus is the middle of the rectangle the insets leave. With l = 0.2 and r = 0.4 it
        // spans 0.2 to 0.6, and 0.2 + 0.4 / 2 gives 0.4. The sum equals (1 + l - r) / 2, so even
        // insets that overlap keep the focus inside the box.
        out.focus_x = std::clamp(l + (1 - l - r) / 2, 0.0, 1.0);
        out.focus_y = std::clamp(t + (1 - t - b) / 2, 0.0, 1.0);
      }
    }
  }
  return out;
}

text::Paint place_shape_gradient(const ShapeGradient& gradient, const text::Rect& box) {
  if (gradient.radial) {
    text::RadialPaint paint;
    paint.center = {box.x + gradient.focus_x * box.width, box.y + gradient.focus_y * box.height};
    // The farther side is taken on each axis, so the circle reaches the farthest corner. A focus
    // of (0.25, 0.5) in a box of 80 by 90 gives 60 and 45, hence a radius of 75.
    const double dx = std::max(gradient.focus_x, 1 - gradient.focus_x) * std::abs(box.width);
    const double dy = std::max(gradient.focus_y, 1 - gradient.focus_y) * std::abs(box.height);
    paint.radius = std::hypot(dx, dy);
    paint.stops = gradient.stops;
    return paint;
  }
  const double ux = std::cos(gradient.angle), uy = std::sin(gradient.angle);
  // Half the box's extent along the gradient's direction. At angle 0 this is half the width, so
  // the ends lie on the left and right edges; at 45 degrees in a square the ends fall on two
  // opposite corners.
  const double half = (std::abs(box.width * ux) + std::abs(box.height * uy)) / 2;
  const text::Point centre{box.x + box.width / 2, box.y + box.height / 2};
  text::LinearPaint paint;
  paint.start = {centre.x - half * ux, centre.y - half * uy};
  paint.end = {centre.x + half * ux, centre.y + half * uy};
  paint.stops = gradient.stops;
  return paint;
}

std::optional<std::vector<double>> shape_dash_lengths(const drawing::LineDash& dash, double width) {
  std::vector<double> units;
  if (const auto* preset = std::get_if<drawing::PresetDash>(&dash)) {
    using P = drawing::PresetLineDash;
    switch (preset->preset) {
      case P::Solid: return std::nullopt;
      case P::Dot: units = {1, 3}; break;
      case P::SysDot: units = {1, 1}; break;
      case P::Dash: units = {4, 3}; break;
      case P::SysDash: units = {3, 1}; break;
      case P::LgDash: units = {8, 3}; break;
      case P::DashDot: units = {4, 3, 1, 3}; break;
      case P::SysDashDot: units = {3, 1, 1, 1}; break;
      case P::LgDashDot: units = {8, 3, 1, 3}; break;
      case P::LgDashDotDot: units = {8, 3, 1, 3, 1, 3}; break;
      case P::SysDashDotDot: units = {3, 1, 1, 1, 1, 1}; break;
    }
  } else {
    for (const drawing::DashStop& stop : std::get<drawing::CustomDash>(dash).stops) {
      // Negative lengths count as 0. A dash length of 300000 becomes 3, that is three line widths,
      // the same unit as the presets above.
      units.push_back(std::max(stop.dash_length, 0) / kPositionScale);
      units.push_back(std::max(stop.space_length, 0) / kPositionScale);
    }
    // A custom dash without stops is drawn solid.
    if (units.empty()) return std::nullopt;
  }
  // Both kinds are still multiples of the width here: a preset Dash on a 2 pt line turns from 4, 3
  // into 8, 6 points.
  for (double& v : units) v *= width;
  return units;
}

std::optional<text::Stroke> shape_outline(const drawing::LineProperties& line, const drawing::ColourMap& map,
                                          const drawing::ThemePalette& palette) {
  if (!line.fill) return std::nullopt;
  std::optional<text::Color> colour;
  if (const auto* solid = std::get_if<drawing::SolidFill>(&*line.fill)) {
    colour = colour_of(solid->colour, map, palette);
  } else if (const auto* g = std::get_if<drawing::GradientFill>(&*line.fill); g != nullptr && !g->stops.empty()) {
    // Only the first written stop is resolved, so an unresolved colour in a later stop does not
    // drop the outline as it would drop a gradient fill.
    colour = colour_of(g->stops.front().colour, map, palette);
  }
  // Fill kinds other than solid and gradient also end here, as they never set a colour.
  if (!colour) return std::nullopt;
  text::Stroke stroke;
  stroke.paint = text::SolidPaint{*colour};
  stroke.width = line.width ? *line.width / kEmuPerPoint : kDefaultLineWidth;
  if (line.cap) {
    switch (*line.cap) {
      case drawing::LineCap::Rnd: stroke.cap = text::LineCap::Round; break;
      case drawing::LineCap::Sq: stroke.cap = text::LineCap::Square; break;
      case drawing::LineCap::Flat: stroke.cap = text::LineCap::Butt; break;
    }
  }
  // A join that is neither round nor bevel leaves the stroke's default join in place, as does a
  // missing one.
  if (line.join) {
    if (std::holds_alternative<drawing::RoundJoin>(*line.join)) stroke.join = text::LineJoin::Round;
    if (std::holds_alternative<drawing::BevelJoin>(*line.join)) stroke.join = text::LineJoin::Bevel;
  }
  // The dashes scale with the stroke's width, so this has to follow the width's assignment; a line
  // without a width of its own gets dashes scaled by the default.
  if (line.dash) stroke.dash = shape_dash_lengths(*line.dash, stroke.width);
  return stroke;
}

}  // namespace tavro::layout
