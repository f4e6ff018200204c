/*
 * Checks the rules that tie axes and plot families together, and the choice of a linear scale.
 * Axes are validated first as a set of ids that cross each other, then as part of a whole plot
 * area whose family decides how many are needed. Since validation stops at the first fault, the
 * plot area test repairs one fault at a time to reach the next check.
 */
#include "chart/plot_area.h"

#include <gtest/gtest.h>

#include "chart_fixtures.h"

namespace tavro::chart {
namespace plot_area_test {

// Sets only the two ids, which is all that the crossing checks depend on here.
ChartAxis axis(int64_t id, int64_t cross) {
  ChartAxis a;
  a.id = id;
  a.cross_axis_id = cross;
  return a;
}

// Crossing must be mutual: axis 1 names 2, but 2 names 3, so the third row fails although every id
// exists. Ids must be unique, and an axis may not cross itself. Negative ids are printed as they
// stand.
TEST(ValidateAxisIds, Table) {
  const struct {
    std::vector<ChartAxis> axes;
    const char* want;
  } cases[] = {
      {{axis(1, 2), axis(2, 1)}, "ok"},
      {{axis(1, 2), axis(2, 1), axis(1, 2)}, "error: ChartML contains duplicate c:axId 1"},
      {{axis(1, 2), axis(2, 3), axis(3, 2)},
       "error: ChartML c:crossAx has invalid value: axis 1 references 2, which references 3"},
      {{axis(-5, -5)}, "error: ChartML c:crossAx has invalid value: axis -5 crosses itself"},
      {{axis(1, 9)}, "error: ChartML c:crossAx has invalid value: axis 1 references missing axis 9"},
  };
  for (const auto& c : cases) EXPECT_EQ(testing::outcome(validate_axis_ids(c.axes)), c.want);
}

TEST(ValidateTypedPlotArea, Table) {
  // Parses a real bar family with axis ids 10 and 20; the axes set further down must use the same
  // ids to pass.
  auto bar = read_plot_family(R"(<c:barChart><c:barDir val="col"/><c:grouping val="clustered"/>)" + testing::series() +
                                  R"(<c:axId val="10"/><c:axId val="20"/></c:barChart>)",
                              chart_default_namespace_scope(), PlotFamilyKind::Bar);
  ASSERT_TRUE(bar);
  PlotArea area;
  // A new area holds no typed families and so counts as opaque.
  EXPECT_EQ(testing::outcome(validate_typed_plot_area(area)),
            "error: ChartML c:plotArea has invalid value: opaque plot area has no typed validation view");
  area.families = std::vector<PlotFamily>{bar->family, bar->family};
  EXPECT_EQ(testing::outcome(validate_typed_plot_area(area)),
            "error: ChartML c:plotArea has invalid value: typed plot area requires exactly one plot family");
  area.families = std::vector<PlotFamily>{bar->family};
  // The four axes cross correctly in pairs, so only their number is wrong.
  area.axes = {axis(10, 20), axis(20, 10), axis(30, 40), axis(40, 30)};
  EXPECT_EQ(testing::outcome(validate_typed_plot_area(area)),
            "error: ChartML c:plotArea has invalid value: axis-owned plot requires exactly 2 axes, found 4");
  area.axes = {axis(10, 20), axis(20, 10)};
  EXPECT_EQ(testing::outcome(validate_typed_plot_area(area)), "ok");
  // A lone pie axis crossing a missing partner reports the missing axis first.
  PlotFamily pie = bar->family;
  pie.kind = PlotFamilyKind::Pie;
  // A pie takes no axes, so the ids left over from the bar must go.
  pie.axis_ids.clear();
  area.families = std::vector<PlotFamily>{pie};
  area.axes = {axis(1, 2)};
  EXPECT_EQ(testing::outcome(validate_typed_plot_area(area)),
            "error: ChartML c:crossAx has invalid value: axis 1 references missing axis 2");
}

TEST(LinearAxisScale, Table) {
  AxisScaling s;
  s.min = 5;
  s.max = 5;
  // The explicit 5 and 5 win over the 1 and 9 passed in, and equal bounds are refused.
  EXPECT_EQ(testing::outcome(linear_axis_scale(s, 1, 9)),
            "error: ChartML c:scaling has invalid value: minimum 5 is not less than maximum 5");
  s.min = 0;
  s.max = 10;
  s.orientation = ST_Orientation::MaxMin;
  auto scale = linear_axis_scale(s, 1, 9);
  ASSERT_TRUE(scale);
  EXPECT_EQ(*scale, (LinearAxisScale{0, 10, ST_Orientation::MaxMin}));
  // The bounds are still valid, so the log base alone causes this error.
  s.log_base = 10;
  EXPECT_EQ(testing::outcome(linear_axis_scale(s, 1, 9)),
            "error: ChartML c:scaling/c:logBase has invalid value: native chart rendering currently supports linear axes");
}

}  // namespace plot_area_test
}  // namespace tavro::chart
