/*
 * Reads whole chart parts with read_chart_space_part and checks what becomes typed, what is kept
 * as raw XML and which error comes out. Most inputs are built by chart_space from plot area
 * markup, while the retention and error tests write the root themselves to control its attributes.
 * A plot area is either typed, with one plot family and its axes, or opaque, with its children
 * retained as they stand. Retained pieces carry positions that place them among the typed
 * children, and several tests pin those numbers.
 */
#include "chart/chart_space.h"

#include <gtest/gtest.h>

#include <string>

#include "chart_fixtures.h"

namespace tavro::chart {
namespace chart_space_test {

using testing::axis;
using testing::axis_ids;
using testing::axis_pair;
using testing::chart_space;
using testing::outcome;
using testing::series;
using testing::xy_series;

// "typed bar: 1 series, axes 1 2" or "opaque: 3 children".
std::string plot_area_summary(const std::string& part) {
  // A read error is returned as text, so the same table can hold good and bad plot areas.
  auto space = read_chart_space_part(part);
  if (!space) return "error: " + space.error().to_string();
  const PlotArea& area = space->chart.plot_area;
  // The count includes the c:layout that chart_space adds: bubbleChart alone gives 2, not 1.
  if (!area.is_typed()) return "opaque: " + std::to_string(area.retained.extra_xml.size()) + " children";
  // A typed area has its families set and holds at least one, which the check above has to
  // establish before this access.
  const PlotFamily& f = area.families->front();
  std::string out = "typed " + std::string(plot_family_local_name(f.kind)) + ": " + std::to_string(f.series.size()) +
                    " series, axes";
  // A pie has no axes, so its summary ends in the bare word "axes".
  for (const auto& a : area.axes) out += " " + std::to_string(a.id);
  return out;
}

// Two plot elements make the area opaque even when each could be typed alone: layout, bar, line
// and two axes give 5 children. An area with axes but no plot is opaque as well. In the missing
// axis row the plot names 10 and 20 while the area holds 10 and 30, so 20 cannot be resolved.
TEST(ReadChartSpacePart, PlotFamilies) {
  const struct {
    std::string plot;
    const char* want;
  } cases[] = {
      {R"(<c:barChart><c:barDir val="col"/><c:grouping val="clustered"/>)" + series() + axis_ids() +
           "</c:barChart>" + axis_pair(),
       "typed barChart: 1 series, axes 1 2"},
      {R"(<c:lineChart><c:grouping val="standard"/>)" + series() + series(1) + axis_ids() + "</c:lineChart>" +
           axis_pair(),
       "typed lineChart: 2 series, axes 1 2"},
      {"<c:pieChart><c:varyColors val=\"1\"/>" + series() + "</c:pieChart>", "typed pieChart: 1 series, axes"},
      {"<c:doughnutChart>" + series() + R"(<c:holeSize val="60"/></c:doughnutChart>)",
       "typed doughnutChart: 1 series, axes"},
      {R"(<c:areaChart><c:grouping val="stacked"/>)" + series() + axis_ids() + "</c:areaChart>" + axis_pair(),
       "typed areaChart: 1 series, axes 1 2"},
      {R"(<c:scatterChart><c:scatterStyle val="lineMarker"/>)" + xy_series() + axis_ids() + "</c:scatterChart>" +
           axis("valAx", 1, 2) + axis("valAx", 2, 1),
       "typed scatterChart: 1 series, axes 1 2"},
      {R"(<c:radarChart><c:radarStyle val="marker"/>)" + series() + axis_ids() + "</c:radarChart>" + axis_pair(),
       "typed radarChart: 1 series, axes 1 2"},
      // Opaque plot areas: nothing inside is read, so invalid content passes.
      {R"(<c:barChart><c:barDir val="col"/></c:barChart><c:lineChart/>)" + axis_pair(), "opaque: 5 children"},
      {"<c:bar3DChart><c:bogus/></c:bar3DChart>", "opaque: 2 children"},
      {"<c:bubbleChart/>", "opaque: 2 children"},
      {"<c:ofPieChart/>", "opaque: 2 children"},
      {axis_pair(), "opaque: 3 children"},
      // A plot element in a foreign namespace does not count.
      {R"(<x:barChart xmlns:x="urn:x"/><c:pieChart>)" + series() + "</c:pieChart>", "typed pieChart: 1 series, axes"},
      // A typed view is validated as a whole.
      {R"(<c:barChart><c:barDir val="col"/><c:grouping val="clustered"/>)" + series() +
           R"(<c:axId val="10"/><c:axId val="20"/></c:barChart>)" + axis("catAx", 10, 30) + axis("valAx", 30, 10),
       "error: ChartML c:axId has invalid value: plot references missing axis 20"},
      {"<c:pieChart>" + series() + "</c:pieChart>" + axis_pair(),
       "error: ChartML c:plotArea has invalid value: pie and doughnut plot areas must not own axes"},
  };
  for (const auto& c : cases) EXPECT_EQ(plot_area_summary(chart_space(c.plot)), c.want) << c.plot;
}

// The position of c:spPr depends on the typed child just before it, not on how many came earlier.
// After the second axis it is 3; after the bar chart it is 1, although the two axes were read by
// then. The family thus ranks ahead of the axes whatever the input order.
TEST(ReadChartSpacePart, TypedViewPositions) {
  const std::string bar = R"(<c:barChart><c:barDir val="col"/><c:grouping val="clustered"/>)" + series() +
                          axis_ids() + "</c:barChart>";
  for (const auto& [content, spPr] : {std::pair{bar + axis_pair() + "<c:spPr/>", 3u},
                                      std::pair{axis_pair() + bar + "<c:spPr/>", 1u}}) {
    // The loop uses fatal assertions, so a failure in the first ordering leaves the second one
    // unchecked.
    auto space = read_chart_space_part(chart_space(content));
    ASSERT_TRUE(space) << space.error().to_string();
    const RetainedXml& kept = space->chart.plot_area.retained;
    // The bar chart and both axes became typed, so c:layout and c:spPr are what remains as raw
    // XML. An extra entry would mean a typed child was kept twice.
    ASSERT_EQ(kept.extra_xml.size(), 2u);
    EXPECT_EQ(kept.extra_xml[0], "<c:layout/>");
    EXPECT_EQ(kept.extra_xml_positions[0], 0u);
    EXPECT_EQ(kept.extra_xml[1], "<c:spPr/>");
    EXPECT_EQ(kept.extra_xml_positions[1], spPr);
  }
}

TEST(ReadChartSpacePart, ChartSettingsAndRetention) {
  const std::string pie = "<c:pieChart>" + series() + "</c:pieChart>";
  // This root is written by hand because chart_space has no room for extra attributes or for
  // siblings of c:chart.
  const std::string part = R"(<?xml version="1.0"?><c:chartSpace )" + std::string(testing::kDecls) +
                           R"( xmlns:mc="urn:mc" x="1"><c:date1904 val="0"/><!--note--><mc:AlternateContent/>)"
                           R"(<c:chart><c:autoTitleDeleted/><c:plotArea>)" +
                           pie + R"(</c:plotArea><c:legend><c:legendPos val="r"/></c:legend>)"
                                 R"(<c:dispBlanksAs val="zero"/></c:chart><c:spPr><a:noFill/></c:spPr>)"
                                 R"(<c:externalData r:id="rId1"/></c:chartSpace>)";
  auto space = read_chart_space_part(part);
  ASSERT_TRUE(space) << space.error().to_string();
  // The element stands without a val attribute, and its mere presence counts as true.
  EXPECT_TRUE(space->chart.auto_title_deleted);
  // The part has no c:plotVisOnly, so this checks the default.
  EXPECT_TRUE(space->chart.plot_visible_only);
  EXPECT_EQ(space->chart.display_blanks_as, ST_DispBlanksAs::Zero);
  ASSERT_TRUE(space->chart.legend);
  // The legend position is not turned into a field; it stays in the legend's own retained XML.
  EXPECT_EQ(space->chart.legend->retained.extra_xml.at(0), R"(<c:legendPos val="r"/>)");
  ASSERT_TRUE(space->shape_properties);
  ASSERT_TRUE(space->shape_properties->fill);
  EXPECT_TRUE(std::holds_alternative<drawing::NoFill>(*space->shape_properties->fill));
  // The root also declares c, a and r. These must not show up here, since the list holds just the
  // additional declarations; the plain attribute x goes to a separate list.
  EXPECT_EQ(space->extra_namespaces, (AttributeList{{"xmlns:mc", "urn:mc"}}));
  EXPECT_EQ(space->extra_attributes, (AttributeList{{"x", "1"}}));
  const RetainedXml& kept = space->retained;
  // Four of the six children are kept; c:chart and c:spPr have typed fields and must not appear
  // again.
  ASSERT_EQ(kept.extra_xml.size(), 4u);
  EXPECT_EQ(kept.extra_xml[0], R"(<c:date1904 val="0"/>)");
  EXPECT_EQ(kept.extra_xml[1], "<!--note-->");
  // A comment has no schema slot. It takes the one after c:date1904, which is slot 0, and so stays
  // behind that element.
  EXPECT_EQ(kept.extra_xml_positions[1], 1u);
  EXPECT_EQ(kept.extra_xml[2], "<mc:AlternateContent/>");
  EXPECT_EQ(kept.extra_xml[3], R"(<c:externalData r:id="rId1"/>)");
  // Positions are schema slots, not a count of siblings: five nodes come before c:externalData
  // here, but its slot is 10.
  EXPECT_EQ(kept.extra_xml_positions[3], 10u);
}

TEST(ReadChartSpacePart, Errors) {
  // This plot area is valid by itself, so in the rows that use it the error has to come from the
  // markup around it.
  const std::string pie_area = "<c:plotArea><c:pieChart>" + series() + "</c:pieChart></c:plotArea>";
  const std::string decls(testing::kDecls);
  // The root's namespace is judged before its name, so an unprefixed chartSpace reports a missing
  // namespace although the c prefix is declared. Child names are resolved with their own
  // declarations too: a c:plotArea that rebinds c to another namespace is no chart plot area, and
  // the required one is then missing. In the last row the foreign plotArea is passed over and the
  // empty c:plotArea is enough, since it is read as opaque.
  const struct {
    std::string part;
    const char* want;
  } cases[] = {
      {"<?xml version=\"1.0\"?>", "error: ChartML requires c:chartSpace"},
      {"<c:chartSpace " + decls + "/>", "error: ChartML requires c:chart"},
      {"<c:chartSpace/>", "error: ChartML chartSpace has invalid @namespace: <missing>"},
      {R"(<chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"/>)",
       "error: ChartML chartSpace has invalid @namespace: <missing>"},
      {R"(<c:chartSpace xmlns:c="urn:other"/>)", "error: ChartML chartSpace has invalid @namespace: urn:other"},
      {R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="urn:a"/>)",
       "error: ChartML c:chartSpace has invalid @xmlns:a: urn:a"},
      {"<c:space " + decls + "/>", "error: unexpected ChartML element: c:space"},
      {"<c:chartSpace " + decls + "><c:chart>" + pie_area + "</c:chart><c:chart>" + pie_area + "</c:chart></c:chartSpace>",
       "error: ChartML contains duplicate c:chart"},
      {"<c:chartSpace " + decls + "><c:date1904/></c:chartSpace>", "error: ChartML requires c:chart"},
      {"<c:chartSpace " + decls + "><c:chart><c:title/></c:chart></c:chartSpace>", "error: ChartML requires c:plotArea"},
      {"<c:chartSpace " + decls + "><c:chart/></c:chartSpace>", "error: ChartML requires c:plotArea"},
      {"<c:chartSpace " + decls + "><c:chart>" + pie_area + "<c:dispBlanksAs/></c:chart></c:chartSpace>",
       "error: ChartML dispBlanksAs has invalid @val: <missing>"},
      {"<c:chartSpace " + decls + "><c:chart>" + pie_area + R"(<c:dispBlanksAs val="Gap"/></c:chart></c:chartSpace>)",
       "error: ChartML dispBlanksAs has invalid @val: Gap"},
      {"<c:chartSpace " + decls + "><c:chart>" + pie_area + "</c:chart>",
       "error: missing required element: closing c:chartSpace"},
      {"<c:chartSpace " + decls + "><c:chart>" + pie_area + R"(</c:chart><c:spPr xmlns:a="urn:z"/></c:chartSpace>)",
       "error: ChartML c:spPr has invalid @xmlns:a: urn:z"},
      {"<c:chartSpace " + decls + R"(><c:chart><c:plotArea xmlns:c="urn:q"/></c:chart></c:chartSpace>)",
       "error: ChartML requires c:plotArea"},
      {"<c:chartSpace " + decls + R"(><c:chart><x:plotArea xmlns:x="urn:q"/><c:plotArea/></c:chart></c:chartSpace>)",
       "ok"},
  };
  // The model is dropped here and success shows as "ok", so these rows say nothing about the
  // content that was read.
  for (const auto& c : cases) EXPECT_EQ(outcome(read_chart_space_part(c.part)), c.want) << c.part;
}

}  // namespace chart_space_test
}  // namespace tavro::chart
