// Tests of src/chart/drawingml_fragment.cpp.
#include "chart/drawingml_fragment.h"

#include <gtest/gtest.h>

#include <string>

#include "chart/chart_space.h"
#include "chart_fixtures.h"

namespace tavro::chart {
namespace drawingml_fragment_test {

// Prefixes are free, but this name must match exactly for an element to count as DrawingML; the
// cases bind it to both a and x.
constexpr std::string_view kDml = "http://schemas.openxmlformats.org/drawingml/2006/main";

// Drops the parsed value and keeps only "ok" or the error text, since these cases are about
// acceptance.
std::string text_properties(std::string_view raw) {
  auto r = read_chart_text_properties(raw, chart_default_namespace_scope());
  return r ? std::string("ok") : "error: " + r.error().to_string();
}

// A foreign element is refused only where its local name would make it typed content. So o:p
// directly under txPr fails, while x:q inside bodyPr and x:y inside an extension pass. Rows that
// use the a prefix without declaring it rely on the default scope to bind it.
TEST(ChartDrawingMl, TextPropertiesChecks) {
  const std::string dml(kDml);
  const std::pair<std::string, std::string> cases[] = {
      {"<c:txPr xmlns:a=\"" + dml + "\"><a:bodyPr/></c:txPr>", "ok"},
      {"<c:txPr xmlns:a=\"urn:x\"><a:bodyPr/></c:txPr>", "error: ChartML c:txPr has invalid @xmlns:a: urn:x"},
      // DrawingML under another prefix is still DrawingML.
      {"<c:txPr xmlns:x=\"" + dml + "\"><x:bodyPr/><x:p/></c:txPr>", "ok"},
      // A paragraph in another namespace would become a:p.
      {"<c:txPr xmlns:o=\"urn:o\"><a:bodyPr/><o:p/></c:txPr>",
       "error: ChartML txPr has invalid @namespace: foreign DrawingML content would be converted to typed content"},
      {"<c:txPr><a:bodyPr><a:extLst><a:ext uri=\"u\"><x:y xmlns:x=\"urn:x\"><a:p/></x:y></a:ext></a:extLst>"
       "</a:bodyPr></c:txPr>",
       "ok"},
      {"<c:txPr><a:bodyPr><x:q xmlns:x=\"urn:x\"/></a:bodyPr><a:p/></c:txPr>", "ok"},
      {"<!-- only -->", "error: ChartML requires XML root"},
      {"<c:txPr/>", "error: DrawingML txBody requires bodyPr"},
      {"<c:txPr><a:bodyPr lIns=\"x\"/></c:txPr>", "error: DrawingML bodyPr has invalid @lIns: x"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(text_properties(in), out) << in;
}

// The same rule holds for shapes: a foreign element with an unknown name is retained, but a
// foreign ln is an error because it would be taken for the outline.
TEST(ChartDrawingMl, ShapePropertiesChecks) {
  const auto scope = chart_default_namespace_scope();
  auto sp = read_chart_shape_properties("<c:spPr><a:ln w=\"1\"/><x:y xmlns:x=\"urn:x\"/></c:spPr>", scope);
  ASSERT_TRUE(sp) << sp.error().to_string();
  EXPECT_TRUE(sp->line);
  // Only x:y is retained; a:ln went into the typed line field and must not be stored a second
  // time.
  ASSERT_EQ(sp->retained.size(), 1u);
  EXPECT_EQ(testing::outcome(read_chart_shape_properties("<c:spPr><o:ln xmlns:o=\"urn:o\"/></c:spPr>", scope)),
            "error: ChartML spPr has invalid @namespace: foreign DrawingML content would be converted to typed "
            "content");
  EXPECT_EQ(testing::outcome(read_chart_shape_properties("<c:spPr><a:prstGeom/></c:spPr>", scope)),
            "error: DrawingML prstGeom requires @prst");
  // The input is read again to look at the kind, which tells callers that the fault came from the
  // shape content without parsing the message.
  auto error = read_chart_shape_properties("<c:spPr><a:prstGeom/></c:spPr>", scope);
  EXPECT_EQ(error.error().kind(), ChartError::Kind::DrawingShape);
}

TEST(ChartDrawingMl, ForeignElements) {
  const auto scope = chart_default_namespace_scope();
  // Only the outermost foreign element is listed, with its source text intact: x:b comes along
  // inside x:a and gets no entry of its own. The search does go down through DrawingML, which is
  // how y:c inside a:p is found. Entries follow document order.
  auto list = collect_foreign_elements(
      "<c:txPr><a:bodyPr/><x:a xmlns:x=\"urn:x\"><x:b/></x:a><a:p><y:c xmlns:y=\"urn:y\"/></a:p><z:d/></c:txPr>",
      scope, "txPr");
  ASSERT_TRUE(list) << list.error().to_string();
  // z is bound nowhere, so it is not DrawingML either.
  EXPECT_EQ(*list, (std::vector<std::string>{"<x:a xmlns:x=\"urn:x\"><x:b/></x:a>", "<y:c xmlns:y=\"urn:y\"/>",
                                             "<z:d/>"}));
  // The root is checked by the local name passed in, and text that ends before the root closes is
  // an error even though its children were complete.
  const std::pair<const char*, const char*> errors[] = {
      {"", "ChartML requires txPr"},
      {"<c:spPr/>", "unexpected ChartML element: c:spPr"},
      {"<c:txPr><a:bodyPr/>", "missing required element: closing txPr"},
  };
  for (const auto& [in, out] : errors)
    EXPECT_EQ(testing::outcome(collect_foreign_elements(in, scope, "txPr")), std::string("error: ") + out) << in;
}

TEST(ChartDrawingMl, StoredOnce) {
  std::optional<ChartTextProperties> slot;
  ChartTextProperties first;
  // One paragraph marks the first value, so the size check below can tell it from the empty value
  // offered second.
  first.paragraphs.emplace_back();
  ASSERT_TRUE(set_chart_text_properties_once(slot, first));
  EXPECT_EQ(testing::outcome(set_chart_text_properties_once(slot, ChartTextProperties{})),
            "error: ChartML contains duplicate c:txPr");
  EXPECT_EQ(slot->paragraphs.size(), 1u);
  std::optional<ChartShapeProperties> shape;
  // An empty value still fills the slot: what counts is that one was stored, not that it holds
  // anything.
  ASSERT_TRUE(set_chart_shape_properties_once(shape, {}));
  EXPECT_EQ(testing::outcome(set_chart_shape_properties_once(shape, {})), "error: ChartML contains duplicate c:spPr");
}

TEST(ChartDrawingMl, SecondTextPropertiesOfAnAxis) {
  // Puts the repeated txPr on the category axis of a complete chart part, to show that the
  // store-once error comes through the top-level reader unchanged.
  const std::string part = testing::chart_space(
      "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + testing::series() +
      testing::axis_ids() + "</c:barChart>" +
      testing::axis("catAx", 1, 2, "<c:txPr><a:bodyPr/></c:txPr><c:txPr><a:bodyPr/></c:txPr>") +
      testing::axis("valAx", 2, 1));
  EXPECT_EQ(testing::outcome(read_chart_space_part(part)), "error: ChartML contains duplicate c:txPr");
}

}  // namespace drawingml_fragment_test
}  // namespace tavro::chart
