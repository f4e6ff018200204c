/*
 * Checks the drawing of charts from chart XML down to single shapes. Small builders assemble the
 * XML, the reader turns it into a chart space, and the drawing calls return page items whose
 * number, coordinates and strokes are compared with worked values. Other tests go beneath that
 * path, calling the series, axis mark and index run helpers directly or filling a chart space in
 * memory. Two outcomes are accepted throughout: items with finite numbers, or a refusal that
 * carries a ChartML message.
 */
#include "layout/chart/chart_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_space.h"
#include "chart/plot_family.h"
#include "text/font/builtin_fonts.h"

namespace tavro::layout {
namespace chart_drawing_test {

constexpr std::string_view kDecls =
    R"(xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// Writes the values as a cached number reference, with the declared count equal to the number of
// points and indices from 0. The values are pasted as text, so a caller can pass forms such as
// "1.7e308" that would be awkward to format from a double.
std::string num_ref(const std::vector<std::string>& values) {
  std::string out = "<c:numRef><c:f>Sheet1!$B$2</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"" +
                    std::to_string(values.size()) + "\"/>";
  for (size_t i = 0; i < values.size(); ++i)
    out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + values[i] + "</c:v></c:pt>";
  return out + "</c:numCache></c:numRef>";
}

// Uses one number for both the index and the order of the series. With xy set, the values become
// the y side and the x side is made up as 1, 2, 3 and so on, since a scatter series carries a pair
// of references in place of c:val.
std::string series(int idx, const std::vector<std::string>& values, bool xy = false) {
  const std::string n = std::to_string(idx);
  std::string head = "<c:ser><c:idx val=\"" + n + "\"/><c:order val=\"" + n + "\"/>";
  if (xy) {
    std::vector<std::string> xs;
    for (size_t i = 0; i < values.size(); ++i) xs.push_back(std::to_string(i + 1));
    return head + "<c:xVal>" + num_ref(xs) + "</c:xVal><c:yVal>" + num_ref(values) + "</c:yVal></c:ser>";
  }
  return head + "<c:val>" + num_ref(values) + "</c:val></c:ser>";
}

// Builds two axes that name each other as crossing: id 1 at the bottom and id 2, a value axis, at
// the left. The extra markup goes to the value axis only, so by default the first axis has no
// gridlines or tick marks. A scatter chart passes "valAx" because both its axes carry values.
std::string axes(std::string_view first = "catAx",
                 std::string_view extra = "<c:majorGridlines/><c:majorTickMark val=\"out\"/>") {
  auto axis = [&](std::string_view kind, int id, int cross, std::string_view pos, std::string_view more) {
    return "<c:" + std::string(kind) + "><c:axId val=\"" + std::to_string(id) +
           "\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"" +
           std::string(pos) + "\"/>" + std::string(more) + "<c:crossAx val=\"" + std::to_string(cross) + "\"/></c:" +
           std::string(kind) + ">";
  };
  return axis(first, 1, 2, "b", "") + axis("valAx", 2, 1, "l", extra);
}

std::string chart_xml(std::string_view plot_area) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<c:chartSpace " + std::string(kDecls) +
         "><c:chart><c:plotArea><c:layout/>" + std::string(plot_area) + "</c:plotArea></c:chart></c:chartSpace>";
}

// The ids must match those given out by axes(), or the plot would refer to axes that are not
// there.
const std::string kIds = R"(<c:axId val="1"/><c:axId val="2"/>)";

// A read failure is recorded without ending the test. The empty chart space returned in that case
// has an opaque plot area, so drawing it is refused.
chart::ChartSpace read(const std::string& xml) {
  auto space = chart::read_chart_space_part(xml);
  EXPECT_TRUE(space) << space.error().to_string();
  return space ? std::move(*space) : chart::ChartSpace{};
}

// Counts of the drawn shapes: inside the clipped series group and outside it.
struct Census {
  // Bars, lines, markers and slices sit in the nested group, while gridlines, axis lines and tick
  // marks are direct children of the drawing. Counting them apart lets a test check one kind
  // without the other.
  size_t series_shapes = 0, outside_shapes = 0;
  bool clipped = false;
};

// Looks one level deep: a nested group adds the number of its children, and any other item counts
// as one outside shape. With several groups, clipped would describe the last one.
Census census(const text::TransformedGroup& g) {
  Census c;
  for (const text::PageItem& item : g.children) {
    if (const auto* inner = std::get_if<text::TransformedGroup>(&item.variant())) {
      c.clipped = inner->clip.has_value();
      c.series_shapes += inner->children.size();
    } else {
      ++c.outside_shapes;
    }
  }
  return c;
}

// Every path point of every item is finite.
bool all_finite(const std::vector<text::PageItem>& items) { return check_chart_paths_finite(items).ok(); }

TEST(DrawChart, EveryPlotKindDraws) {
  const std::vector<std::string> v = {"1", "3", "2"};
  struct Case {
    std::string name, plot_area;
    // Two series of three values give six bars. A line, scatter or radar series gives one path and
    // three markers, so four. An area is one shape per series, and a pie or doughnut has one slice
    // per value.
    size_t series_shapes;
  } cases[] = {
      {"clustered column", "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + series(0, v) +
                               series(1, v) + kIds + "</c:barChart>" + axes(),
       6},
      {"stacked bar", "<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"stacked\"/><c:overlap val=\"100\"/>" +
                          series(0, v) + series(1, v) + kIds + "</c:barChart>" + axes(),
       6},
      {"line with markers", "<c:lineChart><c:grouping val=\"standard\"/>" + series(0, v) + "<c:marker val=\"1\"/>" +
                                kIds + "</c:lineChart>" + axes(),
       4},
      {"stacked area", "<c:areaChart><c:grouping val=\"stacked\"/>" + series(0, v) + series(1, v) + kIds +
                           "</c:areaChart>" + axes(),
       2},
      {"scatter", "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>" + series(0, v, true) + kIds +
                      "</c:scatterChart>" + axes("valAx"),
       4},
      {"pie", "<c:pieChart>" + series(0, v) + "<c:firstSliceAng val=\"0\"/></c:pieChart>", 3},
      {"doughnut", "<c:doughnutChart>" + series(0, v) + "<c:firstSliceAng val=\"0\"/><c:holeSize val=\"50\"/></c:doughnutChart>", 3},
      {"radar", "<c:radarChart><c:radarStyle val=\"marker\"/>" + series(0, v) + kIds + "</c:radarChart>" + axes(), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const chart::ChartSpace space = read(chart_xml(c.plot_area));
    // No font context is passed, so the drawing has shapes but no labels.
    auto drawn = draw_chart(space, 400, 300, default_chart_series_colours(2));
    ASSERT_TRUE(drawn) << drawn.error().to_string();
    const Census n = census(*drawn);
    EXPECT_TRUE(n.clipped);
    EXPECT_EQ(n.series_shapes, c.series_shapes);
    EXPECT_TRUE(all_finite(drawn->children));
  }
}

TEST(DrawChart, ValueAxisMarksFollowTheScale) {
  // Data 0..37: ticks 0, 10, 20, 30, 40 on the left axis: five gridlines, two axis lines,
  // five tick marks (the category axis has neither gridlines nor tick marks).
  const chart::ChartSpace space = read(chart_xml("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                                 series(0, {"0", "37"}) + kIds + "</c:barChart>" + axes()));
  auto drawn = draw_chart(space, 400, 300, default_chart_series_colours(1));
  ASSERT_TRUE(drawn) << drawn.error().to_string();
  // Five gridlines, two axis lines and five tick marks make 12. A label would be counted here as
  // well, which is why the chart is drawn without fonts.
  EXPECT_EQ(census(*drawn).outside_shapes, 12u);
  // The first gridline runs across the plot at the bottom (value 0), grey and 0.5 wide.
  const auto& grid = std::get<text::Shape>(drawn->children.front().variant()).element;
  ASSERT_EQ(grid.path.commands.size(), 2u);
  // The fixed margins turn a chart of 400 by 300 into a plot from x 36 to 388 and from y 12 to
  // 272. The y coordinate grows downward, so value 0 lies at 272 and the top of the scale at 12.
  EXPECT_EQ(std::get<text::MoveTo>(grid.path.commands[0]).to, (text::Point{36, 272}));
  EXPECT_EQ(std::get<text::LineTo>(grid.path.commands[1]).to, (text::Point{388, 272}));
  EXPECT_EQ(grid.stroke->width, 0.5);
  // The last item is the tick mark of 40, drawn outward from the left edge.
  const auto& tick = std::get<text::Shape>(drawn->children.back().variant()).element;
  // Ticks are drawn in rising order, so the last belongs to 40, at the top of the plot. It runs 4
  // points to the left, from 36 to 32, away from the plot.
  EXPECT_EQ(std::get<text::MoveTo>(tick.path.commands[0]).to, (text::Point{36, 12}));
  EXPECT_EQ(std::get<text::LineTo>(tick.path.commands[1]).to, (text::Point{32, 12}));
}

TEST(DrawChart, RadarAxesRadiateFromTheCentre) {
  // Values 1, 3, 2: scale 0..3 with ticks 0..3; rings at 1, 2 and 3 (none at the centre),
  // the value axis straight up, one spoke per category, four outward tick marks.
  const chart::ChartSpace space =
      read(chart_xml("<c:radarChart><c:radarStyle val=\"standard\"/>" + series(0, {"1", "3", "2"}) + kIds +
                     "</c:radarChart>" + axes()));
  auto drawn = draw_chart(space, 448, 340, default_chart_series_colours(1));  // plot 400 by 300 at (36, 12)
  ASSERT_TRUE(drawn) << drawn.error().to_string();
  const auto& children = drawn->children;
  ASSERT_EQ(children.size(), 3u + 1 + 4 + 4);
  const auto line_of = [&](size_t i) { return std::get<text::Shape>(children[i].variant()).element.path.commands; };
  // The four commands are the move to the first vertex, two lines and the close, which draws the
  // third side.
  EXPECT_EQ(line_of(0).size(), 4u);  // a ring of three vertices, closed
  const auto axis = line_of(4);      // the first spoke, category 0 straight up
  // The centre is (36 + 400 / 2, 12 + 300 / 2), or (236, 162). The radius is half the shorter
  // side, 150, so the spoke ends at y 162 - 150 = 12.
  EXPECT_EQ(std::get<text::MoveTo>(axis[0]).to, (text::Point{236, 162}));
  EXPECT_EQ(std::get<text::LineTo>(axis[1]).to, (text::Point{236, 12}));
  const auto outer_tick = line_of(11);
  // The last tick marks value 3 on the outermost ring. The value axis points straight up, so its
  // tick runs sideways, from x 236 to 240.
  EXPECT_EQ(std::get<text::MoveTo>(outer_tick[0]).to, (text::Point{236, 12}));
  EXPECT_EQ(std::get<text::LineTo>(outer_tick[1]).to, (text::Point{240, 12}));
}

// Each refusal is compared with its whole message, relationship id included, so a change of
// wording or a second diagnostic fails the test.
TEST(DrawChart, RefusalsBecomeOneDiagnosticAndNoItems) {
  const std::string bars = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>";
  // One more than the 16384 categories that are allowed.
  const std::vector<std::string> too_many(16385, "1");
  struct Case {
    std::string name, plot_area;
    // The left and right margins take 36 + 12 = 48 points, so a chart 48 wide has no room left for
    // the plot. A width of 0 is also below that, yet it gets the message about bounds, which shows
    // that the box is checked before the margins.
    double width, height;
    std::string diagnostic;
  } cases[] = {
      {"too small", bars + series(0, {"1"}) + kIds + "</c:barChart>" + axes(), 48, 300,
       "Word chart relationship rId7: ChartML chart geometry bounds has invalid value: chart is too small for the "
       "fixed plot margins"},
      {"zero width", bars + series(0, {"1"}) + kIds + "</c:barChart>" + axes(), 0, 300,
       "Word chart relationship rId7: ChartML chart geometry bounds has invalid value: x=0, y=0, width=0, height=300"},
      {"logarithmic", bars + series(0, {"1"}) + kIds + "</c:barChart>" +
                          "<c:catAx><c:axId val=\"1\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
                          "<c:delete val=\"0\"/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                          "<c:valAx><c:axId val=\"2\"/><c:scaling><c:logBase val=\"10\"/><c:orientation "
                          "val=\"minMax\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"l\"/><c:crossAx "
                          "val=\"1\"/></c:valAx>",
       400, 300,
       "Word chart relationship rId7: ChartML c:scaling/c:logBase has invalid value: native chart rendering currently "
       "supports linear axes"},
      {"too many categories", bars + series(0, too_many) + kIds + "</c:barChart>" + axes(), 400, 300,
       "Word chart relationship rId7: ChartML c:catAx annotations has invalid value: logical category count 16385 "
       "exceeds 16384"},
      {"all slices empty", "<c:pieChart>" + series(0, {"0", "-1"}) + "</c:pieChart>", 400, 300,
       "Word chart relationship rId7: ChartML c:plotArea has invalid value: plot has no renderable cached data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const chart::ChartSpace space = read(chart_xml(c.plot_area));
    std::vector<std::string> diagnostics;
    EXPECT_TRUE(draw_chart_or_placeholder(space, "rId7", c.width, c.height, nullptr, &diagnostics).empty());
    EXPECT_EQ(diagnostics, std::vector<std::string>{c.diagnostic});
  }
  // An opaque plot area (a combination of two plots) is refused the same way.
  chart::ChartSpace opaque;
  // A new list, so that the diagnostic expected below is the only one in it.
  std::vector<std::string> diagnostics;
  EXPECT_TRUE(draw_chart_or_placeholder(opaque, "rId1", 400, 300, nullptr, &diagnostics).empty());
  EXPECT_EQ(diagnostics, std::vector<std::string>{"Word chart relationship rId1: ChartML c:plotArea has invalid "
                                                  "value: unsupported or combination plot area is opaque"});
}

TEST(DrawChart, HostileValuesGiveFiniteItemsOrARefusal) {
  // Values near the largest doubles and thousands of points: finite items, never a failure
  // of the layout.
  std::vector<std::string> many;
  // Every third value is negative, starting with the first. The largest double is about 1.8e308,
  // so both the range from -1.7e308 to 1.7e308 and the stacked sum of two such values overflow
  // unless the drawing guards against it.
  for (int i = 0; i < 3000; ++i) many.push_back(i % 3 ? "1.7e308" : "-1.7e308");
  for (std::string_view plot : {"lineChart", "areaChart", "barChart"}) {
    SCOPED_TRACE(plot);
    // Only a bar chart has a direction element. Its grouping is stacked so that the two series are
    // added together.
    const std::string open = plot == "barChart" ? "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"stacked\"/>"
                                                : "<c:" + std::string(plot) + "><c:grouping val=\"standard\"/>";
    const chart::ChartSpace space =
        read(chart_xml(open + series(0, many) + series(1, many) + kIds + "</c:" + std::string(plot) + ">" + axes()));
    auto drawn = draw_chart(space, 400, 300, default_chart_series_colours(2));
    // Either outcome is accepted, because what matters is that overflow does not reach the paths.
    // A refusal must still be reported as a ChartML error.
    if (drawn) {
      EXPECT_TRUE(all_finite(drawn->children));
    } else {
      EXPECT_NE(drawn.error().to_string().find("ChartML"), std::string::npos);
    }
  }
  // Pie, scatter and radar with thousands of points, in an ordinary and in a vast box.
  std::vector<std::string> spread;
  // Scatters the values between -300e300 and 699e300 in a fixed order, so runs are repeatable: i =
  // 0 gives -300e300 and i = 1 gives 7919 % 1000 - 300 = 619, so 619e300. Even the sum of all the
  // positive values stays near 7e305, within the range of a double.
  for (int i = 0; i < 3000; ++i) spread.push_back(std::to_string((i * 7919) % 1000 - 300) + "e300");
  const std::string plots[] = {
      "<c:pieChart>" + series(0, spread) + "</c:pieChart>",
      "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>" + series(0, spread, true) + kIds + "</c:scatterChart>" +
          axes("valAx"),
      "<c:radarChart><c:radarStyle val=\"filled\"/>" + series(0, spread) + kIds + "</c:radarChart>" + axes(),
  };
  for (const std::string& plot : plots) {
    const chart::ChartSpace space = read(chart_xml(plot));
    auto ordinary = draw_chart(space, 400, 400, default_chart_series_colours(1));
    // Unlike the plots above, these must be drawn in an ordinary box, since their sums and ranges
    // are finite.
    ASSERT_TRUE(ordinary) << ordinary.error().to_string();
    EXPECT_TRUE(all_finite(ordinary->children));
    // In a box this large, products of lengths can overflow even for modest values, so a refusal
    // is accepted here.
    auto vast = draw_chart(space, 1e300, 1e300, default_chart_series_colours(1));
    if (vast) {
      EXPECT_TRUE(all_finite(vast->children));
    }
  }
}

// Covers the three states of a relationship id: a loaded chart, one whose loading failed with a
// stored reason, and an id with no entry at all. The last two give no items and one diagnostic
// each.
TEST(InlineChartItems, LooksTheChartUp) {
  LayoutInput input;
  input.charts["rId3"] = ChartResource{ChartResource::Loaded{read(chart_xml(
      "<c:pieChart>" + series(0, {"1", "2"}) + "<c:firstSliceAng val=\"0\"/></c:pieChart>"))}};
  input.charts["rId4"] = ChartResource{ChartResource::Failed{"missing target charts/none.xml"}};
  std::vector<std::string> diagnostics;
  // The same diagnostics list goes through all three calls. It ends with exactly two messages in
  // call order, which also shows that the successful call added none.
  const auto drawn = inline_chart_items(input, "rId3", 200, 150, nullptr, &diagnostics);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<text::TransformedGroup>(drawn[0].variant()));
  EXPECT_TRUE(inline_chart_items(input, "rId4", 200, 150, nullptr, &diagnostics).empty());
  EXPECT_TRUE(inline_chart_items(input, "rId5", 200, 150, nullptr, &diagnostics).empty());
  EXPECT_EQ(diagnostics, (std::vector<std::string>{
                             "Word chart relationship rId4: missing target charts/none.xml",
                             "Word chart relationship rId5: relationship was not resolved from the document part"}));
}

// Calls the series builder directly, with a plot filled in by hand, to isolate how a missing point
// splits or joins a line.
TEST(SeriesShapes, LineRunsFollowTheBlanksMode) {
  chart::PlotFamily line;
  line.kind = chart::PlotFamilyKind::Line;
  line.marker = true;
  chart::ChartSeries s;
  s.values.reference.formula = "A1";
  s.values.reference.format_code = "General";
  s.values.reference.point_count = 5;
  // Five points are declared but index 2 has no value, so the cache holds four numbers at indices
  // 0, 1, 3 and 4.
  s.values.reference.point_indices = {0, 1, 3, 4};
  s.values.reference.numbers = {1, 2, 3, 4};
  line.series = {s};
  // Gap breaks the line into the runs 0 to 1 and 3 to 4. Span joins its neighbours across the
  // hole, and Zero fills the hole with a value, so both give one line. The filled point gets no
  // marker, so the count stays at four in every mode.
  struct Case {
    chart::BlanksMode mode;
    size_t lines, markers;
  } cases[] = {{chart::BlanksMode::Gap, 2, 4}, {chart::BlanksMode::Span, 1, 4}, {chart::BlanksMode::Zero, 1, 4}};
  for (const Case& c : cases) {
    auto items = build_chart_series_shapes(line, {0, 0, 100, 100}, c.mode, {}, default_chart_series_colours(1));
    ASSERT_TRUE(items) << items.error().to_string();
    size_t lines = 0, markers = 0;
    for (const text::PageItem& item : *items) {
      // Lines carry a stroke and markers do not, which is what tells them apart here.
      const auto& e = std::get<text::Shape>(item.variant()).element;
      (e.stroke ? lines : markers) += 1;
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(markers, c.markers);
  }
  // A vast declared point count with few cached points stays cheap in every mode.
  line.series[0].values.reference.point_count = 4000000000u;
  // The last index is one below the declared count. Giving every blank its own zero point would
  // mean building almost four billion of them, so the work has to follow the cached points, not
  // the count.
  line.series[0].values.reference.point_indices = {0, 1, 2000000000u, 3999999999u};
  for (chart::BlanksMode mode : {chart::BlanksMode::Gap, chart::BlanksMode::Zero}) {
    auto vast = build_chart_series_shapes(line, {0, 0, 100, 100}, mode, {}, default_chart_series_colours(1));
    ASSERT_TRUE(vast) << vast.error().to_string();
    EXPECT_TRUE(check_chart_paths_finite(*vast).ok());
  }
  // An empty palette is an error that names the series, not a fall back to some default colour.
  EXPECT_EQ(build_chart_series_shapes(line, {0, 0, 100, 100}, chart::BlanksMode::Gap, {}, {}).error().to_string(),
            "ChartML chart series palette has invalid value: missing resolved colour for series 0");
}

TEST(CheckChartPathsFinite, NestedGroupsAreChecked) {
  text::TransformedGroup inner;
  text::Path bad;
  // The nonfinite number is in a control point, not an end point, and the path lies one group
  // down. The check must therefore look at all points of a curve and enter nested groups.
  bad.commands = {text::MoveTo{{0, 0}}, text::CurveTo{{1, 1}, {NAN, 2}, {3, 3}}};
  inner.children.push_back(text::Shape{text::PathElement{bad, std::nullopt, std::nullopt}});
  std::vector<text::PageItem> items = {text::PageItem{inner}};
  EXPECT_EQ(check_chart_paths_finite(items).error().to_string(),
            "ChartML chart geometry coordinate has invalid value: generated path contains a nonfinite point");
  // A filled rectangle has no path, so the check has nothing to refuse in it.
  EXPECT_TRUE(check_chart_paths_finite(std::vector<text::PageItem>{text::FilledRect{}}).ok());
}

// Pins the end points as well as their order: gridlines run left to right or top to bottom, and
// outward ticks start on the axis edge.
TEST(AxisMarkItems, GridlinesAndTickMarks) {
  using chart::ST_AxPos;
  using chart::ST_TickMark;
  // The right edge is at 36 + 400 = 436, the x where gridlines of a left axis end and ticks of a
  // right axis start.
  const chart::PlotRect plot{36, 12, 400, 200};  // bottom edge at 212
  struct Case {
    ST_AxPos position;
    std::optional<ST_TickMark> tick;  // none: a gridline
    // The place of the mark along its axis: a y for left and right axes, an x for top and bottom
    // ones.
    double c;
    // A tick is 4 points long in each case. Out and In lie wholly on one side of the edge, while
    // Cross is centred on it: 210 to 214 around the bottom edge at 212.
    text::Point from, to;
    double width;
  } cases[] = {
      {ST_AxPos::L, std::nullopt, 150, {36, 150}, {436, 150}, 0.5},
      {ST_AxPos::B, std::nullopt, 100, {100, 12}, {100, 212}, 0.5},
      {ST_AxPos::B, ST_TickMark::Cross, 100, {100, 210}, {100, 214}, 1.0},
      {ST_AxPos::L, ST_TickMark::In, 50, {40, 50}, {36, 50}, 1.0},
      {ST_AxPos::R, ST_TickMark::Out, 50, {436, 50}, {440, 50}, 1.0},
      {ST_AxPos::T, ST_TickMark::Out, 80, {80, 12}, {80, 8}, 1.0},
  };
  for (const Case& c : cases) {
    std::vector<text::PageItem> items;
    if (c.tick) {
      push_tick_mark_item(items, plot, c.position, *c.tick, c.c);
    } else {
      push_gridline_item(items, plot, c.position, c.c);
    }
    ASSERT_EQ(items.size(), 1u);
    const auto& e = std::get<text::Shape>(items[0].variant()).element;
    EXPECT_EQ(std::get<text::MoveTo>(e.path.commands.at(0)).to, c.from);
    EXPECT_EQ(std::get<text::LineTo>(e.path.commands.at(1)).to, c.to);
    EXPECT_EQ(e.stroke->width, c.width);
    EXPECT_FALSE(e.fill.has_value());
  }
  std::vector<text::PageItem> none;
  // A tick type of None adds no item at all, not an empty path that later code would have to skip.
  push_tick_mark_item(none, plot, ST_AxPos::B, ST_TickMark::None, 100);
  EXPECT_TRUE(none.empty());
}

// The pairs are half-open ranges of positions in the list, not the indices themselves. For 0, 1,
// 3, 4 the second run is {2, 4}, because indices 3 and 4 sit at positions 2 and 3. Passing true
// joins everything into one run.
TEST(ContiguousIndexRuns, Table) {
  using Runs = std::vector<std::pair<size_t, size_t>>;
  EXPECT_EQ(contiguous_index_runs(std::vector<uint32_t>{}, false), Runs{});
  EXPECT_EQ(contiguous_index_runs(std::vector<uint32_t>{0, 1, 3, 4}, false), (Runs{{0, 2}, {2, 4}}));
  EXPECT_EQ(contiguous_index_runs(std::vector<uint32_t>{0, 1, 3, 4}, true), (Runs{{0, 4}}));
  // Adding one to 4294967295 in 32 bits wraps to 0, so a plain "previous plus one" test would take
  // these two as neighbours. They must stay separate runs.
  EXPECT_EQ(contiguous_index_runs(std::vector<uint32_t>{4294967295u, 0}, false), (Runs{{0, 1}, {1, 2}}));
}

// Every item of a drawn chart, texts and nested groups included, has finite numbers.
bool items_finite(const std::vector<text::PageItem>& items) {
  // The path check enters nested groups by itself but does not cover text, so this walk exists to
  // reach labels at any depth. The stack holds pointers into the caller's items, which stay valid
  // because nothing is changed during the walk.
  std::vector<const std::vector<text::PageItem>*> stack{&items};
  while (!stack.empty()) {
    const auto* list = stack.back();
    stack.pop_back();
    if (!check_chart_paths_finite(*list).ok()) return false;
    for (const text::PageItem& item : *list) {
      if (const auto* g = std::get_if<text::TransformedGroup>(&item.variant())) stack.push_back(&g->children);
      if (const auto* t = std::get_if<text::PlainText>(&item.variant())) {
        if (!std::isfinite(t->x) || !std::isfinite(t->baseline)) return false;
        // Advances are checked too, since a label can start at a finite place and still have
        // glyphs with nonfinite widths.
        for (double a : t->advances)
          if (!std::isfinite(a)) return false;
      }
    }
  }
  return true;
}

TEST(DrawChart, ValuesTheReaderNeverPassesGiveOneDiagnosticOrFiniteItems) {
  // Charts built in memory, past the reader's finiteness checks, with every label part
  // and a legend: a value that is not finite refuses the chart with one diagnostic and
  // its placeholder; huge, tiny and thousands of values draw finite items.
  text::FontContext fonts{text::load_builtin_fonts()};
  std::vector<double> many;
  // Alternates the smallest negative double with a value near the largest one, so the scale has to
  // span the whole range of magnitudes.
  for (int i = 0; i < 3000; ++i) many.push_back(i % 2 ? 1.7e308 : -4.9e-324);
  // The first three sets contain a value that is not finite and must be refused. The others are
  // finite but extreme, and the fifth also has a negative zero.
  const std::vector<double> value_sets[] = {
      {1, NAN, 3}, {INFINITY, 2}, {-INFINITY}, {1.7e308, 1.7e308, -1.7e308}, {4.9e-324, 0, -0.0}, many};
  const chart::PlotFamilyKind kinds[] = {chart::PlotFamilyKind::Bar,      chart::PlotFamilyKind::Line,
                                         chart::PlotFamilyKind::Pie,      chart::PlotFamilyKind::Doughnut,
                                         chart::PlotFamilyKind::Area,     chart::PlotFamilyKind::Scatter,
                                         chart::PlotFamilyKind::Radar};
  for (const chart::PlotFamilyKind kind : kinds) {
    for (size_t v = 0; v < std::size(value_sets); ++v) {
      SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " values " + std::to_string(v));
      chart::ChartSpace space;
      chart::PlotFamily plot;
      plot.kind = kind;
      plot.data_labels.emplace();
      // Value, percentage and series name are all requested, so bad numbers also pass through the
      // formatting and placing of labels.
      plot.data_labels->show_value = plot.data_labels->show_percent = plot.data_labels->show_series_name = true;
      for (int s = 0; s < 2; ++s) {
        chart::ChartSeries series;
        series.index = series.order = static_cast<uint32_t>(s);
        series.values.reference.formula = "S!$A$1";
        series.values.reference.format_code = "General";
        series.values.reference.numbers = value_sets[v];
        series.values.reference.point_count = static_cast<uint32_t>(value_sets[v].size());
        // A scatter series uses the same numbers for x, so a value that is not finite reaches both
        // scales.
        if (kind == chart::PlotFamilyKind::Scatter) {
          series.uses_xy_wrappers = true;
          series.categories.emplace();
          series.categories->reference = series.values.reference;
        }
        plot.series.push_back(std::move(series));
      }
      if (chart::plot_family_owns_axes(kind)) {
        plot.axis_ids = {1, 2};
        for (int a = 0; a < 2; ++a) {
          chart::ChartAxis axis;
          // The second axis carries values for each kind that has axes, and in a scatter plot the
          // first does too.
          const bool value = a == 1 || kind == chart::PlotFamilyKind::Scatter;
          axis.kind = value ? chart::AxisKind::ValAx : chart::AxisKind::CatAx;
          axis.id = a + 1;
          // Axis 1 crosses 2 and axis 2 crosses 1, matching the ids stored in the plot above.
          axis.cross_axis_id = 2 - a;
          axis.position = a == 0 ? chart::ST_AxPos::B : chart::ST_AxPos::L;
          axis.major_gridlines.emplace();
          space.chart.plot_area.axes.push_back(axis);
        }
      }
      space.chart.plot_area.families = std::vector<chart::PlotFamily>{std::move(plot)};
      space.chart.legend.emplace();
      std::vector<std::string> diagnostics;
      const auto items = draw_chart_or_placeholder(space, "rId2", 400, 300, &fonts, &diagnostics);
      // One item is expected whether the chart is drawn or refused. With a font context, a refusal
      // gives a placeholder, whereas the calls above that pass nullptr get an empty list.
      ASSERT_EQ(items.size(), 1u);
      // Finite but extreme values may be drawn or refused, so zero or one diagnostic passes here.
      // The check below asks for exactly one when a value is not finite.
      EXPECT_LE(diagnostics.size(), 1u);
      EXPECT_TRUE(items_finite(items));
      const bool finite =
          std::all_of(value_sets[v].begin(), value_sets[v].end(), [](double x) { return std::isfinite(x); });
      if (!finite) {
        EXPECT_EQ(diagnostics.size(), 1u);
      }
    }
  }
}

}  // namespace chart_drawing_test
}  // namespace tavro::layout
