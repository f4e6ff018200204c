// Shape paints from DrawingML: gradient fills made ready for a box and placed on it,
// outlines with their widths, caps and dash lists.
#include "layout/float/shape_paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

namespace shape_paint_test {

using namespace tavro;
using namespace tavro::layout;

// The channels are bytes from 0 to 255; the resolved paints compared below hold them as fractions,
// so 128 becomes 128 / 255.0.
drawing::ColourChoice srgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  drawing::ColourChoice c;
  c.value = drawing::SrgbColour{{r, g, b}};
  return c;
}

drawing::ColourChoice scheme(std::string name) {
  drawing::ColourChoice c;
  c.value = drawing::SchemeColour{std::move(name)};
  return c;
}

drawing::GradientFillStop stop(std::int32_t pos, drawing::ColourChoice colour) {
  drawing::GradientFillStop s;
  s.pos = pos;
  s.colour = std::move(colour);
  return s;
}

// accent1 resolves to {0, 128, 0} here, while accent6 has no entry, which the tests below use to
// get a colour that does not resolve.
const drawing::ThemePalette kPalette = {{"dk1", {0, 0, 0}}, {"lt1", {255, 255, 255}}, {"accent1", {0, 128, 0}}};

TEST(ShapeGradient, StopsResolveSortAndKeepTheirShading) {
  drawing::GradientFill g;
  // The stops are listed as 100000, 0, 50000, so the expected order 0, 0.5, 1 depends on sorting
  // by position, with each colour staying with its stop.
  g.stops = {stop(100000, srgb(0, 0, 255)), stop(0, srgb(255, 0, 0)), stop(50000, scheme("accent1"))};
  drawing::LinearShading lin;
  lin.ang = 5400000;  // 90 degrees: downwards
  g.shading = lin;
  const std::optional<ShapeGradient> out = shape_gradient(g, drawing::kDefaultColourMap, kPalette);
  ASSERT_TRUE(out.has_value());
  EXPECT_FALSE(out->radial);
  EXPECT_DOUBLE_EQ(out->angle, std::numbers::pi / 2);
  ASSERT_EQ(out->stops.size(), 3u);
  EXPECT_EQ(out->stops[0], (text::GradientStop{0, {1, 0, 0, 1}}));
  EXPECT_EQ(out->stops[1], (text::GradientStop{0.5, {0, 128 / 255.0, 0, 1}}));
  EXPECT_EQ(out->stops[2], (text::GradientStop{1, {0, 0, 1, 1}}));

  drawing::PathShading path;
  path.path = drawing::PathShadeType::Circle;
  // Each side is an inset from its own edge, in thousandths of a percent. Left 0 and right 100000
  // shrink the rectangle to the line x = 0; top 25000 and bottom 75000 meet at 0.25, because 1 -
  // 0.75 = 0.25.
  drawing::RelativeRect focus;
  focus.l = 0;
  focus.r = 100000;  // the left edge
  focus.t = 25000;
  focus.b = 75000;   // a quarter down
  path.fill_to_rect = focus;
  g.shading = path;
  const std::optional<ShapeGradient> radial = shape_gradient(g, drawing::kDefaultColourMap, kPalette);
  ASSERT_TRUE(radial.has_value());
  EXPECT_TRUE(radial->radial);
  EXPECT_DOUBLE_EQ(radial->focus_x, 0);
  EXPECT_DOUBLE_EQ(radial->focus_y, 0.25);
}

TEST(ShapeGradient, WhatGivesNoGradient) {
  drawing::GradientFill empty;
  drawing::GradientFill unresolved;
  // A single unresolved stop drops the whole gradient, even though the other one resolves.
  unresolved.stops = {stop(0, srgb(1, 2, 3)), stop(100000, scheme("accent6"))};  // not in the palette
  drawing::SolidFill solid;
  solid.colour = srgb(1, 2, 3);
  const drawing::Fill cases[] = {empty, unresolved, solid, drawing::NoFill{}};
  for (const drawing::Fill& f : cases) {
    // The index tells the kind of fill in a failure; empty and unresolved are both gradient fills
    // and so print the same number.
    EXPECT_FALSE(shape_gradient(f, drawing::kDefaultColourMap, kPalette).has_value()) << f.index();
  }
}

