// Tests of src/chart/chart_title.cpp and of the rich text of data labels
// (read_chart_rich_text, read_chart_tx_rich_text in src/chart/drawingml_fragment.cpp).
#include "chart/chart_title.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "chart/chart_space.h"
#include "chart/data_labels.h"
#include "chart_fixtures.h"

namespace tavro::chart {
namespace chart_title_test {

constexpr std::string_view kRich =
    R"(<c:rich><a:bodyPr rot="0"/><a:lstStyle/><a:p><a:pPr><a:defRPr sz="1400" b="1"/></a:pPr>)"
    R"(<a:r><a:rPr lang="en-US"/><a:t>Sales &amp; costs</a:t></a:r></a:p><a:p><a:r><a:t>2024</a:t></a:r></a:p>)"
    R"(</c:rich>)";

// "raw=N rich=<paragraph texts>" or "raw=N untyped: <error>", for a title read alone.
std::string title_summary(std::string_view raw) {
  auto title = read_chart_title(raw, chart_default_namespace_scope());
  if (!title) return "error: " + title.error().to_string();
  std::string out = "raw=" + std::to_string(title->element.retained.extra_xml.size());
  if (title->rich_text_error) return out + " untyped: " + title->rich_text_error->to_string();
  if (!title->rich_text) return out + " no rich";
  out += " rich=";
  for (const drawing::DrawingParagraph& p : title->rich_text->paragraphs) {
    out += "[";
    for (const drawing::DrawingRunItem& item : p.items)
      if (const auto* run = std::get_if<drawing::TextRun>(&item)) out += run->text.text;
    out += "]";
  }
  return out;
}

TEST(ChartTitle, RichTextIsTypedBesideTheRawElement) {
  const std::string dml = "http://schemas.openxmlformats.org/drawingml/2006/main";
  const struct {
    std::string raw;
    std::string want;
  } cases[] = {
      {"<c:title><c:tx>" + std::string(kRich) + "</c:tx><c:overlay val=\"0\"/></c:title>",
       "raw=2 rich=[Sales & costs][2024]"},
      // A title without its own text, or with a referenced one, has no rich text.
      {"<c:title/>", "raw=0 no rich"},
      {"<c:title><c:overlay val=\"0\"/></c:title>", "raw=1 no rich"},
      {"<c:title><c:tx><c:strRef><c:f>Sheet1!$A$1</c:f></c:strRef></c:tx></c:title>", "raw=1 no rich"},
      {"<c:title><c:tx/></c:title>", "raw=1 no rich"},
      // Names are resolved in scope: a rich under another chart prefix is read, a tx or
      // rich in another namespace is not.
      {"<c:title xmlns:k=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><k:tx>"
       "<k:rich><a:bodyPr/><a:p><a:r><a:t>K</a:t></a:r></a:p></k:rich></k:tx></c:title>",
       "raw=1 rich=[K]"},
      {"<c:title><x:tx xmlns:x=\"urn:x\">" + std::string(kRich) + "</x:tx></c:title>", "raw=1 no rich"},
      {"<c:title><c:tx><x:rich xmlns:x=\"urn:x\"><a:bodyPr/></x:rich></c:tx></c:title>", "raw=1 no rich"},
      {"<c:title><c:tx><c:rich xmlns:d=\"" + dml + "\"><d:bodyPr/><d:p/></c:rich></c:tx></c:title>",
       "raw=1 rich=[]"},
      // Rich text that cannot be typed keeps the title as read and says why.
      {"<c:title><c:tx><c:rich><a:p/></c:rich></c:tx></c:title>",
       "raw=1 untyped: DrawingML txBody requires bodyPr"},
      {"<c:title><c:tx><c:rich><a:bodyPr/><o:p xmlns:o=\"urn:o\"/></c:rich></c:tx></c:title>",
       "raw=1 untyped: ChartML rich has invalid @namespace: foreign DrawingML content would be converted to typed "
       "content"},
      {"<c:title><c:tx><c:rich xmlns:a=\"urn:x\"><a:bodyPr/></c:rich></c:tx></c:title>",
       "raw=1 untyped: ChartML c:rich has invalid @xmlns:a: urn:x"},
      {"<c:title><c:tx><c:rich><a:bodyPr anchor=\"middle\"/></c:rich></c:tx></c:title>",
       "raw=1 untyped: DrawingML bodyPr has invalid @anchor: middle"},
      {"<c:title><c:tx>" + std::string(kRich) + std::string(kRich) + "</c:tx></c:title>",
       "raw=1 untyped: ChartML contains duplicate c:rich"},
      {"<c:title><c:tx>" + std::string(kRich) + "</c:tx><c:tx/></c:title>",
       "raw=2 untyped: ChartML contains duplicate c:tx"},
      // The raw element's own errors stay the title's errors.
      {"<c:title><c:tx>", "error: missing required element: closing c:title"},
      {"<c:legend/>", "error: unexpected ChartML element: c:legend"},
  };
  for (const auto& c : cases) EXPECT_EQ(title_summary(c.raw), c.want) << c.raw;
}

// The chart's title and an axis title reach the model with their rich text, and a
// title whose rich text cannot be typed does not fail the chart.
TEST(ChartTitle, ChartAndAxisTitles) {
  const std::string title = "<c:title><c:tx>" + std::string(kRich) + "</c:tx></c:title>";
  const std::string bar = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + testing::series() + testing::axis_ids() +
                          "</c:barChart>" + testing::axis("catAx", 1, 2, title) + testing::axis("valAx", 2, 1);
  auto space = read_chart_space_part(testing::chart_space(bar, title));
  ASSERT_TRUE(space) << space.error().to_string();
  ASSERT_TRUE(space->chart.title);
  ASSERT_TRUE(space->chart.title->rich_text);
  EXPECT_EQ(space->chart.title->rich_text->paragraphs.size(), 2u);
  EXPECT_EQ(space->chart.title->element.retained.extra_xml.at(0), "<c:tx>" + std::string(kRich) + "</c:tx>");
  ASSERT_EQ(space->chart.plot_area.axes.size(), 2u);
  ASSERT_TRUE(space->chart.plot_area.axes[0].title);
  EXPECT_TRUE(space->chart.plot_area.axes[0].title->rich_text == space->chart.title->rich_text);

  const std::string untyped = "<c:title><c:tx><c:rich/></c:tx></c:title>";
  auto kept = read_chart_space_part(testing::chart_space(bar, untyped));
  ASSERT_TRUE(kept) << kept.error().to_string();
  ASSERT_TRUE(kept->chart.title);
  EXPECT_FALSE(kept->chart.title->rich_text);
  EXPECT_EQ(kept->chart.title->rich_text_error->to_string(), "DrawingML txBody requires bodyPr");
}

// The children of one c:dLbl applied in order, summarised by the label's rich text.
std::string label_rich_text(std::string_view inner) {
  DataLabelOverride label;
  auto r = testing::apply_data_label_children(inner, label);
  if (!r) return "error: " + r.error().to_string();
  if (label.rich_text_error) return "untyped: " + label.rich_text_error->to_string();
  if (!label.rich_text) return "no rich";
  return std::to_string(label.rich_text->paragraphs.size()) + " paragraphs";
}

TEST(ChartTitle, DataLabelRichText) {
  const std::string rich(kRich);
  const struct {
    std::string inner;
    std::string want;
  } cases[] = {
      {"<c:idx val=\"0\"/><c:tx>" + rich + "</c:tx><c:showVal val=\"1\"/>", "2 paragraphs"},
      {"<c:idx val=\"0\"/><c:tx><c:strRef><c:f>Sheet1!$A$1</c:f></c:strRef></c:tx>", "no rich"},
      {"<c:idx val=\"0\"/><c:tx><c:rich><a:lstStyle/></c:rich></c:tx>", "untyped: DrawingML txBody requires bodyPr"},
      {"<c:idx val=\"0\"/><c:tx>" + rich + "</c:tx><c:tx>" + rich + "</c:tx>",
       "error: ChartML contains duplicate c:dLbl/c:tx"},
      // The order check still comes first.
      {"<c:idx val=\"0\"/><c:numFmt formatCode=\"0\" sourceLinked=\"0\"/><c:tx>" + rich + "</c:tx>",
       "error: ChartML c:dLbl has invalid value: c:tx is out of schema order"},
  };
  for (const auto& c : cases) EXPECT_EQ(label_rich_text(c.inner), c.want) << c.inner;
}

}  // namespace chart_title_test
}  // namespace tavro::chart
