/*
 * Checks the readers for small chart elements that hold a single value, either in the val
 * attribute or as text. Each returns the value together with a record of the extra attributes and
 * XML that came with it. Malformed input, foreign namespaces and unexpected children must give an
 * error.
 */
#include "chart/value_elements.h"

#include <gtest/gtest.h>

#include "chart_fixtures.h"

namespace tavro::chart {
namespace value_elements_test {

// Brackets set an empty value apart from a missing one, which prints as "none". Extra attributes
// and XML follow, each after a space, so a retained blank shows up as part of a run of spaces.
std::string value_of(std::string_view raw, std::string_view local) {
  auto r = read_value_element(raw, local);
  if (!r) return "error: " + r.error().to_string();
  std::string out = r->value ? "[" + *r->value + "]" : "none";
  for (const auto& a : r->record.extra_attributes) out += " " + a.name + "=" + a.value;
  for (const auto& x : r->record.extra_xml.extra_xml) out += " " + x;
  return out;
}

TEST(ReadValueElement, Table) {
  const struct {
    const char* raw;
    const char* want;
  } cases[] = {
      {R"(<c:gapWidth val="&lt;1" x="2"/>)", "[<1] x=2"},
      {R"(<gapWidth/>)", "none"},
      {R"(<c:gapWidth val="1"> <!--k--></c:gapWidth>)", "[1]   <!--k-->"},
      {R"(<c:gapWidth val="1"><c:x/></c:gapWidth>)", "error: unexpected ChartML element: gapWidth"},
      {R"(<c:gapWidth val="1">)", "error: missing required element: closing gapWidth"},
      {"<!--only-->", "error: ChartML requires gapWidth"},
      {R"(<c:overlap val="1"/>)", "error: unexpected ChartML element: c:overlap"},
      {R"(<c:gapWidth xmlns:c="urn:x" val="1"/>)", "error: ChartML c:gapWidth has invalid @xmlns:c: urn:x"},
      {R"(<c:gapWidth val="1" val="2"/>)", "error: XML attribute error: "},
  };
  for (const auto& c : cases) {
    const std::string got = value_of(c.raw, "gapWidth");
    // Matches only the start of the result, as the attribute error continues with further detail.
    EXPECT_EQ(got.substr(0, std::string_view(c.want).size()), c.want) << c.raw;
  }
}

TEST(ReadTextElement, Table) {
  const auto scope = chart_default_namespace_scope();
  const struct {
    const char* raw;
    const char* want;
  } cases[] = {
      {"<c:f>a&amp;b<![CDATA[<c>]]>&#x41;&nbsp;</c:f>", "a&b<c>A&nbsp;"},
      {"<c:f/>", ""},
      {"<c:f> x </c:f>", " x "},
      {"<c:f><c:g/></c:f>", "error: unexpected ChartML element: c:g"},
      {"<c:f><![CDATA[\xff]]></c:f>", "error: ChartML c:f has invalid value: cannot decode input using UTF-8: "},
      {"<c:f>", "error: missing required element: closing c:f"},
      {"", "error: ChartML requires c:f"},
      {"<x:f/>", "error: unexpected ChartML element: x:f"},
      {R"(<x:f xmlns:x="urn:x"/>)", "error: ChartML x:f has invalid @namespace: urn:x"},
  };
  for (const auto& c : cases) {
    auto r = read_text_element(c.raw, "f", scope);
    const std::string got = r ? r->value : "error: " + r.error().to_string();
    EXPECT_EQ(got.substr(0, std::string_view(c.want).size()), c.want) << c.raw;
    if (r) {
      // A prefix match alone would accept any text for the empty case, so successful reads must
      // agree in length too. Errors are exempt because their tails may vary.
      EXPECT_EQ(got.size(), std::string_view(c.want).size()) << c.raw;
    }
  }
  auto kept = read_text_element("<c:f><!--a-->x<?p?></c:f>", "f", scope);
  ASSERT_TRUE(kept);
  // Positions tell which side of the text an item was on: the comment before x gets 0, the
  // processing instruction after it gets 1.
  EXPECT_EQ(kept->record.extra_xml.extra_xml_positions, (std::vector<uint32_t>{0, 1}));
}

TEST(ReadBooleanAndU32ValueElements, Table) {
  // A boolean element without val means true.
  EXPECT_TRUE(read_boolean_value_element("<c:delete/>", "delete")->value);
  EXPECT_FALSE(read_boolean_value_element(R"(<c:delete val="0"/>)", "delete")->value);
  EXPECT_EQ(testing::outcome(read_boolean_value_element(R"(<c:delete val="yes"/>)", "delete")),
            "error: ChartML delete has invalid @val: yes");
  EXPECT_EQ(read_u32_value_element(R"(<c:idx val="+7"/>)", "idx")->value, 7u);
  // Numbers have no such default, so a missing val is an error, although a leading plus sign is
  // accepted.
  EXPECT_EQ(testing::outcome(read_u32_value_element("<c:idx/>", "idx")), "error: ChartML idx has invalid @val: <missing>");
}

}  // namespace value_elements_test
}  // namespace tavro::chart
