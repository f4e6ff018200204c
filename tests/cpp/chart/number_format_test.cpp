/*
 * Checks the number format code from both ends: applying a code to a value, and reading the numFmt
 * element that carries it. Two helpers turn results and errors into strings so that tables can
 * compare them directly. Applying supports a small set of codes and refuses the rest, while
 * reading accepts codes that applying would reject, such as "#,##0". Data labels sit on top of the
 * first part and fall back to General when they have no format.
 */
#include "chart/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tavro::chart {
namespace number_format_test {

// Keeps success and failure in one string, so a row needs a single expected text.
std::string applied(std::string_view code, double x) {
  auto r = apply_number_format_code(code, x);
  return r ? *r : "error: " + r.error().to_string();
}

TEST(ApplyNumberFormatCode, Table) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* code;
    double value;
    const char* want;
  } cases[] = {
      {"0", 2.5, "2"},
      {"0", 3.5, "4"},
      {"0", -0.4, "-0"},
      {"0.00", 0.125, "0.12"},
      {"0.00", 1.005, "1.00"},
      {"0.00", 1234.5678, "1234.57"},
      {"0%", 0.256, "26%"},
      {"0.0%", 0.256, "25.6%"},
      {"General", 1, "1"},
      {"General", 1.0 / 3, "0.3333333333333333"},
      {"General", -0.0, "-0"},
      {"General", 100, "100"},
      {"General", 1e21, "1000000000000000000000"},
      {"General", 1.5e-7, "0.00000015"},
      {"0%", 1e307, "error: ChartML c:numFmt value has invalid value: inf"},
      {"0", std::nan(""), "error: ChartML c:numFmt value has invalid value: NaN"},
      {"#,##0", 1, "error: ChartML c:numFmt/@formatCode projection has invalid value: #,##0"},
      {"0.%", 1, "error: ChartML c:numFmt/@formatCode projection has invalid value: 0.%"},
      {"general", 1, "error: ChartML c:numFmt/@formatCode projection has invalid value: general"},
      {"General%", 1, "error: ChartML c:numFmt/@formatCode projection has invalid value: General%"},
      {"%", 1, "error: ChartML c:numFmt/@formatCode projection has invalid value: %"},
      {"0%%", 1, "error: ChartML c:numFmt/@formatCode projection has invalid value: 0%%"},
      {"0", -inf, "error: ChartML c:numFmt value has invalid value: -inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(applied(c.code, c.value), c.want) << c.code << " " << c.value;
}

TEST(ApplyNumberFormatCode, DecimalsAreBounded) {
  const std::string at_bound = "0." + std::string(kMaxFormatDecimals, '0');
  auto ok = apply_number_format_code(at_bound, 1.5);
  ASSERT_TRUE(ok);
  // 1.5 has one digit before the point, so the length is that digit, the point and
  // kMaxFormatDecimals decimals.
  EXPECT_EQ(ok->size(), 2 + kMaxFormatDecimals);
  // One more zero passes the limit, and the error repeats the code in full.
  const std::string beyond = at_bound + "0";
  EXPECT_EQ(applied(beyond, 1.5), "error: ChartML c:numFmt/@formatCode projection has invalid value: " + beyond);
}

TEST(FormatDataLabelValue, WithoutFormatIsGeneral) {
  EXPECT_EQ(*format_data_label_value(std::nullopt, 2.5), "2.5");
  ChartNumberFormat f;
  // The same 2.5 now rounds to the even 2, which shows that the given code is used and not
  // General.
  f.format_code = "0";
  EXPECT_EQ(*format_data_label_value(f, 2.5), "2");
}

// Flattens the element to its code, "linked" or "unlinked", then extra attributes as name=value
// and kept XML in brackets.
std::string read_numfmt(std::string_view raw) {
  auto r = read_number_format_element(raw);
  if (!r) return "error: " + r.error().to_string();
  std::string out = r->format_code + (r->source_linked ? " linked" : " unlinked");
  // Attribute values are stored decoded, so x="&amp;" prints as x=&.
  for (const auto& a : r->extra_attributes) out += " " + a.name + "=" + a.value;
  for (const auto& x : r->extra_xml.extra_xml) out += " [" + x + "]";
  return out;
}

// Both attributes are required, and a missing formatCode gives a different message from an empty
// one. A comment inside the element is kept, but a child element is refused. The c prefix may not
// be bound to another namespace.
TEST(ReadNumberFormatElement, Table) {
  const struct {
    const char* raw;
    const char* want;
  } cases[] = {
      {R"(<c:numFmt formatCode="0.0" sourceLinked="1"/>)", "0.0 linked"},
      {R"(<c:numFmt formatCode="#,##0" sourceLinked="false" x="&amp;"><!--k--></c:numFmt>)",
       "#,##0 unlinked x=& [<!--k-->]"},
      {R"(<c:numFmt formatCode="0.0"/>)", "error: ChartML numFmt has invalid @sourceLinked: <missing>"},
      {R"(<c:numFmt formatCode="0.0" sourceLinked="yes"/>)", "error: ChartML numFmt has invalid @sourceLinked: yes"},
      {R"(<c:numFmt sourceLinked="0"/>)", "error: ChartML numFmt has invalid @formatCode: <missing>"},
      {R"(<c:numFmt formatCode="" sourceLinked="0"/>)", "error: ChartML c:numFmt/@formatCode has invalid value: "},
      {"<c:numFmt formatCode=\"a&#x1;\" sourceLinked=\"0\"/>",
       "error: ChartML c:numFmt/@formatCode has invalid value: a\x01"},
      {R"(<c:numFmt formatCode="0" sourceLinked="0"><c:x/></c:numFmt>)", "error: unexpected ChartML element: c:numFmt"},
      {R"(<c:numFmt formatCode="0" sourceLinked="0">)", "error: missing required element: closing c:numFmt"},
      {R"(<c:fmt/>)", "error: unexpected ChartML element: c:fmt"},
      {"  ", "error: ChartML requires c:numFmt"},
      {R"(<c:numFmt xmlns:c="urn:x" formatCode="0" sourceLinked="0"/>)",
       "error: ChartML c:numFmt has invalid @xmlns:c: urn:x"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_numfmt(c.raw), c.want) << c.raw;
}

}  // namespace number_format_test
}  // namespace tavro::chart
