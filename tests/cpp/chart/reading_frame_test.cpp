/*
 * Checks the namespace and bookkeeping helpers used while reading chart XML. Raw snippets are
 * reduced to their first tag, which is then tested against a scope: a list of prefix bindings
 * inherited from the parents. Further tests cover which bindings and attributes are kept as
 * foreign, and how retained XML is put in order.
 */
#include "chart/reading_frame.h"

#include <gtest/gtest.h>

#include "xml/reader.h"

namespace tavro::chart {
namespace reading_frame_test {

// Skips anything before the first tag. End of input and a read error both give a default event, so
// a mistyped snippet shows up only as a failed expectation later.
xml::Event first_tag(std::string_view raw) {
  xml::Reader r(raw);
  for (;;) {
    auto ev = r.next();
    if (!ev || ev->is_eof()) return {};
    if (ev->is_tag()) return *ev;
  }
}

TEST(ReadingFrame, EnterChartElement) {
  const NamespaceScope defaults = chart_default_namespace_scope();
  const NamespaceScope c_other = {{"c", "urn:other"}};
  const struct {
    const char* tag;
    NamespaceScope scope;
    const char* want;
  } cases[] = {
      {"<c:ser/>", defaults, "ok"},
      {R"(<c:ser xmlns:c="urn:x"/>)", defaults, "ChartML c:ser has invalid @namespace: urn:x"},
      // Another prefix bound to the chart namespace passes the name test but c stays wrong.
      {R"(<k:ser xmlns:k="http://schemas.openxmlformats.org/drawingml/2006/chart"/>)", c_other,
       "ChartML k:ser has invalid @xmlns:c: urn:other"},
      {"<x:ser/>", defaults, "unexpected ChartML element: x:ser"},
      {"<ser/>", defaults, "unexpected ChartML element: ser"},
      {R"(<ser xmlns=""/>)", defaults, "ChartML ser has invalid @namespace: "},
      {R"(<c:ser a="1" a="2"/>)", defaults, "XML attribute error"},
  };
  for (const auto& c : cases) {
    auto r = enter_chart_element(first_tag(c.tag), c.scope);
    const std::string got = r ? "ok" : r.error().to_string();
    // Compares only as many characters as the case supplies, so the attribute error row need not
    // spell out the detail that follows.
    EXPECT_EQ(got.substr(0, std::string_view(c.want).size()), c.want) << c.tag;
  }
}

TEST(ReadingFrame, LaterBindingWinsAndDefaultsSupplyFixedPrefixes) {
  NamespaceScope scope = {{"x", "urn:1"}, {"y", "urn:2"}};
  scope.push_back({"x", "http://schemas.openxmlformats.org/drawingml/2006/chart"});
  // Both bindings of x are still in the list; the match succeeds only because the later one is
  // used.
  EXPECT_TRUE(*element_namespace_matches(first_tag("<x:a/>"), kChartNamespace, scope));
  bind_namespace_prefix(scope, "y", "urn:3");
  // Rebinding overwrites the existing entry, so y stays at index 1.
  EXPECT_EQ(scope[1].uri, "urn:3");
  // The parent scope is empty and the tag declares nothing, so the a and r bindings checked below
  // can only come from the defaults.
  auto child = chart_child_namespace_scope({}, first_tag("<c:ser/>"));
  ASSERT_TRUE(child);
  EXPECT_TRUE(require_scope_binding(*child, "a", kDrawingMainNamespace, first_tag("<c:ser/>")));
  EXPECT_TRUE(require_scope_binding(*child, "r", kRelationshipsNamespace, first_tag("<c:ser/>")));
}

TEST(ReadingFrame, ForeignBindingsAndAttributes) {
  const NamespaceScope scope = {{"c", "u1"}, {"a", "u2"}, {"r", "u3"}, {"mc", "u4"}, {"", "u5"}};
  auto foreign = collect_foreign_bindings(scope);
  ASSERT_TRUE(foreign);
  // The c, a and r bindings are left out, whatever their URI. The empty prefix becomes plain
  // xmlns, without a colon.
  EXPECT_EQ(*foreign, (std::vector<std::pair<std::string, std::string>>{{"xmlns:mc", "u4"}, {"xmlns", "u5"}}));
  auto except = collect_attributes_except(first_tag(R"(<c:x val="1" c:val="&amp;2"/>)"), "val");
  ASSERT_TRUE(except);
  // Only the exact name val is excluded; c:val stays, with its entity decoded.
  EXPECT_EQ(*except, (AttributeList{{"c:val", "&2"}}));
}

TEST(ReadingFrame, OrderRetainedByPosition) {
  RetainedXml items;
  items.add("a", 3);
  items.add("b", 0);
  items.add("c", 3);
  items.add("d", 1);
  const RetainedXml ordered = order_retained_by_position(items, 3);
  // Sorting must be stable: a and c share position 3 and keep the order in which they were added.
  EXPECT_EQ(ordered.extra_xml, (std::vector<std::string>{"b", "d", "a", "c"}));
  EXPECT_EQ(ordered.extra_xml_positions, (std::vector<uint32_t>{0, 1, 3, 3}));
}

}  // namespace reading_frame_test
}  // namespace tavro::chart
