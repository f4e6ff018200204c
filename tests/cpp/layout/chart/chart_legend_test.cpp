/*
 * Checks the legend built for a plot: a column of colour squares with the series names beside
 * them. The plot comes from chart XML passed through the real readers, so the names are found as
 * they would be in a document. The squares and the texts go to two separate lists, where the same
 * index means the same entry.
 */
#include "layout/chart/chart_legend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/render_view.h"
#include "layout/chart/chart_drawing.h"
#include "layout/chart/chart_xml.h"
#include "text/font/builtin_fonts.h"

namespace tavro::layout {
namespace chart_legend_test {

using namespace chart_xml;

// Wraps the series in a line chart and keeps only its plot. If no view can be made, the failure is
// recorded and an empty plot is returned.
chart::PlotFamily plot_of(const std::vector<Series>& series) {
  const chart::ChartSpace space = read_space(chart_space(
      "<c:lineChart><c:grouping val=\"standard\"/>" + all_series(series) + kAxisIds + "</c:lineChart>" +
      axis("catAx", 1, 2, "b") + axis("valAx", 2, 1, "l")));
  auto view = chart::read_chart_render_view(space.chart.plot_area);
  EXPECT_TRUE(view);
  return view ? view->plot : chart::PlotFamily{};
}

TEST(ChartLegend, OneEntryPerSeriesInAColumn) {
  text::FontContext fonts{text::load_builtin_fonts()};
  // The second series has no name, so its entry falls back to its position counted from one:
  // Series 2.
  const chart::PlotFamily plot = plot_of({{{"1"}, "North"}, {{"2"}}, {{"3"}, "South"}});
  const chart::PlotRect rect{36, 12, 352, 260};
  std::vector<text::PageItem> swatches, texts;
  ASSERT_TRUE(build_chart_legend(true, plot, rect, &fonts, default_chart_series_colours(3), swatches, texts));
  ASSERT_EQ(swatches.size(), 3u);
  ASSERT_EQ(texts.size(), 3u);
  const std::string names[] = {"North", "Series 2", "South"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The rectangle's right edge is 36 + 352 = 388, so the squares start at x 330. Rows are 13
    // apart and begin 6 below the top at 12, giving y 18, 31 and 44.
    const double x0 = 388 - 58, y0 = 12 + 6 + 13.0 * i;
    const auto& square = std::get<text::Shape>(swatches[i].variant()).element;
    EXPECT_EQ(std::get<text::MoveTo>(square.path.commands[0]).to, (text::Point{x0, y0}));
    // Command 2 of the path reaches the corner opposite the start, so these two points fix a
    // square with sides of 7.
    EXPECT_EQ(std::get<text::LineTo>(square.path.commands[2]).to, (text::Point{x0 + 7, y0 + 7}));
    EXPECT_FALSE(square.stroke.has_value());
    const auto& name = std::get<text::PlainText>(texts[i].variant());
    EXPECT_EQ(name.text, names[i]);
    EXPECT_EQ(name.x, x0 + 10);
    EXPECT_EQ(name.baseline, y0 + 7);
  }
  // Fewer colours than series: as many entries as colours. No legend: nothing.
  swatches.clear();
  texts.clear();
  ASSERT_TRUE(build_chart_legend(true, plot, rect, &fonts, default_chart_series_colours(2), swatches, texts));
  EXPECT_EQ(swatches.size(), 2u);
  swatches.clear();
  texts.clear();
  ASSERT_TRUE(build_chart_legend(false, plot, rect, &fonts, default_chart_series_colours(3), swatches, texts));
  EXPECT_TRUE(swatches.empty() && texts.empty());
}

}  // namespace chart_legend_test
}  // namespace tavro::layout
