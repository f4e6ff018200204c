/*
 * Pins the exact wording of chart errors and the kind given to one malformed part. The first test
 * turns ready-made errors into text, including drawing errors wrapped in a ChartError, whose
 * "DrawingML" wording must come through unchanged. The second one goes through the part reader
 * instead, to see which layer reports the fault.
 */
#include "chart/chart_error.h"

#include <gtest/gtest.h>

#include "chart/chart_space.h"
#include "chart_fixtures.h"

namespace tavro::chart {
namespace chart_error_test {

TEST(ChartError, TextForms) {
  const struct {
    ChartError error;
    const char* want;
  } cases[] = {
      {ChartError::missing("c:chart"), "ChartML requires c:chart"},
      {ChartError::unexpected("c:x"), "unexpected ChartML element: c:x"},
      {ChartError::duplicate("c:axId 1"), "ChartML contains duplicate c:axId 1"},
      {chart_invalid_attribute_error("dispBlanksAs", "val", "<missing>"),
       "ChartML dispBlanksAs has invalid @val: <missing>"},
      {ChartError::invalid_value("c:plotArea", "typed plot area requires exactly one plot family"),
       "ChartML c:plotArea has invalid value: typed plot area requires exactly one plot family"},
      {ChartError(drawing::ShapePropertiesError(drawing::GeometryError::invalid_attribute("prstGeom", "prst", "zz"))),
       "DrawingML prstGeom has invalid @prst: zz"},
      {ChartError(drawing::TextError::missing_body_properties()), "DrawingML txBody requires bodyPr"},
      {ChartError::missing_end("c:ser"), "missing required element: closing c:ser"},
      {missing_source_linked_error(), "ChartML numFmt has invalid @sourceLinked: <missing>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.to_string(), c.want);
}

TEST(ChartError, UnterminatedSeriesIsTheXmlError) {
  // The c:ser is still open when c:pieChart closes, so the tags do not match. That has to surface
  // as an XML read error, not as the missing closing c:ser from the table above.
  const std::string part = testing::chart_space("<c:pieChart><c:ser><c:idx val=\"0\"/></c:pieChart>");
  auto r = read_chart_space_part(part);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ChartError::Kind::XmlRead);
}

}  // namespace chart_error_test
}  // namespace tavro::chart
