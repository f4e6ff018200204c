/*
 * Checks the reading of c:dLbls as a whole and of the children of a single c:dLbl. The helper
 * labels wraps markup in c:dLbls and prints flags, optional fields and retained XML in one line;
 * override_of applies children one after another to a label through the shared fixture. The two
 * readers differ on order: c:dLbls accepts its children in any sequence, as the first table shows,
 * while c:dLbl refuses one that comes too late.
 */
#include "chart/data_labels.h"

#include <gtest/gtest.h>

#include "chart_fixtures.h"

namespace tavro::chart {
namespace data_labels_test {

std::string labels(std::string_view inner) {
  auto r = read_data_labels_fragment("<c:dLbls>" + std::string(inner) + "</c:dLbls>", chart_default_namespace_scope());
  if (!r) return "error: " + r.error().to_string();
  std::string out;
  // This order fixes the meaning of the digits in the expected text: legend key, value, category
  // name, series name, percent, bubble size. So "010000" is the value alone and "000010" the
  // percentage.
  const bool flags[] = {r->show_legend_key,  r->show_value,   r->show_category_name,
                        r->show_series_name, r->show_percent, r->show_bubble_size};
  for (bool f : flags) out += f ? '1' : '0';
  // The position prints as the number of its enumerator, so reordering the enum would change the
  // expected 6 for outEnd.
  if (r->position) out += " pos=" + std::to_string(static_cast<int>(*r->position));
  if (r->number_format) out += " fmt=" + r->number_format->format_code;
  // The brackets make spaces visible and tell an empty separator, "sep=[]", from an absent one,
  // which prints nothing.
  if (r->separator) out += " sep=[" + *r->separator + "]";
  for (size_t i = 0; i < r->retained.extra_xml.size(); ++i)
    out += " " + std::to_string(r->retained.extra_xml_positions[i]) + ":" + r->retained.extra_xml[i];
  return out;
}

// A flag without val counts as true, but "TRUE" is refused because the value is case-sensitive.
// Both c:dLbl and c:delete get position 0 even when they follow c:showVal, whereas the comment
// behind c:showVal takes the next slot, 4. A comment inside the separator is dropped and the text
// on both sides joined to "ab".
TEST(ReadDataLabels, Table) {
  const struct {
    const char* inner;
    const char* want;
  } cases[] = {
      {R"(<c:showVal val="1"/>)", "010000"},
      {"<c:showVal/>", "010000"},
      {R"(<c:showVal val="TRUE"/>)", "error: ChartML showVal has invalid @val: TRUE"},
      {R"(<c:dLblPos val="outEnd"/>)", "000000 pos=6"},
      {R"(<c:dLblPos val="top"/>)", "error: ChartML dLblPos has invalid @val: top"},
      {"<c:dLblPos/>", "error: ChartML dLblPos has invalid @val: <missing>"},
      {R"(<c:showVal val="1"/><c:showVal val="0"/>)", "error: ChartML contains duplicate c:showVal"},
      // Out of schema order is accepted; dLbl and delete come first.
      {R"(<c:showVal val="1"/><c:dLbl><c:idx val="0"/></c:dLbl><c:delete val="0"/>)",
       R"(010000 0:<c:dLbl><c:idx val="0"/></c:dLbl> 0:<c:delete val="0"/>)"},
      {"<c:separator>, </c:separator>", "000000 sep=[, ]"},
      {"<c:separator/>", "000000 sep=[]"},
      {"<c:separator>a<!--k-->b</c:separator>", "000000 sep=[ab]"},
      {R"(<c:numFmt formatCode="0%" sourceLinked="0"/><c:showPercent val="1"/>)", "000010 fmt=0%"},
      {"<c:showVal val=\"1\"/><!--x--><c:extLst/>", "010000 4:<!--x--> 9:<c:extLst/>"},
      {"<c:separator>a&#x1;</c:separator>", "error: ChartML c:separator has invalid value: a\x01"},
      {"<c:separator><c:x/></c:separator>", "error: unexpected ChartML element: c:x"},
  };
  for (const auto& c : cases) EXPECT_EQ(labels(c.inner), c.want) << c.inner;
}

TEST(ReadDataLabels, EmptyFormatCodeFailsAtTheEnd) {
  // The number format reader refuses an empty code itself.
  EXPECT_EQ(labels(R"(<c:numFmt formatCode="" sourceLinked="0"/>)"),
            "error: ChartML c:numFmt/@formatCode has invalid value: ");
  // An empty c:dLbls is valid since no child is required, while the unclosed one below is an
  // error.
  EXPECT_EQ(testing::outcome(read_data_labels_fragment("<c:dLbls/>", chart_default_namespace_scope())), "ok");
  EXPECT_EQ(testing::outcome(read_data_labels_fragment("<c:dLbls>", chart_default_namespace_scope())),
            "error: missing required element: closing c:dLbls");
}

// Applies the children of one c:dLbl in order.
std::string override_of(std::string_view inner) {
  DataLabelOverride label;
  auto r = testing::apply_data_label_children(inner, label);
  if (!r) return "error: " + r.error().to_string();
  // A dash means the field was never set, which keeps an absent c:delete apart from one that is 0.
  return "idx=" + (label.index ? std::to_string(*label.index) : std::string("-")) +
         " delete=" + (label.delete_label ? std::to_string(*label.delete_label) : std::string("-"));
}

// The value 4294967296 is one more than the largest unsigned 32-bit number, so it must fail and
// not wrap to 0. A leading plus is accepted, a minus or an empty value is not. In the last row the
// x:delete is foreign, so it leaves the delete field unset.
TEST(ReadDataLabelChild, SchemaOrder) {
  const struct {
    const char* inner;
    const char* want;
  } cases[] = {
      {R"(<c:idx val="+7"/><c:delete val="1"/>)", "idx=7 delete=1"},
      {R"(<c:idx val="0"/><c:numFmt formatCode="0" sourceLinked="0"/><c:delete/>)",
       "error: ChartML c:dLbl has invalid value: c:delete is out of schema order"},
      {R"(<c:delete/><c:idx val="0"/>)", "error: ChartML c:dLbl has invalid value: c:idx is out of schema order"},
      {R"(<c:idx val="0"/><c:showVal/><c:showVal/>)", "error: ChartML contains duplicate c:dLbl/c:showVal"},
      {R"(<c:idx val="4294967296"/>)", "error: ChartML idx has invalid @val: 4294967296"},
      {R"(<c:idx val=""/>)", "error: ChartML idx has invalid @val: "},
      {R"(<c:idx val="-1"/>)", "error: ChartML idx has invalid @val: -1"},
      {R"(<c:idx val="1"/><c:layout/><c:unknown/><x:delete xmlns:x="urn:x"/>)", "idx=1 delete=-"},
  };
  for (const auto& c : cases) EXPECT_EQ(override_of(c.inner), c.want) << c.inner;
}

}  // namespace data_labels_test
}  // namespace tavro::chart