TEST(PlaceShapeGradient, LinearEndsTouchTheBoxAndRadialReachesTheFarthestCorner) {
  // The centre of this box is (110, 70), and each expected line below runs through it.
  const text::Rect box{10, 20, 200, 100};
  ShapeGradient g;
  g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
  struct Case {
    double degrees;
    text::Point start, end;
  };
  const Case cases[] = {
      {0, {10, 70}, {210, 70}},     // left to right across the width
      {90, {110, 20}, {110, 120}},  // top to bottom across the height
      {180, {210, 70}, {10, 70}},
  };
  for (const Case& c : cases) {
    // Angles turn clockwise on the page because y grows downwards: 90 degrees runs from y 20 to y
    // 120.
    g.angle = c.degrees * std::numbers::pi / 180;
    // std::get throws when the variant holds another kind of paint, so a wrong kind fails the test
    // here.
    const auto paint = std::get<text::LinearPaint>(place_shape_gradient(g, box));
    // The sine and cosine of a rounded multiple of pi / 2 are not exactly 0, hence the tolerance.
    EXPECT_NEAR(paint.start.x, c.start.x, 1e-9) << c.degrees;
    EXPECT_NEAR(paint.start.y, c.start.y, 1e-9) << c.degrees;
    EXPECT_NEAR(paint.end.x, c.end.x, 1e-9) << c.degrees;
    EXPECT_NEAR(paint.end.y, c.end.y, 1e-9) << c.degrees;
    EXPECT_EQ(paint.stops, g.stops);
  }
  // At 45 degrees the line spans the box's projection on the diagonal direction.
  g.angle = std::numbers::pi / 4;
  // The projection is 200 * cos 45 + 100 * sin 45 = 300 / sqrt(2), about 212.1.
  const auto diagonal = std::get<text::LinearPaint>(place_shape_gradient(g, box));
  EXPECT_NEAR(std::hypot(diagonal.end.x - diagonal.start.x, diagonal.end.y - diagonal.start.y),
              300 / std::sqrt(2.0), 1e-9);

  // The same gradient keeps its stops and its angle, but now the focus places it: x is 10 + 0.25 *
  // 200 = 60 and y is 20 + 0.5 * 100 = 70.
  g.radial = true;
  g.focus_x = 0.25;
  g.focus_y = 0.5;
  const auto radial = std::get<text::RadialPaint>(place_shape_gradient(g, box));
  EXPECT_DOUBLE_EQ(radial.center.x, 60);
  EXPECT_DOUBLE_EQ(radial.center.y, 70);
  // The farthest corners from (60, 70) are the two on the right at x 210, 150 across and 50 up or
  // down.
  EXPECT_DOUBLE_EQ(radial.radius, std::hypot(150.0, 50.0));
  EXPECT_FALSE(radial.focal.has_value());
}

