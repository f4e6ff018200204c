/*
 * Checks the data labels of a chart: which texts its points get and where a label sits. Small
 * builders put together ChartML strings, and label_texts takes one through reading, axis domains
 * and label building. A step that fails gives back its message as the only entry of the list, so
 * faulty and valid input share one table. The position cases leave out the XML and call
 * data_label_origin with hand-made anchors.
 */
#include "layout/chart/data_label_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/render_view.h"
#include "layout/chart/chart_xml.h"
#include "text/font/builtin_fonts.h"

namespace tavro::layout {
namespace data_label_items_test {

using namespace chart_xml;

// Left, top, width and height. The pie test's expected centre comes from these numbers, (36 + 352
// / 2, 12 + 260 / 2) = (212, 142), so a change here must be carried over there.
const chart::PlotRect kRect{36, 12, 352, 260};

// Writes all six switches, with 1 for those whose name occurs somewhere in `on`. It is a plain
// substring search, so the names may stand in any order, and an empty string turns every switch
// off.
std::string flags(const std::string& on) {
  std::string out;
  for (const char* f : {"showLegendKey", "showVal", "showCatName", "showSerName", "showPercent", "showBubbleSize"})
    out += "<c:" + std::string(f) + " val=\"" + (on.find(f) != std::string::npos ? "1" : "0") + "\"/>";
  return out;
}

// The schema fixes the order of children: point overrides and the number format come ahead of the
// switches, the separator after them. `before` and `after` are the slots for the two groups.
std::string d_lbls(const std::string& on, const std::string& before = "", const std::string& after = "") {
  return "<c:dLbls>" + before + flags(on) + after + "</c:dLbls>";
}

// The texts of the chart's data labels, or the error's text.
std::vector<std::string> label_texts(const std::string& plot_area, chart::BlanksMode blanks = chart::BlanksMode::Gap,
                                     std::vector<text::PageItem>* items = nullptr) {
  text::FontContext fonts{text::load_builtin_fonts()};
  const chart::ChartSpace space = read_space(chart_space(plot_area));
  auto view = chart::read_chart_render_view(space.chart.plot_area);
  if (!view) return {view.error().to_string()};
  auto domains = chart::resolve_chart_axis_domains(view->plot, view->axes, blanks);
  if (!domains) return {domains.error().to_string()};
  std::vector<text::PageItem> texts;
  auto done = build_chart_data_labels(view->plot, kRect, blanks, *domains, fonts, texts);
  if (!done) return {done.error().to_string()};
  std::vector<std::string> out;
  // std::get throws for another kind of item, so this also holds labels to being plain text items
  // and not groups.
  for (const text::PageItem& t : texts) out.push_back(std::get<text::PlainText>(t.variant()).text);
  // The loop above has copied the strings, so the items can be moved out. After an early return
  // with an error, `items` is left as the caller passed it.
  if (items != nullptr) *items = std::move(texts);
  return out;
}

std::string pie(const std::vector<Series>& series, const std::string& plot_labels = "") {
  return "<c:pieChart>" + all_series(series) + plot_labels + "<c:firstSliceAng val=\"0\"/></c:pieChart>";
}

// `value_scaling` reaches the value axis alone; one case uses it to cap that axis at 2, below its
// second bar.
std::string bars(const std::vector<Series>& series, const std::string& plot_labels = "",
                 const std::string& value_scaling = "") {
  return "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + all_series(series) + plot_labels +
         kAxisIds + "</c:barChart>" + axis("catAx", 1, 2, "b") + axis("valAx", 2, 1, "l", "", "minMax", value_scaling);
}

std::string lines(const std::vector<Series>& series, const std::string& plot_labels = "") {
  return "<c:lineChart><c:grouping val=\"standard\"/>" + all_series(series) + plot_labels + kAxisIds +
         "</c:lineChart>" + axis("catAx", 1, 2, "b") + axis("valAx", 2, 1, "l");
}

using Texts = std::vector<std::string>;

TEST(DataLabels, PartsSettingsAndOverrides) {
  // The values add up to 4, so the shares are 25%, 25% and 50%. With the number format 0.00 the
  // share is written by that format too, as 0.25 and not 25%.
  const std::vector<std::string> pie_values = {"1", "1", "2"};
  // Percentages are shares of the sum of the positive values: for 1, 2, 3 the last point shows 3 /
  // 6 = 50%, and for -1, 3 the total is 3, giving -33% and 100%. c:idx counts from 0, so point 2
  // is the third value. A series' own settings win even when all are off, which silences the first
  // series of the two-series case.
  struct Case {
    std::string name, plot_area;
    Texts texts;
  } cases[] = {
      {"pie percentages", pie({{pie_values}}, d_lbls("showPercent")), {"25%", "25%", "50%"}},
      {"value and percentage, default separator", pie({{pie_values}}, d_lbls("showVal showPercent")),
       {"1, 25%", "1, 25%", "2, 50%"}},
      {"own separator and number format",
       pie({{pie_values}}, d_lbls("showVal showPercent", "<c:numFmt formatCode=\"0.00\" sourceLinked=\"0\"/>",
                                  "<c:separator>; </c:separator>")),
       {"1.00; 0.25", "1.00; 0.25", "2.00; 0.50"}},
      {"series name, category and value",
       pie({{pie_values, "Sales", {"Q1", "Q2", "Q3"}}}, d_lbls("showSerName showCatName showVal")),
       {"Sales, Q1, 1", "Sales, Q2, 1", "Sales, Q3, 2"}},
      {"unnamed series", pie({{{"5"}}}, d_lbls("showSerName")), {"Series 1"}},
      {"a series' own settings replace the plot's",
       bars({{{"1", "2"}, "", {}, d_lbls("")}, {{"3", "4"}}}, d_lbls("showVal")), {"3", "4"}},
      {"override deletes point 2",
       pie({{{"1", "2", "3"}, "", {}, d_lbls("showVal", "<c:dLbl><c:idx val=\"2\"/><c:delete val=\"1\"/></c:dLbl>")}}),
       {"1", "2"}},
      {"override adds the percentage to point 2",
       pie({{{"1", "2", "3"}, "", {}, d_lbls("showVal", "<c:dLbl><c:idx val=\"2\"/>" + flags("showVal showPercent") +
                                                          "</c:dLbl>")}}),
       {"1", "2", "3, 50%"}},
      {"override under another chart prefix",
       pie({{{"1", "2"}, "", {}, "<c:dLbls xmlns:k=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
                                 "<k:dLbl><k:idx val=\"0\"/><k:delete val=\"1\"/></k:dLbl>" + flags("showVal") +
                                 "</c:dLbls>"}}),
       {"2"}},
      {"negative values count for nothing in the total", lines({{{"-1", "3"}}}, d_lbls("showPercent")),
       {"-33%", "100%"}},
      {"a bar above the axis maximum", bars({{{"1", "3"}}}, d_lbls("showVal"), "<c:max val=\"2\"/>"), {"1"}},
      {"no flags, no labels", pie({{pie_values}}, d_lbls("")), {}},
      // Former faults of the settings reading.
      {"override without c:idx",
       pie({{pie_values, "", {}, d_lbls("showVal", "<c:dLbl><c:delete val=\"1\"/></c:dLbl>")}}),
       {"ChartML requires c:dLbl/c:idx"}},
      {"two overrides of one point",
       pie({{pie_values, "", {},
             d_lbls("showVal", "<c:dLbl><c:idx val=\"1\"/><c:delete val=\"1\"/></c:dLbl>"
                               "<c:dLbl><c:idx val=\"1\"/><c:delete val=\"1\"/></c:dLbl>")}}),
       {"ChartML contains duplicate c:dLbl[c:idx=1]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing whole lists also checks the order, and that a suppressed label leaves no empty
    // string behind: deleting point 2 of three gives two entries.
    EXPECT_EQ(label_texts(c.plot_area), c.texts);
  }
}

TEST(DataLabels, ZeroFilledPointsGetNoLabel) {
  // Points at categories 0, 1 and 3 of 4; zero mode fills category 2 for the line only.
  const std::string sparse =
      "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" + d_lbls("showVal") +
      "<c:val><c:numRef><c:f>S!$B$2</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"4\"/>"
      "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>2</c:v></c:pt><c:pt idx=\"3\"><c:v>4</c:v></c:pt>"
      "</c:numCache></c:numRef></c:val></c:ser>";
  const std::string plot = "<c:lineChart><c:grouping val=\"standard\"/>" + sparse + kAxisIds + "</c:lineChart>" +
                           axis("catAx", 1, 2, "b") + axis("valAx", 2, 1, "l");
  // A label made for the filled point would show as an extra "0" between "2" and "4".
  EXPECT_EQ(label_texts(plot, chart::BlanksMode::Zero), (Texts{"1", "2", "4"}));
}

TEST(DataLabels, PositionsAroundTheAnchor) {
  using Pos = chart::ST_DLblPos;
  // As the expected results show, the pairs are the middle, the base, the end and the direction
  // from base to end, with y growing downwards. A line point has all three places in one and no
  // direction, so inside base falls back to the place below it (108) and outside end to the place
  // above it (95).
  const DataLabelAnchor point{{100, 100}, {100, 100}, {100, 100}, {0, 0}};
  // This bar runs from 100 up to 50. Inside base is 100 - 5 = 95, inside end 50 + 5 = 55 and
  // outside end 50 - 5 = 45. The plain positions start from the middle instead: 75 + 8 below, 75 -
  // 5 above, and 8 to either side.
  const DataLabelAnchor bar{{0, 75}, {0, 100}, {0, 50}, {0, -50}};
  // Base and end coincide here, so only the fourth pair can tell which way is outside: 100 - 5 =
  // 95.
  const DataLabelAnchor flat{{0, 100}, {0, 100}, {0, 100}, {0, -4}};  // a bar of height 0, pointing up
  // At a height of 4, an inset of 5 would overshoot the middle from either end (100 - 5 = 95, 96 +
  // 5 = 101), so both inside positions stop at the middle, 98.
  const DataLabelAnchor thin{{0, 98}, {0, 100}, {0, 96}, {0, -4}};
  struct Case {
    const char* name;
    DataLabelAnchor anchor;
    std::optional<Pos> pos;
    chart::PlotPoint at;
  } cases[] = {
      {"absent", bar, std::nullopt, {0, 75}},       {"best fit", bar, Pos::BestFit, {0, 75}},
      {"centre", bar, Pos::Ctr, {0, 75}},           {"below", bar, Pos::B, {0, 83}},
      {"above", bar, Pos::T, {0, 70}},              {"left", bar, Pos::L, {-8, 75}},
      {"right", bar, Pos::R, {8, 75}},              {"inside base", bar, Pos::InBase, {0, 95}},
      {"inside end", bar, Pos::InEnd, {0, 55}},     {"outside end", bar, Pos::OutEnd, {0, 45}},
      {"short bar, inside base", thin, Pos::InBase, {0, 98}},
      {"short bar, inside end", thin, Pos::InEnd, {0, 98}},
      {"flat bar takes its direction", flat, Pos::OutEnd, {0, 95}},
      {"line point, inside base", point, Pos::InBase, {100, 108}},
      {"line point, inside end", point, Pos::InEnd, {100, 100}},
      {"line point, outside end", point, Pos::OutEnd, {100, 95}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(data_label_origin(c.anchor, c.pos), c.at);
  }
}

TEST(DataLabels, PieLabelsSitOnTheLabelRadius) {
  // Plot 352 by 260 at (36, 12): centre (212, 142), R 130, labels at 2R/3. One value: the
  // slice's middle is straight down from the top after half a turn.
  std::vector<text::PageItem> items;
  // `items` is filled only on success, and items[0] below needs one entry, so this check has to
  // stop the test.
  ASSERT_EQ(label_texts(pie({{{"4"}}}, d_lbls("showVal")), chart::BlanksMode::Gap, &items), (Texts{"4"}));
  const auto& t = std::get<text::PlainText>(items[0].variant());
  EXPECT_NEAR(t.x, 212, 1e-9);
  // The baseline itself lies on the radius, at 142 + 86.67 = 228.67; nothing is added for the
  // height of the text.
  EXPECT_NEAR(t.baseline, 142 + 130 * 2.0 / 3, 1e-9);
}

}  // namespace data_label_items_test
}  // namespace tavro::layout
