/*
 * Checks the steps between a parsed plot area and drawing: the plot rectangle inside the chart,
 * the choice of a drawable plot with its axes, and the value range of each axis. The range comes
 * from the cached series data and is widened to round limits, so 0..37 becomes 0..40. Most inputs
 * are built directly as structs; one is parsed from a chart part to show that the view accepts
 * what the reader produces.
 */
#include "chart/render_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart_fixtures.h"
#include "core/number_format.h"

namespace tavro::chart {
namespace render_view_test {

using testing::outcome;

// Leaving x empty keeps the categories unset; otherwise x becomes a numeric reference, which
// scatter plots read as their x values.
ChartSeries series_of(std::vector<double> v, std::vector<double> x = {}) {
  ChartSeries s = testing::numeric_series(std::move(v));
  if (!x.empty()) s.categories = ChartDataSource{testing::numeric_reference(std::move(x)), {}, {}};
  return s;
}

ChartAxis axis_of(AxisKind kind, int64_t id, ST_Orientation orientation = ST_Orientation::MinMax) {
  ChartAxis a;
  a.kind = kind;
  a.id = id;
  a.scaling.orientation = orientation;
  return a;
}

// The fixed margins take 48 from the width and 40 from the height, with the origin at 36,12: 400 x
// 300 leaves 352 x 260. The remainder must be positive, so 48.5 x 40.5 still passes with 0.5 x
// 0.5, while a width of 48 is refused.
TEST(ChartPlotRectangle, MarginsAndBounds) {
  struct Case {
    double w, h;
    std::string expected;
  } cases[] = {
      {400, 300, "36,12 352x260"},
      {48.5, 40.5, "36,12 0.5x0.5"},
      {48, 100, "error: ChartML chart geometry bounds has invalid value: chart is too small for the fixed plot margins"},
      {100, 40, "error: ChartML chart geometry bounds has invalid value: chart is too small for the fixed plot margins"},
      {0, 10, "error: ChartML chart geometry bounds has invalid value: x=0, y=0, width=0, height=10"},
      {NAN, 10, "error: ChartML chart geometry bounds has invalid value: x=0, y=0, width=NaN, height=10"},
      {INFINITY, 10, "error: ChartML chart geometry bounds has invalid value: x=0, y=0, width=inf, height=10"},
  };
  for (const Case& c : cases) {
    auto r = chart_plot_rectangle(c.w, c.h);
    EXPECT_EQ(r ? format_double_shortest(r->x) + "," + format_double_shortest(r->y) + " " +
                      format_double_shortest(r->width) + "x" + format_double_shortest(r->height)
                : outcome(r),
              c.expected);
  }
}

TEST(ReadChartRenderView, OpaqueAndEmptyAreasAreRefused) {
  // A default plot area has no family list at all, which counts as opaque. The next case has a
  // list with nothing in it and gets a different error.
  PlotArea opaque;
  EXPECT_EQ(outcome(read_chart_render_view(opaque)),
            "error: ChartML c:plotArea has invalid value: unsupported or combination plot area is opaque");
  PlotArea empty;
  empty.families.emplace();
  EXPECT_EQ(outcome(read_chart_render_view(empty)), "error: ChartML requires c:plot");
  auto read = read_chart_space_part(testing::chart_space(
      "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + testing::series() + testing::axis_ids() +
      "</c:barChart>" + testing::axis_pair()));
  ASSERT_TRUE(read) << read.error().to_string();
  auto view = read_chart_render_view(read->chart.plot_area);
  ASSERT_TRUE(view) << view.error().to_string();
  EXPECT_EQ(view->axes.size(), 2u);
  EXPECT_EQ(view->plot.kind, PlotFamilyKind::Bar);
}

TEST(ResolveChartAxisDomains, KindsAxesAndOrientation) {
  PlotFamily bar;
  bar.kind = PlotFamilyKind::Bar;
  bar.axis_ids = {1, 2};
  bar.series = {series_of({0, 37})};
  const std::vector<ChartAxis> axes = {axis_of(AxisKind::CatAx, 1, ST_Orientation::MaxMin),
                                       axis_of(AxisKind::ValAx, 2)};
  auto d = resolve_chart_axis_domains(bar, axes, BlanksMode::Gap);
  ASSERT_TRUE(d);
  // The value axis yields the rounded 0..40, and the MaxMin category axis sets only the final
  // flag.
  EXPECT_EQ(*d, (ChartAxisDomains{AxisRange{0, 40, false}, {}, {}, true}));
  // No value axis: the data's own domain is used later.
  auto no_value = resolve_chart_axis_domains(bar, {axes[0]}, BlanksMode::Gap);
  // With axis 2 left out there is no range to fix, yet the category reversal is still picked up
  // from axis 1.
  EXPECT_EQ(*no_value, (ChartAxisDomains{{}, {}, {}, true}));
  // A logarithmic value axis is refused.
  std::vector<ChartAxis> log_axes = axes;
  log_axes[1].scaling.log_base = 10;
  EXPECT_EQ(outcome(resolve_chart_axis_domains(bar, log_axes, BlanksMode::Gap)),
            "error: ChartML c:scaling/c:logBase has invalid value: native chart rendering currently supports linear "
            "axes");
  // Scatter: the first axis id scales x; swapping the ids swaps the domains.
  PlotFamily scatter;
  scatter.kind = PlotFamilyKind::Scatter;
  scatter.axis_ids = {1, 2};
  // The y values are 0 and 37, the x values 3 and 97.
  scatter.series = {series_of({0, 37}, {3, 97})};
  const std::vector<ChartAxis> values = {axis_of(AxisKind::ValAx, 1), axis_of(AxisKind::ValAx, 2)};
  auto s = resolve_chart_axis_domains(scatter, values, BlanksMode::Gap);
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, (ChartAxisDomains{{}, AxisRange{0, 100, false}, AxisRange{0, 40, false}, false}));
  scatter.axis_ids = {2, 1};
  // The result is stored by role, x then y, and both axes scale alike, so swapping the ids leaves
  // it unchanged.
  EXPECT_EQ(*resolve_chart_axis_domains(scatter, values, BlanksMode::Gap),
            (ChartAxisDomains{{}, AxisRange{0, 100, false}, AxisRange{0, 40, false}, false}));
  // Asked by axis id, the swap does show: axis 2 now carries x and reaches 97, while axis 1
  // carries y and reaches 37. These are the plain data limits, before rounding to 100 and 40.
  EXPECT_EQ(axis_value_domain(scatter, 2, BlanksMode::Gap)->maximum, 97);
  EXPECT_EQ(axis_value_domain(scatter, 1, BlanksMode::Gap)->maximum, 37);
  // Pie plots span no axis.
  PlotFamily pie;
  pie.kind = PlotFamilyKind::Pie;
  pie.series = {series_of({1})};
  // Asking for an axis of a pie is an error, whereas resolving a pie without axes succeeds with
  // default domains.
  EXPECT_EQ(outcome(axis_value_domain(pie, 1, BlanksMode::Gap)),
            "error: ChartML chart axis has invalid value: axis-free plot supplied an axis");
  EXPECT_EQ(*resolve_chart_axis_domains(pie, {}, BlanksMode::Gap), ChartAxisDomains{});
}

}  // namespace render_view_test
}  // namespace tavro::chart
