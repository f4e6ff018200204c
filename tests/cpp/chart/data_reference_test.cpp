/*
 * Feeds small ChartML snippets to the reference readers and checks the result as text. Most cache
 * cases go through one helper, which wraps the cache body in a complete reference, reads it and
 * flattens points or error into a single string, so a table row can state the whole outcome. Later
 * tests move outward, to the order in which a reference reports its faults and to the choice of
 * reference inside a series data source. The last one builds a reference in memory and checks it
 * without any XML.
 */
#include "chart/data_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "chart_fixtures.h"

namespace tavro::chart {
namespace data_reference_test {

// Puts inner into a reference whose formula is already valid, so that a failure comes from the
// cache body alone. A ptCount of 5 with points 0, 2 and 4 comes back as "count=5 0:1 2:2 4:3
// code=General(absent)".
std::string cache(std::string_view inner, bool numbers = true) {
  const std::string raw = numbers ? "<c:numRef><c:f>S!A1</c:f><c:numCache>" + std::string(inner) + "</c:numCache></c:numRef>"
                                  : "<c:strRef><c:f>S!A1</c:f><c:strCache>" + std::string(inner) + "</c:strCache></c:strRef>";
  auto r = numbers ? read_number_reference(raw, chart_default_namespace_scope())
                   : read_string_reference(raw, chart_default_namespace_scope());
  if (!r) return "error: " + r.error().to_string();
  // point_count is the count claimed by c:ptCount, while size() is the number of points stored;
  // the two differ for a sparse cache.
  std::string out = "count=" + std::to_string(r->point_count);
  for (size_t i = 0; i < r->size(); ++i) {
    out += " " + std::to_string(r->point_indices[i]) + ":";
    if (numbers) {
      // A stream prints 1 as "1", where std::to_string on a double would give "1.000000".
      std::ostringstream v;
      v << r->numbers[i];
      out += v.str();
    } else {
      // The brackets keep empty and blank texts visible in the result.
      out += "[" + r->texts[i] + "]";
    }
  }
  // "(absent)" tells a General that was filled in from a General that was read from c:formatCode.
  if (numbers) out += " code=" + *r->format_code + (r->format_code_absent ? "(absent)" : "");
  return out;
}

// Indices must rise strictly and stay below ptCount, so 1 then 0, 2 then 2, and 5 of 5 all fail.
// With three points and a ptCount of 2 the error names ptCount, although index 9 is out of range
// too. A leading plus is accepted in an index, a leading space is not.
TEST(ReadDataCache, Points) {
  const struct {
    const char* inner;
    const char* want;
  } cases[] = {
      {R"(<c:ptCount val="0"/>)", "count=0 code=General(absent)"},
      {R"(<c:ptCount val="5"/><c:pt idx="0"><c:v>1</c:v></c:pt><c:pt idx="2"><c:v>2</c:v></c:pt><c:pt idx="4"><c:v>3</c:v></c:pt>)",
       "count=5 0:1 2:2 4:3 code=General(absent)"},
      {R"(<c:ptCount val="4"/><c:pt idx="1"><c:v>1</c:v></c:pt><c:pt idx="0"><c:v>2</c:v></c:pt>)",
       "error: ChartML pt has invalid @idx: 0"},
      {R"(<c:ptCount val="4"/><c:pt idx="2"><c:v>1</c:v></c:pt><c:pt idx="2"><c:v>2</c:v></c:pt>)",
       "error: ChartML pt has invalid @idx: 2"},
      {R"(<c:ptCount val="5"/><c:pt idx="5"><c:v>1</c:v></c:pt>)", "error: ChartML pt has invalid @idx: 5"},
      {R"(<c:ptCount val="2"/><c:pt idx="0"><c:v>1</c:v></c:pt><c:pt idx="1"><c:v>1</c:v></c:pt><c:pt idx="9"><c:v>1</c:v></c:pt>)",
       "error: ChartML ptCount has invalid @val: 2"},
      {R"(<c:ptCount val="9"/><c:pt idx="+7"><c:v>1</c:v></c:pt>)", "count=9 7:1 code=General(absent)"},
      {R"(<c:ptCount val="9"/><c:pt idx="-1"><c:v>1</c:v></c:pt>)", "error: ChartML pt has invalid @idx: -1"},
      {R"(<c:ptCount val="9"/><c:pt idx=" 1"><c:v>1</c:v></c:pt>)", "error: ChartML pt has invalid @idx:  1"},
      {R"(<c:ptCount val="9"/><c:pt><c:v>1</c:v></c:pt>)", "error: ChartML pt has invalid @idx: <missing>"},
      {R"(<c:ptCount val="9"/><c:pt idx="0"/>)", "error: ChartML requires c:v"},
      {R"(<c:ptCount val="9"/><c:pt idx="0"><c:v>1</c:v><c:v>2</c:v></c:pt>)", "error: ChartML contains duplicate c:v"},
      {"<c:pt idx=\"0\"><c:v>1</c:v></c:pt>", "error: ChartML requires c:ptCount"},
      {R"(<c:ptCount val="1"/><c:ptCount val="1"/>)", "error: ChartML contains duplicate c:ptCount"},
      {R"(<c:ptCount/>)", "error: ChartML ptCount has invalid @val: <missing>"},
      {R"(<c:formatCode>0.0</c:formatCode><c:ptCount val="1"/>)", "count=1 code=0.0"},
      {R"(<c:formatCode></c:formatCode><c:ptCount val="1"/>)", "error: ChartML c:formatCode has invalid value: "},
      // A claimed count far beyond the points allocates nothing.
      {R"(<c:ptCount val="4294967295"/><c:pt idx="4294967294"><c:v>1</c:v></c:pt>)",
       "count=4294967295 4294967294:1 code=General(absent)"},
  };
  for (const auto& c : cases) EXPECT_EQ(cache(c.inner), c.want) << c.inner;
}

TEST(ReadDataCache, NumberTexts) {
  // 1e-400 is too small for a double and still reads, whereas 1e400 below is too large and is
  // refused. Only the "count" prefix is compared, so this loop proves acceptance and not the value
  // read.
  for (const char* ok : {"1e3", "-0.5", ".5", "5.", "+2", "1e-400"}) {
    const std::string inner = std::string(R"(<c:ptCount val="1"/><c:pt idx="0"><c:v>)") + ok + "</c:v></c:pt>";
    EXPECT_EQ(cache(inner).substr(0, 5), "count") << ok;
  }
  // The text must be a plain decimal number from end to end: a leading space, a hexadecimal form
  // or a named infinity fails, and so does a bare "." or an exponent without digits.
  for (const char* bad : {"1,5", " 1", "", "0x10", "INF", "NaN", "1e400", "-infinity", "e5", "."}) {
    const std::string inner = std::string(R"(<c:ptCount val="1"/><c:pt idx="0"><c:v>)") + bad + "</c:v></c:pt>";
    EXPECT_EQ(cache(inner), std::string("error: ChartML c:v has invalid value: ") + bad) << bad;
  }
}

TEST(ReadDataCache, StringCache) {
  // Empty and blank strings are valid texts and keep their spaces, unlike in a number cache, where
  // an empty c:v is an error.
  EXPECT_EQ(cache(R"(<c:ptCount val="2"/><c:pt idx="0"><c:v></c:v></c:pt><c:pt idx="1"><c:v>  </c:v></c:pt>)", false),
            "count=2 0:[] 1:[  ]");
  // formatCode is an ordinary child of a string cache.
  EXPECT_EQ(cache(R"(<c:formatCode/><c:ptCount val="0"/>)", false), "count=0");
  // The character reference is decoded before the check, so the message carries the raw control
  // character and not its escaped form.
  EXPECT_EQ(cache("<c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>&#x1;</c:v></c:pt>", false),
            "error: ChartML c:strCache/c:pt/c:v has invalid value: \x01");
}

// The rows fix which fault is reported when there are several. A blank formula beside an empty
// numCache reports the missing ptCount, so the cache is read before the formula is checked for
// blankness. A repeated c:f is reported ahead of the missing cache. Spaces around a formula are
// fine as long as something else is there.
TEST(ReadReference, Errors) {
  const auto scope = chart_default_namespace_scope();
  const struct {
    const char* raw;
    const char* want;
  } cases[] = {
      {"<c:numRef/>", "error: ChartML requires c:f"},
      {R"(<c:numRef><c:numCache><c:ptCount val="0"/></c:numCache></c:numRef>)", "error: ChartML requires c:f"},
      {"<c:numRef><c:f>A</c:f></c:numRef>", "error: ChartML requires c:numCache"},
      {"<c:numRef><c:f>   </c:f><c:numCache/></c:numRef>", "error: ChartML requires c:ptCount"},
      {R"(<c:numRef><c:f>   </c:f><c:numCache><c:ptCount val="0"/></c:numCache></c:numRef>)",
       "error: ChartML c:f has invalid value:    "},
      {R"(<c:numRef><c:f/><c:numCache><c:ptCount val="0"/></c:numCache></c:numRef>)",
       "error: ChartML c:f has invalid value: "},
      {R"(<c:numRef><c:f>A</c:f><c:f>B</c:f></c:numRef>)", "error: ChartML contains duplicate c:f"},
      {R"(<c:numRef><c:f> A </c:f><c:numCache><c:ptCount val="0"/></c:numCache><c:numCache/></c:numRef>)",
       "error: ChartML contains duplicate c:numCache"},
      {R"(<c:numRef xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:f> A </c:f><c:numCache><c:ptCount val="0"/></c:numCache></c:numRef>)",
       "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(testing::outcome(read_number_reference(c.raw, scope)), c.want) << c.raw;
  // A numCache in a strRef is an ordinary child.
  EXPECT_EQ(testing::outcome(read_string_reference(
                R"(<c:strRef><c:f>A</c:f><c:numCache><c:ptCount val="0"/></c:numCache></c:strRef>)", scope)),
            "error: ChartML requires c:strCache");
}

TEST(ReadSeriesDataSource, References) {
  const auto scope = chart_default_namespace_scope();
  // An empty c:numRef would fail by itself for want of c:f, so this message shows that the second
  // reference is refused before that fault is reported.
  auto two = read_series_data_source(R"(<c:val><c:numRef/><c:numRef/></c:val>)", "val", {"numRef"}, scope);
  EXPECT_EQ(testing::outcome(two), "error: ChartML contains duplicate c:val reference");
  // The listed names are alternatives: one strRef and one numRef still make two references.
  auto mixed = read_series_data_source(R"(<c:cat><c:strRef/><c:numRef/></c:cat>)", "cat", {"strRef", "numRef"}, scope);
  EXPECT_EQ(testing::outcome(mixed), "error: ChartML contains duplicate c:cat reference");
  // The namespace decides, not the local name. The foreign numRef and the comment are both kept as
  // extra XML, and having no reference at all is not an error here.
  auto foreign = read_series_data_source(R"(<c:val><x:numRef xmlns:x="urn:x"/><!--c--></c:val>)", "val", {"numRef"}, scope);
  ASSERT_TRUE(foreign);
  EXPECT_FALSE(foreign->reference);
  EXPECT_EQ(foreign->extra_xml.extra_xml.size(), 2u);
}

TEST(ValidateNumberReference, RefusesNonFinite) {
  ChartDataReference ref;
  ref.formula = "A1";
  ref.format_code = "General";
  ref.numbers = {1, std::nan("")};
  EXPECT_EQ(testing::outcome(validate_number_reference(ref)), "error: ChartML c:v has invalid value: NaN");
  // The numbers are made valid again so that the check gets as far as the empty format code.
  ref.numbers = {1};
  ref.format_code = "";
  EXPECT_EQ(testing::outcome(validate_number_reference(ref)), "error: ChartML c:formatCode has invalid value: ");
  // The ideographic space and the no-break space count as blank too, so the test is wider than
  // ASCII whitespace.
  EXPECT_EQ(testing::outcome(check_nonblank_chart_text("\u3000\u00a0", "c:f")),
            "error: ChartML c:f has invalid value: \u3000\u00a0");
}

}  // namespace data_reference_test
}  // namespace tavro::chart
