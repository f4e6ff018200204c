#include "chart/drawingml_fragment.h"

#include <gtest/gtest.h>

#include "chart_fixtures.h"

namespace tavro::chart {
namespace {

TEST(ReadChartShapeProperties, KeepsTheFragmentAfterTheRootCheck) {
  const auto scope = chart_default_namespace_scope();
  auto sp = read_chart_shape_properties("<c:spPr><a:ln w=\"1\"/><x:y xmlns:x=\"urn:x\"/></c:spPr>", scope);
  ASSERT_TRUE(sp);
  EXPECT_EQ(sp->xml, "<c:spPr><a:ln w=\"1\"/><x:y xmlns:x=\"urn:x\"/></c:spPr>");
  EXPECT_EQ(testing::outcome(read_chart_shape_properties(" ", scope)), "error: ChartML requires XML root");
  EXPECT_EQ(testing::outcome(read_chart_text_properties(R"(<c:txPr xmlns:a="urn:a"/>)", scope)),
            "error: ChartML c:txPr has invalid @xmlns:a: urn:a");
}

}  // namespace
}  // namespace tavro::chart