TEST(ShapeDashLengths, PresetsScaleWithTheWidthAndCustomStopsArePercentages) {
  using P = drawing::PresetLineDash;
  struct Case {
    P preset;
    // Lengths alternate dash and gap as multiples of the line width: Dash is 4 and 3 widths,
    // giving {8, 6}. A solid line is nullopt, not an empty list.
    std::optional<std::vector<double>> lengths;  // at width 2
  };
  const Case cases[] = {
      {P::Solid, std::nullopt},
      {P::Dot, std::vector<double>{2, 6}},
      {P::SysDot, std::vector<double>{2, 2}},
      {P::Dash, std::vector<double>{8, 6}},
      {P::SysDash, std::vector<double>{6, 2}},
      {P::LgDash, std::vector<double>{16, 6}},
      {P::DashDot, std::vector<double>{8, 6, 2, 6}},
      {P::SysDashDot, std::vector<double>{6, 2, 2, 2}},
      {P::LgDashDot, std::vector<double>{16, 6, 2, 6}},
      {P::LgDashDotDot, std::vector<double>{16, 6, 2, 6, 2, 6}},
      {P::SysDashDotDot, std::vector<double>{6, 2, 2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    drawing::PresetDash d;
    d.preset = c.preset;
    EXPECT_EQ(shape_dash_lengths(d, 2), c.lengths) << drawing::preset_line_dash_token(c.preset);
  }
  drawing::CustomDash custom;
  drawing::DashStop a, b;
  // Custom lengths are thousandths of a percent of the line width: at width 2, 100000 gives 2,
  // 50000 gives 1 and 300000 gives 6.
  a.dash_length = 100000;
  a.space_length = 50000;
  b.dash_length = 300000;
  b.space_length = 100000;
  custom.stops = {a, b};
  EXPECT_EQ(shape_dash_lengths(custom, 2), (std::vector<double>{2, 1, 6, 2}));
  // A custom dash without stops has nothing to repeat and comes out like a solid line.
  EXPECT_EQ(shape_dash_lengths(drawing::CustomDash{}, 2), std::nullopt);
}

TEST(ShapeOutline, WidthCapJoinDashAndColour) {
  // This one object is changed step by step, so later checks also see what earlier steps set.
  drawing::LineProperties line;
  EXPECT_FALSE(shape_outline(line, drawing::kDefaultColourMap, kPalette).has_value()) << "no line fill";
  line.fill = drawing::NoFill{};
  EXPECT_FALSE(shape_outline(line, drawing::kDefaultColourMap, kPalette).has_value()) << "no-fill line";
  drawing::SolidFill unresolved;
  unresolved.colour = scheme("accent6");
  line.fill = unresolved;
  EXPECT_FALSE(shape_outline(line, drawing::kDefaultColourMap, kPalette).has_value()) << "unresolved colour";

  drawing::SolidFill red;
  red.colour = srgb(255, 0, 0);
  line.fill = red;
  const std::optional<text::Stroke> plain = shape_outline(line, drawing::kDefaultColourMap, kPalette);
  ASSERT_TRUE(plain.has_value());
  // No width has been set yet; the outline then gets 0.75 points, which is 9525 EMU.
  EXPECT_DOUBLE_EQ(plain->width, 0.75);
  EXPECT_EQ(plain->paint, text::Paint(text::SolidPaint{{1, 0, 0, 1}}));
  EXPECT_EQ(plain->cap, text::LineCap::Butt);
  EXPECT_EQ(plain->join, text::LineJoin::Miter);
  EXPECT_FALSE(plain->dash.has_value());

  // Line widths are in EMU, 12700 to the point, so 25400 / 12700 = 2.
  line.width = 25400;  // 2 pt
  line.cap = drawing::LineCap::Rnd;
  line.join = drawing::RoundJoin{};
  drawing::PresetDash dash;
  dash.preset = drawing::PresetLineDash::Dash;
  line.dash = dash;
  const std::optional<text::Stroke> styled = shape_outline(line, drawing::kDefaultColourMap, kPalette);
  ASSERT_TRUE(styled.has_value());
  EXPECT_DOUBLE_EQ(styled->width, 2);
  EXPECT_EQ(styled->cap, text::LineCap::Round);
  EXPECT_EQ(styled->join, text::LineJoin::Round);
  // The preset scales with the outline's own width: 4 * 2 and 3 * 2.
  EXPECT_EQ(styled->dash, (std::vector<double>{8, 6}));

  drawing::GradientFill g;
  g.stops = {stop(0, scheme("accent1")), stop(100000, srgb(0, 0, 0))};
  // A gradient line fill still gives a stroke, but one painted in a single solid colour.
  line.fill = g;
  const std::optional<text::Stroke> graded = shape_outline(line, drawing::kDefaultColourMap, kPalette);
  ASSERT_TRUE(graded.has_value());
  EXPECT_EQ(graded->paint, text::Paint(text::SolidPaint{{0, 128 / 255.0, 0, 1}})) << "the first stop's colour";
}

}  // namespace shape_paint_test
