/*
 * Reads single plot elements, from bar to radar, and checks the options, defaults, axis references
 * and leftover XML of each family. A helper derives the family kind from the element name, runs
 * the reader and prints only the options that belong to that kind. The second test skips the XML:
 * it alters a parsed family in memory and runs the value checks on it, so the same limits are
 * tested for families that were changed after reading.
 */
#include "chart/plot_family.h"

#include <gtest/gtest.h>

#include "chart_fixtures.h"

namespace tavro::chart {
namespace plot_family_test {

using testing::axis_ids;
using testing::series;
using testing::xy_series;

// Returns the series count, the options of the family and any kept XML as "position:text", or else
// the error. A plain pie with one series gives "1 series angle=0".
std::string read(std::string_view raw) {
  const std::string text(raw);
  const size_t open = text.find(':') + 1;
  // Takes the name between the first colon and the next space, slash or angle bracket, so both
  // "<c:barChart/>" and "<c:barChart>" give barChart. The fixture's root therefore needs a prefix.
  const std::string local = text.substr(open, text.find_first_of(" />", open) - open);
  auto kind = plot_family_kind_from_local_name(local);
  // No row expects this text, so a misspelt element name fails the test instead of passing as a
  // reader error.
  if (!kind) return "bad fixture";
  auto r = read_plot_family(raw, chart_default_namespace_scope(), *kind);
  if (!r) return "error: " + r.error().to_string();
  const PlotFamily& f = r->family;
  std::string out = std::to_string(f.series.size()) + " series";
  // Area, scatter and radar fall to the default and print no options, so their rows show only
  // series and kept XML.
  switch (f.kind) {
    case PlotFamilyKind::Bar:
      out += " gap=" + std::to_string(f.gap_width) + " overlap=" + std::to_string(f.overlap);
      break;
    case PlotFamilyKind::Line: out += std::string(" marker=") + (f.marker ? "1" : "0") + " smooth=" + (f.smooth ? "1" : "0"); break;
    case PlotFamilyKind::Pie: out += " angle=" + std::to_string(f.first_slice_angle); break;
    case PlotFamilyKind::Doughnut:
      out += " angle=" + std::to_string(f.first_slice_angle) + " hole=" + std::to_string(f.doughnut_hole_size);
      break;
    default: break;
  }
  // The two lists run in parallel. The position is not the plain child index: c:varyColors as the
  // third child of an area chart is reported at 1.
  for (size_t i = 0; i < r->xml.retained.extra_xml.size(); ++i)
    out += " " + std::to_string(r->xml.retained.extra_xml_positions[i]) + ":" + r->xml.retained.extra_xml[i];
  return out;
}

// A valid start for a bar chart, left open so that rows can add options, series and axis ids
// before closing it.
const std::string kBarHead = R"(<c:barChart><c:barDir val="col"/><c:grouping val="clustered"/>)";

// An option that is left out takes its default, such as a gap of 150 or a hole of 50, but gapWidth
// without val is an error. A marker without val means true, while no marker at all means false. A
// third axId is refused as a duplicate before its bad value is looked at. A scatter chart that
// lacks both its axes and its style reports the axes. Numbers may carry a plus sign, yet "-0" is
// refused for the slice angle.
TEST(ReadPlotFamily, Table) {
  const struct {
    std::string raw;
    const char* want;
  } cases[] = {
      {"<c:barChart/>", "error: ChartML requires c:barDir"},
      {"<c:lineChart/>", "error: ChartML requires c:grouping"},
      {"<c:pieChart/>", "error: ChartML requires c:ser"},
      {"<c:pieChart>" + series() + "</c:pieChart>", "1 series angle=0"},
      {"<c:doughnutChart>" + series() + "</c:doughnutChart>", "1 series angle=0 hole=50"},
      {kBarHead + series() + axis_ids() + "</c:barChart>", "1 series gap=150 overlap=0"},
      {R"(<c:lineChart><c:grouping val="standard"/>)" + series() + axis_ids() + "</c:lineChart>",
       "1 series marker=0 smooth=0"},
      {R"(<c:lineChart><c:grouping val="standard"/><c:marker/>)" + series() + axis_ids() + "</c:lineChart>",
       "1 series marker=1 smooth=0"},
      {kBarHead + series() + R"(<c:axId val="1"/></c:barChart>)",
       "error: ChartML c:barChart/c:axId has invalid value: expected 2, found 1"},
      {kBarHead + series() + axis_ids() + R"(<c:axId val="x"/></c:barChart>)", "error: ChartML contains duplicate c:axId"},
      {kBarHead + series() + R"(<c:axId val="7"/><c:axId val="7"/></c:barChart>)",
       "error: ChartML contains duplicate c:axId 7"},
      {"<c:pieChart>" + series() + R"(<c:axId val="1"/></c:pieChart>)",
       "error: ChartML c:axId has invalid value: axis-free plot contains axis reference"},
      {R"(<c:barChart><c:barDir val="col"/>)" + series() + axis_ids() + "</c:barChart>", "error: ChartML requires c:grouping"},
      {"<c:areaChart>" + series() + axis_ids() + "</c:areaChart>", "error: ChartML requires c:grouping"},
      {"<c:scatterChart>" + xy_series() + axis_ids() + "</c:scatterChart>", "error: ChartML requires c:scatterStyle"},
      {"<c:scatterChart>" + xy_series() + "</c:scatterChart>",
       "error: ChartML c:scatterChart/c:axId has invalid value: expected 2, found 0"},
      {R"(<c:barChart><c:barDir val="Col"/></c:barChart>)", "error: ChartML barDir has invalid @val: Col"},
      {R"(<c:lineChart><c:grouping val="clustered"/></c:lineChart>)", "error: ChartML grouping has invalid @val: clustered"},
      {kBarHead + R"(<c:gapWidth val="500"/><c:overlap val="-100"/>)" + series() + axis_ids() + "</c:barChart>",
       "1 series gap=500 overlap=-100"},
      {kBarHead + R"(<c:gapWidth val="501"/></c:barChart>)", "error: ChartML gapWidth has invalid @val: 501"},
      {kBarHead + R"(<c:gapWidth/></c:barChart>)", "error: ChartML gapWidth has invalid @val: <missing>"},
      {kBarHead + R"(<c:overlap val="+100"/>)" + series() + axis_ids() + "</c:barChart>", "1 series gap=150 overlap=100"},
      {kBarHead + R"(<c:overlap val="101"/></c:barChart>)", "error: ChartML overlap has invalid @val: 101"},
      {kBarHead + R"(<c:overlap val="-128"/></c:barChart>)", "error: ChartML overlap has invalid @val: -128"},
      {R"(<c:doughnutChart><c:holeSize val="9"/></c:doughnutChart>)", "error: ChartML holeSize has invalid @val: 9"},
      {R"(<c:doughnutChart><c:holeSize val="+10"/>)" + series() + "</c:doughnutChart>", "1 series angle=0 hole=10"},
      {R"(<c:pieChart><c:firstSliceAng val="360"/>)" + series() + "</c:pieChart>", "1 series angle=360"},
      {R"(<c:pieChart><c:firstSliceAng val="361"/></c:pieChart>)", "error: ChartML firstSliceAng has invalid @val: 361"},
      {R"(<c:pieChart><c:firstSliceAng val="-0"/></c:pieChart>)", "error: ChartML firstSliceAng has invalid @val: -0"},
      // Options of other families are kept untouched, invalid values included.
      {R"(<c:pieChart><c:holeSize val="999"/>)" + series() + "</c:pieChart>",
       R"(1 series angle=0 0:<c:holeSize val="999"/>)"},
      {R"(<c:barChart><x:barDir xmlns:x="urn:x" val="col"/><c:grouping val="clustered"/></c:barChart>)",
       "error: ChartML requires c:barDir"},
      {R"(<c:areaChart><c:grouping val="standard"/>)" + series() + "<c:varyColors/>" + axis_ids() + "</c:areaChart>",
       "1 series 1:<c:varyColors/>"},
      {kBarHead + series() + series(1) + axis_ids() + "<c:extra/></c:barChart>", "2 series gap=150 overlap=0 9:<c:extra/>"},
      {kBarHead + series() + "<!--c-->" + series(1) + axis_ids() + "</c:barChart>", "2 series gap=150 overlap=0 3:<!--c-->"},
      {"<c:radarChart>" + series(), "error: missing required element: closing c:radarChart"},
      // Plot value checks.
      {"<c:lineChart><c:grouping val=\"standard\"/>" + xy_series() + axis_ids() + "</c:lineChart>",
       "error: ChartML c:ser has invalid value: x/y wrappers are only valid in scatter plots"},
      {R"(<c:scatterChart><c:scatterStyle val="marker"/>)" + series() + axis_ids() + "</c:scatterChart>",
       "error: ChartML c:xVal has invalid value: scatter series requires numeric x values"},
      {kBarHead + series(0, "<c:bubbleSize/>") + axis_ids() + "</c:barChart>",
       "error: ChartML c:bubbleSize has invalid value: bubble size is only valid in an opaque bubble plot"},
  };
  // The raw XML is added to the message because many rows share the same expected text.
  for (const auto& c : cases) EXPECT_EQ(read(c.raw), c.want) << c.raw;
}

// Works on the struct, so the messages name the element and its value and not a val attribute as
// the reader's do.
TEST(ValidateChartPlotValues, OptionRanges) {
  auto bar = read_plot_family(kBarHead + series() + axis_ids() + "</c:barChart>", chart_default_namespace_scope(),
                              PlotFamilyKind::Bar);
  ASSERT_TRUE(bar);
  PlotFamily f = bar->family;
  // Both options are out of range, which fixes the order: the gap is reported before the overlap.
  f.gap_width = 501;
  f.overlap = -101;
  EXPECT_EQ(testing::outcome(validate_chart_plot_values(f)), "error: ChartML c:gapWidth has invalid value: 501");
  // 500 is the largest gap allowed, so the check now reaches the overlap of -101, one below its
  // lower limit.
  f.gap_width = 500;
  EXPECT_EQ(testing::outcome(validate_chart_plot_values(f)), "error: ChartML c:overlap has invalid value: -101");
  f.overlap = 0;
  // 4294967296 is one more than an unsigned 32-bit id can hold. The -1 before it passes, so
  // negative ids are allowed as well.
  f.axis_ids = {-1, 4294967296};
  EXPECT_EQ(testing::outcome(validate_chart_plot_values(f)), "error: ChartML c:axId has invalid value: 4294967296");
  f.axis_ids = {-1, 4294967295};
  EXPECT_EQ(testing::outcome(validate_chart_plot_values(f)), "ok");
  // Changing the kind switches the checks to the doughnut options.
  f.kind = PlotFamilyKind::Doughnut;
  f.first_slice_angle = 400;
  // A hole of 5 is invalid too, but the angle of 400 is reported first.
  f.doughnut_hole_size = 5;
  EXPECT_EQ(testing::outcome(validate_chart_plot_values(f)), "error: ChartML c:firstSliceAng has invalid value: 400");
  f.first_slice_angle = 0;
  // 91 is just over the limit; together with the 9 and 10 in the table above, this pins the range
  // to 10 to 90.
  f.doughnut_hole_size = 91;
  EXPECT_EQ(testing::outcome(validate_chart_plot_values(f)), "error: ChartML c:holeSize has invalid value: 91");
  f.doughnut_hole_size = 90;
  // With the angle and hole valid, the missing series is the fault that remains to be reported.
  f.series.clear();
  EXPECT_EQ(testing::outcome(validate_chart_plot_values(f)), "error: ChartML requires c:ser");
}

}  // namespace plot_family_test
}  // namespace tavro::chart
