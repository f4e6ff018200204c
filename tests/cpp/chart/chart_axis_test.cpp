/*
 * Checks how a ChartML axis fragment is read: required children, namespaces, value ranges,
 * defaults and the retention of unknown markup. Failures are compared by their exact error text,
 * so a change of wording in the reader breaks these tables. The success case inspects the fields
 * of the axis it gets back.
 */
#include "chart/chart_axis.h"

#include <gtest/gtest.h>

#include "chart_fixtures.h"

namespace tavro::chart {
namespace chart_axis_test {

// The children an axis cannot do without; a row that drops one spells the others out by hand.
const std::string kRequired =
    R"(<c:axId val="1"/><c:scaling/><c:axPos val="b"/><c:crossAx val="2"/>)";

// Reads in the default chart scope, so fragments may use the c: prefix without declaring it.
std::string axis_outcome(std::string_view raw) {
  return testing::outcome(read_axis_fragment(raw, chart_default_namespace_scope()));
}

// Names are matched by namespace: c: rebound to urn:x is refused, and an axId in urn:x does not
// satisfy the requirement. An empty axis reports c:axId first, though the other children are
// missing too. For input cut off inside c:title and c:tx, the error names c:title, the axis's
// direct child, rather than the innermost open element.
TEST(ReadAxisFragment, Errors) {
  const struct {
    std::string raw;
    const char* want;
  } cases[] = {
      {"<c:valAx>" + kRequired + "</c:valAx>", "ok"},
      {"<c:valAx/>", "error: ChartML requires c:axId"},
      {" <!--c--> ", "error: ChartML requires ChartML axis"},
      {"<c:fooAx/>", "error: unexpected ChartML element: c:fooAx"},
      {R"(<c:valAx xmlns:c="urn:x">)" + kRequired + "</c:valAx>", "error: ChartML c:valAx has invalid @namespace: urn:x"},
      {"<x:valAx>" + kRequired + "</x:valAx>", "error: unexpected ChartML element: x:valAx"},
      {"<c:catAx>" + kRequired + R"(<c:axId val="3"/></c:catAx>)", "error: ChartML contains duplicate c:axId"},
      {R"(<c:catAx><x:axId xmlns:x="urn:x" val="1"/><c:scaling/><c:axPos val="b"/><c:crossAx val="2"/></c:catAx>)",
       "error: ChartML requires c:axId"},
      {R"(<c:catAx><c:axId val="1"/><c:axPos val="b"/><c:crossAx val="2"/></c:catAx>)", "error: ChartML requires c:scaling"},
      {R"(<c:catAx><c:axId val="1"/><c:scaling/><c:crossAx val="2"/></c:catAx>)", "error: ChartML requires c:axPos"},
      {R"(<c:catAx><c:axId val="1"/><c:scaling/><c:axPos val="b"/></c:catAx>)", "error: ChartML requires c:crossAx"},
      {"<c:catAx>" + kRequired, "error: missing required element: closing c:catAx"},
      {"<c:catAx>" + kRequired + "<c:title><c:tx>", "error: missing required element: closing c:title"},
      {R"(<c:catAx><c:axId val="1"/><c:scaling/><c:axPos val="B"/><c:crossAx val="2"/></c:catAx>)",
       "error: ChartML axPos has invalid @val: B"},
      {"<c:catAx>" + kRequired + R"(<c:tickLblPos val="outside"/></c:catAx>)",
       "error: ChartML tickLblPos has invalid @val: outside"},
  };
  for (const auto& c : cases) EXPECT_EQ(axis_outcome(c.raw), c.want) << c.raw;
}

// The accepted range joins signed and unsigned 32-bit integers, -2147483648 to 4294967295. -1 and
// 4294967295 must stay distinct, so the value cannot be held in 32 bits. Whitespace is not
// trimmed: " 7" fails, and its message shows two spaces, one of them from the value.
TEST(ReadAxisFragment, AxisIdValues) {
  const struct {
    const char* val;
    const char* want;
  } cases[] = {{"-1", "-1"},
               {"4294967295", "4294967295"},
               {"+7", "7"},
               {"-2147483648", "-2147483648"},
               {"4294967296", "error: ChartML axId has invalid @val: 4294967296"},
               {"-2147483649", "error: ChartML axId has invalid @val: -2147483649"},
               {"+", "error: ChartML axId has invalid @val: +"},
               {" 7", "error: ChartML axId has invalid @val:  7"},
               {"7.0", "error: ChartML axId has invalid @val: 7.0"},
               {"", "error: ChartML axId has invalid @val: "}};
  for (const auto& c : cases) {
    auto r = read_axis_id_value(std::string(R"(<c:axId val=")") + c.val + "\"/>", "axId");
    EXPECT_EQ(r ? std::to_string(r->value) : "error: " + r.error().to_string(), c.want) << c.val;
  }
}

// The children come in an unusual order on purpose of the table of fields below: reading does not
// depend on their sequence, either in the axis or inside c:scaling.
TEST(ReadAxisFragment, DefaultsPositionsAndScaling) {
  auto axis = read_axis_fragment(R"(<c:valAx><!--first--><c:crossAx val="2"/><c:axPos val="l"/><c:delete/>)"
                                 R"(<c:scaling><c:max val="9"/><c:logBase val="10"/></c:scaling>)"
                                 R"(<c:axId val="1"/><c:title><c:tx><c:rich><a:p/></c:rich></c:tx></c:title>)"
                                 R"(<c:custom/></c:valAx>)",
                                 chart_default_namespace_scope());
  ASSERT_TRUE(axis) << axis.error().to_string();
  EXPECT_EQ(axis->kind, AxisKind::ValAx);
  // c:delete without a val attribute counts as true.
  EXPECT_TRUE(axis->delete_axis);
  EXPECT_EQ(axis->position, ST_AxPos::L);
  // An absent major tick mark stays unset, whereas the absent label position on the next line gets
  // a default.
  EXPECT_FALSE(axis->major_tick_mark);
  EXPECT_EQ(axis->tick_label_position, ST_TickLblPos::NextTo);
  EXPECT_EQ(axis->scaling.max, 9.0);
  EXPECT_EQ(axis->scaling.log_base, 10.0);
  ASSERT_TRUE(axis->title);
  // The title is kept as read; its rich text, lacking a:bodyPr, is not typed, and that
  // does not fail the axis.
  EXPECT_EQ(axis->title->element.retained.extra_xml.at(0), "<c:tx><c:rich><a:p/></c:rich></c:tx>");
  EXPECT_FALSE(axis->title->rich_text);
  ASSERT_TRUE(axis->title->rich_text_error);
  EXPECT_EQ(axis->title->rich_text_error->to_string(), "DrawingML txBody requires bodyPr");
  EXPECT_EQ(axis->retained.extra_xml, (std::vector<std::string>{"<!--first-->", "<c:custom/>"}));
  // These are not plain child indexes: c:custom is the eighth child, yet its position is 14.
  EXPECT_EQ(axis->retained.extra_xml_positions, (std::vector<uint32_t>{0, 14}));
}

// A logarithm base of 1000 passes, while 1 and 1000.5 are out of range. NaN fails earlier, as an
// unreadable @val, hence the different message. Equal minimum and maximum are allowed; only a
// minimum above the maximum is refused.
TEST(ReadAxisScaling, Checks) {
  const struct {
    const char* scaling;
    const char* want;
  } cases[] = {
      {R"(<c:logBase val="1"/>)", "error: ChartML c:logBase has invalid value: 1"},
      {R"(<c:logBase val="1000"/>)", "ok"},
      {R"(<c:logBase val="1000.5"/>)", "error: ChartML c:logBase has invalid value: 1000.5"},
      {R"(<c:logBase val="NaN"/>)", "error: ChartML logBase has invalid @val: NaN"},
      {R"(<c:min val="5"/><c:max val="1"/>)", "error: ChartML c:scaling has invalid value: minimum 5 exceeds maximum 1"},
      {R"(<c:min val="5"/><c:max val="5"/>)", "ok"},
      {R"(<c:min val="1"/><c:min val="2"/>)", "error: ChartML contains duplicate c:min"},
      {R"(<c:orientation val="maxmin"/>)", "error: ChartML orientation has invalid @val: maxmin"},
  };
  for (const auto& c : cases) {
    // The rest of the axis is complete and valid, so the outcome depends on the scaling children
    // alone.
    const std::string raw = R"(<c:valAx><c:axId val="1"/><c:scaling>)" + std::string(c.scaling) +
                            R"(</c:scaling><c:axPos val="b"/><c:crossAx val="2"/></c:valAx>)";
    EXPECT_EQ(axis_outcome(raw), c.want) << c.scaling;
  }
}

}  // namespace chart_axis_test
}  // namespace tavro::chart
