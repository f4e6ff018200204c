#include "layout/chart/axis_annotations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "chart/render_view.h"
#include "layout/chart/chart_xml.h"
#include "text/font/builtin_fonts.h"

namespace tavro::layout {
namespace axis_annotations_test {

using namespace chart_xml;

struct Label {
  std::string text;
  double x, y;
  // Positions are sums of fractions of the plot: equal to the last few bits.
  friend bool operator==(const Label& a, const Label& b) {
    return a.text == b.text && std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9;
  }
  friend std::ostream& operator<<(std::ostream& os, const Label& l) {
    return os << l.text << " at (" << l.x << ", " << l.y << ")";
  }
};

std::vector<Label> labels_of(const std::vector<text::PageItem>& items) {
  std::vector<Label> out;
  for (const text::PageItem& item : items) {
    const auto& t = std::get<text::PlainText>(item.variant());
    out.push_back({t.text, t.x, t.baseline});
  }
  return out;
}

// A 400 by 300 chart: the plot is 352 by 260 at (36, 12), so L 36, Rt 388, T 12, B 272.
const chart::PlotRect kRect{36, 12, 352, 260};

Result<ChartAxisAnnotations, chart::ChartError> annotate(const std::string& plot_area, text::FontContext& fonts) {
  const chart::ChartSpace space = read_space(chart_space(plot_area));
  auto view = chart::read_chart_render_view(space.chart.plot_area);
  EXPECT_TRUE(view) << view.error().to_string();
  if (!view) return Err(view.error());
  return build_chart_axis_annotations(*view, kRect, chart::BlanksMode::Gap, &fonts);
}

std::string columns(const std::string& axes, const std::vector<std::string>& values = {"1", "3", "2"}) {
  return "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
         all_series({{values, "", {"A", "B", "C"}}}) + kAxisIds + "</c:barChart>" + axes;
}

TEST(AxisAnnotations, ColumnChartLabelsSitBesideTheirTicks) {
  text::FontContext fonts{text::load_builtin_fonts()};
  auto a = annotate(columns(axis("catAx", 1, 2, "b") + axis("valAx", 2, 1, "l")), fonts);
  ASSERT_TRUE(a) << a.error().to_string();
  const std::vector<Label> labels = labels_of(a->texts);
  ASSERT_GE(labels.size(), 5u);
  // The category axis is listed first, so its labels come first: 12 points below the
  // plot and 4 left of each category's middle.
  EXPECT_EQ(labels[0], (Label{"A", 36 + 352.0 / 6 - 4, 284}));
  EXPECT_EQ(labels[1].text, "B");
  EXPECT_EQ(labels[2], (Label{"C", 36 + 352 * 2.5 / 3 - 4, 284}));
  // The value axis from 0 at the bottom: 30 points left of the plot, 3 below its tick.
  EXPECT_EQ(labels[3], (Label{"0", 6, 275}));
  EXPECT_EQ(labels.back(), (Label{"3", 6, 15}));
}

TEST(AxisAnnotations, LabelPositionTable) {
  text::FontContext fonts{text::load_builtin_fonts()};
  // One category, so its label sits at the middle of the edge: x 212 on b and t, y 142
  // on l and r. The value axis shows no labels.
  struct Case {
    std::string pos, where;
    std::optional<Label> label;
  } cases[] = {
      {"b", "nextTo", Label{"A", 208, 284}}, {"b", "low", Label{"A", 208, 284}}, {"b", "high", Label{"A", 208, 8}},
      {"t", "nextTo", Label{"A", 208, 8}},   {"t", "low", Label{"A", 208, 284}}, {"t", "high", Label{"A", 208, 8}},
      {"l", "nextTo", Label{"A", 6, 145}},   {"l", "low", Label{"A", 6, 145}},   {"l", "high", Label{"A", 392, 145}},
      {"r", "nextTo", Label{"A", 392, 145}}, {"r", "low", Label{"A", 6, 145}},   {"r", "high", Label{"A", 392, 145}},
      {"b", "none", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos + " " + c.where);
    const std::string value_pos = c.pos == "b" || c.pos == "t" ? "l" : "b";
    const std::string plot =
        "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + all_series({{{"1"}, "", {"A"}}}) +
        kAxisIds + "</c:barChart>" + axis("catAx", 1, 2, c.pos, "<c:tickLblPos val=\"" + c.where + "\"/>") +
        axis("valAx", 2, 1, value_pos, "<c:tickLblPos val=\"none\"/>");
    auto a = annotate(plot, fonts);
    ASSERT_TRUE(a) << a.error().to_string();
    const std::vector<Label> labels = labels_of(a->texts);
    if (!c.label) {
      EXPECT_TRUE(labels.empty());
      continue;
    }
    EXPECT_EQ(labels, std::vector<Label>{*c.label});
  }
}

TEST(AxisAnnotations, NumberFormatsAndTextProperties) {
  text::FontContext fonts{text::load_builtin_fonts()};
  const std::string tx_pr =
      "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1200\" b=\"1\"><a:solidFill><a:srgbClr "
      "val=\"FF0000\"/></a:solidFill><a:latin typeface=\"Liberation Serif\"/></a:defRPr></a:pPr><a:endParaRPr "
      "lang=\"en-US\"/></a:p></c:txPr>";
  struct Case {
    std::string name, more;
    std::string first, last;
  } cases[] = {
      {"general", "", "0", "3"},
      {"fixed decimals", "<c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/>", "0.0", "3.0"},
      {"percent", "<c:numFmt formatCode=\"0%\" sourceLinked=\"0\"/>", "0%", "300%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = annotate(columns(axis("catAx", 1, 2, "b", "<c:tickLblPos val=\"none\"/>") +
                              axis("valAx", 2, 1, "l", c.more + tx_pr)),
                      fonts);
    ASSERT_TRUE(a) << a.error().to_string();
    ASSERT_FALSE(a->texts.empty());
    const auto& first = std::get<text::PlainText>(a->texts.front().variant());
    EXPECT_EQ(first.text, c.first);
    EXPECT_EQ(std::get<text::PlainText>(a->texts.back().variant()).text, c.last);
    EXPECT_EQ(first.size, 12);
    EXPECT_EQ(first.bold, 1);
    EXPECT_EQ(first.color, (text::Color{0, 0, 0, 1}));  // black whatever the fill
  }
  // Former fault: ticks that are multiples of a step with a binary error were labelled
  // with the error in full ("0.30000000000000004").
  auto fine = annotate(columns(axis("catAx", 1, 2, "b", "<c:tickLblPos val=\"none\"/>") + axis("valAx", 2, 1, "l"),
                               {"0.07", "0.33", "0.21"}),
                       fonts);
  ASSERT_TRUE(fine) << fine.error().to_string();
  std::vector<std::string> ticks;
  for (const Label& l : labels_of(fine->texts)) ticks.push_back(l.text);
  EXPECT_EQ(ticks, (std::vector<std::string>{"0", "0.1", "0.2", "0.3", "0.4"}));
  // A format code that labels cannot apply refuses the chart.
  auto refused = annotate(columns(axis("catAx", 1, 2, "b") +
                                  axis("valAx", 2, 1, "l", "<c:numFmt formatCode=\"#,##0\" sourceLinked=\"0\"/>")),
                          fonts);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(), "ChartML c:numFmt/@formatCode projection has invalid value: #,##0");
}

