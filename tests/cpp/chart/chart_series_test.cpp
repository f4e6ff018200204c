/*
 * Reads single c:ser fragments and compares each result with a one-line summary. The helper read
 * wraps the inner markup in c:ser, runs read_series_fragment with the default chart scope, and
 * prints either the error or the fields a row cares about. The table covers which children are
 * required, which exclude each other and which are kept as raw XML. The namespace test calls the
 * reader directly, because it needs to change the root tag or the scope.
 */
#include "chart/chart_series.h"

#include <gtest/gtest.h>

#include "chart_fixtures.h"

namespace tavro::chart {
namespace chart_series_test {

using testing::num_ref;
using testing::str_ref;

// The idx and order differ on purpose: with equal numbers, a reader that swapped them would still
// match.
const std::string kIdx = R"(<c:idx val="0"/><c:order val="1"/>)";
const std::string kVal = "<c:val>" + num_ref("0:1") + "</c:val>";

// Optional parts add a word only when present, so a row also proves that nothing else was set. For
// example, "cat-num xy" means numeric categories that came from c:xVal.
std::string read(std::string_view inner) {
  auto r = read_series_fragment("<c:ser>" + std::string(inner) + "</c:ser>", chart_default_namespace_scope());
  if (!r) return "error: " + r.error().to_string();
  std::string out = "idx=" + std::to_string(r->index) + " order=" + std::to_string(r->order);
  if (r->title) out += " title";
  if (r->title_kept_raw) out += " title-raw";
  if (r->categories) out += r->categories->reference.kind == ChartReferenceKind::String ? " cat-str" : " cat-num";
  if (r->categories_kept_raw) out += " cat-raw";
  if (r->bubble_sizes_kept_raw) out += " bubble-raw";
  if (r->uses_xy_wrappers) out += " xy";
  // The two retained lists run in parallel: entry i of the positions belongs to entry i of the
  // XML. Each pair prints as position, colon, markup.
  for (size_t i = 0; i < r->retained.extra_xml.size(); ++i)
    out += " " + std::to_string(r->retained.extra_xml_positions[i]) + ":" + r->retained.extra_xml[i];
  return out;
}

// Positions follow the schema order of c:ser, not the order of the input: c:trendline is written
// first yet comes out as 5, behind c:dPt at 4. Unknown, foreign and text content has no slot of
// its own and takes the one after the last known child, so c:unknown at the start gets 0 and the
// foreign marker after c:order gets 2. A c:cat and a c:xVal fill the same place, hence the
// duplicate error for that pair.
TEST(ReadChartSeries, Table) {
  const struct {
    std::string inner;
    const char* want;
  } cases[] = {
      {kIdx + kVal, "idx=0 order=1"},
      {kVal + R"(<c:order val="1"/><c:idx val="0"/>)", "idx=0 order=1"},
      {kIdx + "<c:tx>" + str_ref("T") + "</c:tx>" + kVal, "idx=0 order=1 title"},
      {kIdx + "<c:tx><c:v>T</c:v></c:tx>" + kVal, "idx=0 order=1 title-raw 2:<c:tx><c:v>T</c:v></c:tx>"},
      {kIdx + "<c:tx><c:v>T</c:v></c:tx><c:tx>" + str_ref("T") + "</c:tx>" + kVal,
       "error: ChartML contains duplicate c:tx"},
      {kIdx + "<c:cat>" + str_ref("A") + "</c:cat><c:xVal>" + num_ref("0:1") + "</c:xVal>" + kVal,
       "error: ChartML contains duplicate c:xVal"},
      {kIdx + "<c:cat>" + str_ref("A") + "</c:cat><c:yVal>" + num_ref("0:1") + "</c:yVal>",
       "error: ChartML c:ser has invalid value: category/value and x/y wrappers cannot be combined"},
      {kIdx + "<c:xVal>" + num_ref("0:1") + "</c:xVal><c:yVal>" + num_ref("0:1") + "</c:yVal>",
       "idx=0 order=1 cat-num xy"},
      {kIdx + "<c:xVal>" + str_ref("A") + "</c:xVal>" + kVal, "error: ChartML requires c:xVal/c:numRef"},
      {kIdx + "<c:cat>" + str_ref("A") + "</c:cat>" + kVal, "idx=0 order=1 cat-str"},
      {kIdx + "<c:yVal/>", "error: ChartML requires c:yVal/c:numRef"},
      {kIdx, "error: ChartML requires c:val"},
      {kVal, "error: ChartML requires c:idx"},
      {R"(<c:idx val="0"/>)" + kVal, "error: ChartML requires c:order"},
      {kIdx + kVal + kVal, "error: ChartML contains duplicate c:val or c:yVal"},
      {kIdx + kVal + "<c:bubbleSize><c:numLit/></c:bubbleSize>",
       "idx=0 order=1 bubble-raw 7:<c:bubbleSize><c:numLit/></c:bubbleSize>"},
      {kIdx + "<c:trendline/>" + kVal + "<c:dPt/>", "idx=0 order=1 4:<c:dPt/> 5:<c:trendline/>"},
      {"<c:unknown/>" + kIdx + kVal + "<c:other/>", "idx=0 order=1 0:<c:unknown/> 7:<c:other/>"},
      {kIdx + R"(<x:marker xmlns:x="urn:x"/> )" + kVal, R"(idx=0 order=1 2:<x:marker xmlns:x="urn:x"/> 2: )"},
      {R"(<c:idx val="x"/>)", "error: ChartML idx has invalid @val: x"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.inner), c.want) << c.inner;
}

TEST(ReadChartSeries, NamespaceChecks) {
  const auto scope = chart_default_namespace_scope();
  // The fragment also lacks c:order and c:val, so this row shows that the namespace check reports
  // first.
  EXPECT_EQ(testing::outcome(read_series_fragment(R"(<c:ser xmlns:a="urn:a"><c:idx val="0"/></c:ser>)", scope)),
            "error: ChartML c:ser has invalid @xmlns:a: urn:a");
  NamespaceScope rebound = scope;
  // The conflict sits in the caller's scope this time. It is refused even though the fragment
  // never uses the a prefix.
  bind_namespace_prefix(rebound, "a", "urn:b");
  EXPECT_EQ(testing::outcome(read_series_fragment("<c:ser>" + kIdx + kVal + "</c:ser>", rebound)),
            "error: ChartML c:ser has invalid @xmlns:a: urn:b");
  EXPECT_EQ(testing::outcome(read_series_fragment("<c:ser/>", scope)), "error: ChartML requires c:idx");
  // This fragment has no c:val either, but the missing end tag is the error that must win.
  EXPECT_EQ(testing::outcome(read_series_fragment("<c:ser>" + kIdx, scope)),
            "error: missing required element: closing c:ser");
}

}  // namespace chart_series_test
}  // namespace tavro::chart
