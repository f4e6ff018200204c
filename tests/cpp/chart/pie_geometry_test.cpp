#include "chart/pie_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "chart_fixtures.h"

namespace tavro::chart {
namespace pie_geometry_test {

using testing::outcome;
using Kind = OutlineCommand::Kind;

ChartSeries series_of(std::vector<double> v) { return testing::numeric_series(std::move(v)); }

size_t curves(const PieSlice& s) {
  size_t n = 0;
  for (const OutlineCommand& c : s.outline) n += c.kind == Kind::CurveTo;
  return n;
}

void expect_point(PlotPoint p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(PieSlices, QuarterQuarterHalfFromTheTop) {
  // Rectangle 400 by 300 at (36, 12): centre (236, 162), R 150, label radius 100.
  auto r = pie_slices({0, false, 50}, std::vector{series_of({1, 1, 2})}, {36, 12, 400, 300});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 3u);
  const PieSlice& first = (*r)[0];
  ASSERT_GE(first.outline.size(), 3u);
  EXPECT_EQ(first.outline[0].kind, Kind::MoveTo);
  expect_point(first.outline[0].to, 236, 162);
  expect_point(first.outline[1].to, 236, 12);                       // starts at the top
  expect_point(first.outline[first.outline.size() - 2].to, 386, 162);  // ends at three o'clock
  EXPECT_EQ(first.outline.back().kind, Kind::Close);
  const double d = 100 / std::numbers::sqrt2;
  expect_point(first.label_anchor, 236 + d, 162 - d);  // 45 degrees clockwise from the top
  expect_point(first.inner_point, 236, 162);
  expect_point(first.outer_point, 236 + 150 / std::numbers::sqrt2, 162 - 150 / std::numbers::sqrt2);
  EXPECT_EQ(curves((*r)[0]), 1u);
  EXPECT_EQ(curves((*r)[2]), 2u);  // a half turn is two curves
  EXPECT_EQ((*r)[2].point_index, 2u);
}

TEST(PieSlices, SliceTable) {
  struct Case {
    uint16_t first_angle;
    std::vector<double> values;
    std::vector<uint32_t> indices;  // of the drawn slices
    size_t first_curves;
    double start_x, start_y;  // first slice's point on the circle, centre (50, 50), R 50
  } cases[] = {
      {0, {5}, {0}, 4, 50, 0},                   // a full turn is four curves
      {90, {1, 1}, {0, 1}, 2, 100, 50},          // starts at the right
      {0, {3, 0, -2, 1}, {0, 3}, 3, 50, 0},      // 3/4 and 1/4; zero and negative drawn not
      {0, {0, -1}, {}, 0, 0, 0},                 // nothing to draw, no error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_angle);
    auto r = pie_slices({c.first_angle, false, 50}, std::vector{series_of(c.values)}, {0, 0, 100, 100});
    ASSERT_TRUE(r);
    std::vector<uint32_t> indices;
    for (const PieSlice& s : *r) indices.push_back(s.point_index);
    EXPECT_EQ(indices, c.indices);
    if (r->empty()) continue;
    EXPECT_EQ(curves((*r)[0]), c.first_curves);
    expect_point((*r)[0].outline[1].to, c.start_x, c.start_y);
  }
}

TEST(PieSlices, DoughnutRing) {
  // 200 by 100: R 50, hole 25, label radius 37.5.
  auto r = pie_slices({0, true, 50}, std::vector{series_of({1, 1})}, {0, 0, 200, 100});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 2u);
  const PieSlice& s = (*r)[0];
  expect_point(s.outline[0].to, 100, 0);  // outer start, at the top
  // Outer arc clockwise to the bottom (two curves), in to the hole, back anticlockwise.
  ASSERT_EQ(s.outline.size(), 7u);
  expect_point(s.outline[2].to, 100, 100);
  EXPECT_EQ(s.outline[3].kind, Kind::LineTo);
  expect_point(s.outline[3].to, 100, 75);
  expect_point(s.outline[5].to, 100, 25);
  EXPECT_EQ(s.outline[6].kind, Kind::Close);
  expect_point(s.label_anchor, 137.5, 50);
  expect_point(s.inner_point, 125, 50);
  expect_point(s.outer_point, 150, 50);
}

TEST(PieSlices, SeriesRestartAndErrors) {
  auto r = pie_slices({0, false, 50}, std::vector{series_of({1}), series_of({1})}, {0, 0, 10, 10});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0].outline, (*r)[1].outline);  // both from the same angle and radius
  EXPECT_EQ((*r)[1].series_position, 1u);
  EXPECT_EQ(outcome(pie_slices({}, {}, {0, 0, 1, 1})), "error: ChartML requires c:ser");
  EXPECT_EQ(outcome(pie_slices({}, std::vector{series_of({1, NAN})}, {0, 0, 1, 1})),
            "error: ChartML c:val/c:numCache has invalid value: NaN");
  const double big = std::numeric_limits<double>::max();
  EXPECT_EQ(outcome(pie_slices({}, std::vector{series_of({big, big})}, {0, 0, 1, 1})),
            "error: ChartML chart geometry aggregate has invalid value: pie value total is nonfinite");
}

TEST(AppendArcSegments, StaysOnTheCircle) {
  std::vector<OutlineCommand> outline;
  append_arc_segments(outline, {0, 0}, 10, 0, -3 * std::numbers::pi / 2);  // anticlockwise, three quarters
  ASSERT_EQ(outline.size(), 3u);
  expect_point(outline.back().to, 0, 10);
  for (const OutlineCommand& c : outline) EXPECT_NEAR(std::hypot(c.to.x, c.to.y), 10, 1e-9);
}

}  // namespace pie_geometry_test
}  // namespace tavro::chart