TEST(AxisAnnotations, DeletedAndReversedAxes) {
  text::FontContext fonts{text::load_builtin_fonts()};
  // A deleted category axis draws nothing of its own, not even its labels.
  std::string deleted = axis("catAx", 1, 2, "b");
  deleted.replace(deleted.find("<c:delete val=\"0\"/>"), 19, "<c:delete val=\"1\"/>");
  auto a = annotate(columns(deleted + axis("valAx", 2, 1, "l", "<c:tickLblPos val=\"none\"/>")), fonts);
  ASSERT_TRUE(a) << a.error().to_string();
  EXPECT_TRUE(a->texts.empty());
  EXPECT_EQ(a->axis_lines.size(), 1u);
  // maxMin labels the first category at the far end of the axis.
  auto reversed = annotate(columns(axis("catAx", 1, 2, "b", "", "maxMin") +
                                   axis("valAx", 2, 1, "l", "<c:tickLblPos val=\"none\"/>")),
                           fonts);
  ASSERT_TRUE(reversed) << reversed.error().to_string();
  const std::vector<Label> labels = labels_of(reversed->texts);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0], (Label{"A", 36 + 352 * 2.5 / 3 - 4, 284}));
  EXPECT_EQ(labels[2], (Label{"C", 36 + 352.0 / 6 - 4, 284}));
}

TEST(AxisAnnotations, RadarLabels) {
  text::FontContext fonts{text::load_builtin_fonts()};
  // Plot 400 by 300 at (36, 12): centre (236, 162), radius 150. Category 0 is straight up.
  const chart::PlotRect rect{36, 12, 400, 300};
  struct Case {
    std::string where;
    double y;  // of category 0's label
  } cases[] = {{"high", 0}, {"nextTo", 5}, {"low", 25}};  // high: -3 moved into the chart box
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const chart::ChartSpace space = read_space(chart_space(
        "<c:radarChart><c:radarStyle val=\"standard\"/>" + all_series({{{"1", "3", "2"}, "", {"A", "B", "C"}}}) +
        kAxisIds + "</c:radarChart>" + axis("catAx", 1, 2, "b", "<c:tickLblPos val=\"" + c.where + "\"/>") +
        axis("valAx", 2, 1, "l", "<c:tickLblPos val=\"none\"/>")));
    auto view = chart::read_chart_render_view(space.chart.plot_area);
    ASSERT_TRUE(view);
    auto a = build_chart_axis_annotations(*view, rect, chart::BlanksMode::Gap, &fonts);
    ASSERT_TRUE(a) << a.error().to_string();
    const std::vector<Label> labels = labels_of(a->texts);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "A");
    EXPECT_DOUBLE_EQ(labels[0].x, 232);
    EXPECT_DOUBLE_EQ(labels[0].y, c.y);
  }
  // Value labels next to the axis: 4 right of the centre, 3 below each ring's top.
  const chart::ChartSpace space = read_space(chart_space(
      "<c:radarChart><c:radarStyle val=\"standard\"/>" + all_series({{{"1", "3", "2"}}}) + kAxisIds +
      "</c:radarChart>" + axis("catAx", 1, 2, "b") + axis("valAx", 2, 1, "l")));
  auto view = chart::read_chart_render_view(space.chart.plot_area);
  ASSERT_TRUE(view);
  auto a = build_chart_axis_annotations(*view, rect, chart::BlanksMode::Gap, &fonts);
  ASSERT_TRUE(a) << a.error().to_string();
  const std::vector<Label> labels = labels_of(a->texts);
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front(), (Label{"0", 240, 165}));
  EXPECT_EQ(labels.back(), (Label{"3", 240, 15}));
}

}  // namespace axis_annotations_test
}  // namespace tavro::layout
