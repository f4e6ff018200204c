/*
 * Checks how chart values become drawing coordinates. Values pass through a relative position in
 * their domain (0 at the low end, 1 at the high end) and are then scaled onto a plot rectangle;
 * line, scatter, bar and radar layouts are tested on small inputs whose results can be worked out
 * by hand. Results carry either a value or an error, so the tests compare error text through
 * outcome and dereference a result where success is expected. Y grows downwards, so larger values
 * give smaller y unless the axis is reversed.
 */
#include "chart/plot_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chart_fixtures.h"
#include "core/number_format.h"

namespace tavro::chart {
namespace plot_geometry_test {

using testing::outcome;

ChartSeries series_of(std::vector<double> v) { return testing::numeric_series(std::move(v)); }

// Position is (v - low) / (high - low), or 1 minus that when reversed. With y 12 and height 200
// the bottom edge is 212, so 25 in 0..100 gives 212 - 200 * 0.25 = 162, and reversed 212 - 200 *
// 0.75 = 62.
TEST(PositionInDomain, MappingTable) {
  struct Case {
    bool reversed;
    // The last row uses ends near the largest double: their difference is finite, but adding them
    // would overflow, so the mapping must work from differences.
    double v, low, high;
    double position, y;  // y on a rectangle at y 12, height 200
  } cases[] = {
      {false, 25, 0, 100, 0.25, 162},
      {true, 25, 0, 100, 0.75, 62},
      {false, 150, 0, 100, 1.5, -88},  // outside the domain: not clamped
      {false, 1.6e308, 1e308, 1.7e308, 6.0 / 7, 12 + 200 - 200 * (6.0 / 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_NEAR(*position_in_domain(c.reversed, c.v, {c.low, c.high}), c.position, 1e-12);
    EXPECT_NEAR(*chart_y_coordinate(c.reversed, c.v, {c.low, c.high}, 12, 200), c.y, 1e-9);
  }
  // X runs left to right and needs no flip from the far edge: 36 + 400 * 0.25 = 136.
  EXPECT_DOUBLE_EQ(*chart_x_coordinate(false, 25, {0, 100}, 36, 400), 136);
}

TEST(PositionInDomain, Errors) {
  const double inf = std::numeric_limits<double>::infinity();
  const double big = std::numeric_limits<double>::max();
  // Equal ends leave a span of zero, which would mean a division by zero.
  EXPECT_EQ(outcome(position_in_domain(false, 1, {5, 5})),
            "error: ChartML chart geometry domain has invalid value: cannot map finite domain 5 to 5");
  // A NaN value is reported with the same domain message, even though 0 to 1 is itself a usable
  // domain.
  EXPECT_EQ(outcome(position_in_domain(false, NAN, {0, 1})),
            "error: ChartML chart geometry domain has invalid value: cannot map finite domain 0 to 1");
  // Descending ends are refused; a reversed direction is asked for with the flag instead.
  EXPECT_EQ(outcome(position_in_domain(false, 0, {1, 0})),
            "error: ChartML chart geometry domain has invalid value: cannot map finite domain 1 to 0");
  // The position here is a valid 1, so it is the infinite height that spoils the coordinate.
  EXPECT_EQ(outcome(chart_y_coordinate(false, 1, {0, 1}, 0, inf)),
            "error: ChartML chart geometry coordinate has invalid value: y coordinate is nonfinite");
  // Both inputs are finite, but left edge plus width overflows to infinity, so the finished
  // coordinate has to be checked as well as its inputs.
  EXPECT_EQ(outcome(chart_x_coordinate(false, 1, {0, 1}, big, big)),
            "error: ChartML chart geometry coordinate has invalid value: x coordinate is nonfinite");
}

TEST(CategoryPointCoordinates, BandsAndReversal) {
  // Four categories across 400 give bands of 100, with each point at the middle of its band: index
  // 0 at 36 + 50 = 86 and index 3 at 36 + 350 = 386.
  const PlotRect rect{36, 12, 400, 200};
  const std::vector<SeriesPoint> points = {{0, 0}, {3, 100}};
  auto forward = category_point_coordinates(points, 4, false, rect, {0, 100}, false);
  ASSERT_TRUE(forward);
  EXPECT_EQ(*forward, (std::vector<PlotPoint>{{86, 212}, {386, 12}}));
  // Reversal mirrors the bands but keeps the order of the points, so index 0 still comes first,
  // now at x 386.
  auto reversed = category_point_coordinates(points, 4, true, rect, {0, 100}, false);
  EXPECT_EQ(*reversed, (std::vector<PlotPoint>{{386, 212}, {86, 12}}));
  EXPECT_EQ(outcome(category_point_coordinates(points, 4, false, rect, {1, 1}, false)),
            "error: ChartML chart geometry domain has invalid value: cannot map finite domain 1 to 1");
}

TEST(ScatterPointCoordinates, BothAxes) {
  // 5 is the middle of 0..10, so it lands at 50 on the forward axis and on the reversed one alike.
  auto p = scatter_point_coordinates(std::vector<ScatterPoint>{{0, 5, 5}}, false, {0, 10}, true, {0, 10},
                                     {0, 0, 100, 100});
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (std::vector<PlotPoint>{{50, 50}}));
}

// Renders rectangles as "series/point x,y widthxheight; " in the order returned, so an expected
// string also fixes that order: the points of one series, then those of the next. Shortest number
// formatting exposes the exact double, hence endings such as 133.33333333333331.
std::string bars(const BarOptions& o, const std::vector<ChartSeries>& s, const ChartAxisDomains& d = {}) {
  auto r = bar_rectangles(o, s, {0, 0, 300, 200}, d);
  if (!r) return outcome(r);
  std::string out;
  for (const BarRectangle& b : *r)
    out += std::to_string(b.series_position) + "/" + std::to_string(b.point_index) + " " +
           format_double_shortest(b.x) + "," + format_double_shortest(b.y) + " " + format_double_shortest(b.width) +
           "x" + format_double_shortest(b.height) + "; ";
  return out;
}

TEST(BarRectangles, LayoutTable) {
  const std::vector<ChartSeries> two = {series_of({1, 2, 4}), series_of({2, 1, 4})};
  const ChartAxisDomains axis{AxisRange{0, 4, false}, {}, {}, false};
  struct Case {
    // Direction, grouping, gap width and overlap, the last two in percent. The group is band / (1
    // + gap / 100), so 100 / 2.5 = 40. For two clustered bars the thickness is 40 / (2 - overlap /
    // 100): 20 at overlap 0 and 40 at overlap 100.
    BarOptions options;
    ChartAxisDomains domains;
    std::string expected;
  } cases[] = {
      // band 100, group 40, thickness 20, 30 before the group.
      {{ST_BarDir::Col, ST_BarGrouping::Clustered, 150, 0}, axis,
       "0/0 30,150 20x50; 0/1 130,100 20x100; 0/2 230,0 20x200; "
       "1/0 50,100 20x100; 1/1 150,150 20x50; 1/2 250,0 20x200; "},
      // Full overlap: thickness 40, both series at 30.
      {{ST_BarDir::Col, ST_BarGrouping::Clustered, 150, 100}, axis,
       "0/0 30,150 40x50; 0/1 130,100 40x100; 0/2 230,0 40x200; "
       "1/0 30,100 40x100; 1/1 130,150 40x50; 1/2 230,0 40x200; "},
      // Stacked: one slot whatever the series count, the domain from the data (0..8).
      {{ST_BarDir::Col, ST_BarGrouping::Stacked, 150, 50}, {},
       "0/0 30,175 40x25; 0/1 130,150 40x50; 0/2 230,100 40x100; "
       "1/0 30,125 40x50; 1/1 130,125 40x25; 1/2 230,0 40x100; "},
      // Horizontal bars: category 0 at the top; band 200/3.
      {{ST_BarDir::Bar, ST_BarGrouping::Stacked, 0, 0}, ChartAxisDomains{AxisRange{0, 8, false}, {}, {}, true},
       "0/0 0,133.33333333333331 37.5x66.66666666666667; 0/1 0,66.66666666666666 75x66.66666666666667; "
       "0/2 0,0 150x66.66666666666667; 1/0 37.5,133.33333333333331 75x66.66666666666667; "
       "1/1 75,66.66666666666666 37.5x66.66666666666667; 1/2 150,0 150x66.66666666666667; "},
  };
  // In the stacked column case the third category sums to 4 + 4 = 8, so one unit is 200 / 8 = 25
  // high. The second series' first bar spans 1 to 3 and therefore has height 50 and y 200 - 75 =
  // 125.
  for (const Case& c : cases) EXPECT_EQ(bars(c.options, two, c.domains), c.expected);
  // Category 0 at the top without reversal.
  auto top = bar_rectangles({ST_BarDir::Bar, ST_BarGrouping::Stacked, 0, 0}, std::vector{series_of({1, 1})},
                            {0, 0, 100, 100}, {});
  ASSERT_TRUE(top);
  // Unreversed horizontal bars start at the top, here in two bands of 50. The horizontal case in
  // the table sets the category reversal flag, which puts category 0 in the lowest band at y
  // 133.33.
  EXPECT_EQ((*top)[0].y, 0);
  EXPECT_EQ((*top)[1].y, 50);
}

TEST(BarRectangles, NegativeValuesAndErrors) {
  auto r = bar_rectangles({}, std::vector{series_of({-2, 2})}, {0, 0, 200, 100}, {});
  ASSERT_TRUE(r);
  const BarRectangle& neg = (*r)[0];
  // The data gives a domain of -2..2, so zero lies at y 50 and -2 at y 100. The rectangle is
  // stored from its upper edge with a positive height, whatever the sign of the value.
  EXPECT_DOUBLE_EQ(neg.y, 50);
  EXPECT_DOUBLE_EQ(neg.height, 50);
  EXPECT_GT(neg.top_anchor.y, neg.base_anchor.y);  // the top of a negative bar is below its base
  EXPECT_EQ(outcome(bar_rectangles({}, {}, {0, 0, 1, 1}, {})), "error: ChartML requires c:ser");
  EXPECT_EQ(outcome(bar_rectangles({}, std::vector{series_of({1, INFINITY})}, {0, 0, 1, 1}, {})),
            "error: ChartML c:val/c:numCache has invalid value: inf");
}

TEST(RadarPoints, ClockwiseFromTop) {
  // Domain 0..4 from the values; radius 50 about (50, 50).
  auto r = radar_points(std::vector{series_of({4, 4, 4, 0})}, {0, 0, 100, 100}, {});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 1u);
  const auto& ring = (*r)[0];
  ASSERT_EQ(ring.size(), 4u);
  // Four points are a quarter turn apart. The full value 4 reaches the radius of 50, while the 0
  // at index 3 falls on the centre.
  const double expected[4][2] = {{50, 0}, {100, 50}, {50, 100}, {50, 50}};
  for (size_t i = 0; i < 4; ++i) {
    // A tolerance is needed because sines and cosines of quarter turns are not exact in floating
    // point.
    EXPECT_NEAR(ring[i].x, expected[i][0], 1e-9) << i;
    EXPECT_NEAR(ring[i].y, expected[i][1], 1e-9) << i;
  }
  // A value above a fixed axis maximum is left out.
  auto fixed = radar_points(std::vector{series_of({1, 9})}, {0, 0, 100, 100},
                            ChartAxisDomains{AxisRange{0, 5, false}, {}, {}, false});
  ASSERT_TRUE(fixed);
  EXPECT_EQ((*fixed)[0].size(), 1u);
  // The index tells which point survived: 1 at index 0 stays, and 9 at index 1 is dropped rather
  // than clamped to 5.
  EXPECT_EQ((*fixed)[0][0].index, 0u);
}

TEST(BarRectangles, ThousandsOfPointsStayFinite) {
  std::vector<double> values;
  // Every seventh value is -1e300 and the others rise to about 5e299, so the domain is huge but
  // its span still fits in a double.
  for (int i = 0; i < 5000; ++i) values.push_back(i % 7 == 0 ? -1e300 : i * 1e296);
  auto r = bar_rectangles({}, std::vector{series_of(values), series_of(values)}, {0, 0, 400, 300}, {});
  ASSERT_TRUE(r);
  // Two series of 5000 points give one rectangle per point and series.
  ASSERT_EQ(r->size(), 10000u);
  for (const BarRectangle& b : *r)
    ASSERT_TRUE(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height));
}

}  // namespace plot_geometry_test
}  // namespace tavro::chart
