// Charts in a whole layout: a chart that cannot be drawn adds one diagnostic to the
// layout result and never fails the layout, and charts in headers are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layout/chart/chart_xml.h"
#include "layout/entry/layout_document.h"
#include "layout/support/docx_fixture.h"

namespace tavro::layout {
namespace chart_layout_test {

using namespace tavro::layout::testing;
using namespace chart_xml;

constexpr const char* kChartType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

// Builds a run holding an inline chart that refers to its part only by rel_id, so an id without a
// relationship makes a chart that can't be resolved. Sizes are in EMU, 12700 to the point: the
// defaults 4572000 by 2743200 are 360 by 216 points. The static counter gives each drawing its own
// docPr id across all tests in the process.
std::string chart_run(const std::string& rel_id, long width_emu = 4572000, long height_emu = 2743200) {
  static int next_id = 0;
  return "<w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
         "wordprocessingDrawing\"><wp:extent cx=\"" + std::to_string(width_emu) + "\" cy=\"" +
         std::to_string(height_emu) + "\"/><wp:docPr id=\"" + std::to_string(++next_id) +
         "\" name=\"Chart\"/><a:graphic xmlns:a=\"http://"
         "schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData uri=\"http://schemas.openxmlformats.org/"
         "drawingml/2006/chart\"><c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"" +
         rel_id + "\"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

std::string text_paragraph(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

// The two axes name each other as crossing axis, and their ids 1 and 2 must match the ones in
// kAxisIds. The legend is switched on, so the series name North appears as text that the tests can
// look for.
std::string column_chart() {
  return chart_space("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                         all_series({{{"1", "3"}, "North", {"Qtr1", "Qtr2"}}}) + kAxisIds + "</c:barChart>" +
                         axis("catAx", 1, 2, "b") + axis("valAx", 2, 1, "l"),
                     true);
}

// Adds both the chart part and the relationship leading to it. The source is the part that owns
// the relationship, and rel_id is looked up there; the target is relative to /word/, so both paths
// must end in the same name.
void add_chart(DocxFixture& f, const std::string& source, const std::string& rel_id, const std::string& name,
               const std::string& xml) {
  f.parts.push_back({"/word/charts/" + name, kChartType, xml});
  f.relationships.push_back({source, rel_id, "chart", "charts/" + name, ""});
}

// The texts of a page, groups of every kind opened.
std::vector<std::string> page_texts(const std::vector<text::PageItem>& items) {
  std::vector<std::string> out;
  // An explicit stack of lists replaces recursion. It holds pointers into the caller's items,
  // which stay valid because nothing here changes them. A group's children are read after the rest
  // of its own list, so the result isn't in drawing order and is fit only for membership checks.
  std::vector<const std::vector<text::PageItem>*> stack{&items};
  while (!stack.empty()) {
    const auto* list = stack.back();
    stack.pop_back();
    for (const text::PageItem& item : *list) {
      if (const auto* g = std::get_if<text::Group>(&item)) stack.push_back(&g->children);
      if (const auto* t = std::get_if<text::TransformedGroup>(&item.variant())) stack.push_back(&t->children);
      if (const auto* p = std::get_if<text::PlainText>(&item.variant())) out.push_back(p->text);
    }
  }
  return out;
}

bool has(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

TEST(ChartLayout, RefusedChartsAreDiagnosticsNotFailures) {
  DocxFixture f;
  add_chart(f, "/word/document.xml", "rIdGood", "chart1.xml", column_chart());
  // Three charts sit between two plain paragraphs: one with an unknown relationship, one that
  // resolves but has zero width, and one that can be drawn. Text from the last chart and the final
  // paragraph shows that the earlier refusals didn't stop the layout.
  f.body_xml = text_paragraph("Before") + "<w:p>" + chart_run("rIdMissing") + "</w:p>" + "<w:p>" +
               chart_run("rIdGood", 0, 2743200) + "</w:p>" + "<w:p>" + chart_run("rIdGood") + "</w:p>" +
               text_paragraph("After");
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  const std::vector<std::string>& d = result->diagnostics;
  EXPECT_EQ(std::count(d.begin(), d.end(),
                       "Word chart relationship rIdMissing: relationship was not resolved from the document part"),
            1);
  // The height in the message is in points: 2743200 / 12700 = 216. The good chart shares this
  // relationship id, so a count of one also shows that it added no such message.
  EXPECT_EQ(std::count(d.begin(), d.end(),
                       "Word chart relationship rIdGood: ChartML chart geometry bounds has invalid value: x=0, y=0, "
                       "width=0, height=216"),
            1);
  // Texts are gathered from all pages, so the checks don't depend on where page breaks fall.
  std::vector<std::string> texts;
  for (const auto& page : result->pages) {
    const auto more = page_texts(page->items);
    texts.insert(texts.end(), more.begin(), more.end());
  }
  EXPECT_TRUE(has(texts, "Before") && has(texts, "After"));
  EXPECT_TRUE(has(texts, "Unsupported chart"));  // the missing chart's placeholder
  EXPECT_TRUE(has(texts, "Qtr1") && has(texts, "North"));  // the drawn chart's labels and legend
}

TEST(ChartLayout, ARefusedChartInATableCellIsReportedOnce) {
  DocxFixture f;
  // The table, its cell and its grid column have no fixed width, so the column width has to be
  // worked out from the content, which here is the chart.
  f.body_xml = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol/></w:tblGrid>"
               "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr><w:p>" +
               chart_run("rIdCell") + "</w:p></w:tc></w:tr></w:tbl>" + text_paragraph("After");
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  const std::vector<std::string>& d = result->diagnostics;
  // Counting instead of searching makes the test fail if the same message is added again for the
  // one chart.
  EXPECT_EQ(std::count(d.begin(), d.end(),
                       "Word chart relationship rIdCell: relationship was not resolved from the document part"),
            1)
      << ::testing::PrintToString(d);
}

TEST(ChartLayout, HeaderChartsAreDrawn) {
  DocxFixture f;
  // The chart is 3048000 by 1270000 EMU, which is 240 by 100 points.
  add_story(f, true, "rIdH", "<w:p>" + chart_run("rIdC", 3048000, 1270000) + "</w:p>");
  // The header's chart is its own part's relationship; the same id in the body names
  // nothing.
  add_chart(f, "/word/header_rIdH.xml", "rIdC", "chart2.xml", column_chart());
  // Page measures are in twentieths of a point. The header starts at 360, or 18 points, and the
  // top margin is 4320, or 216 points, so a chart 100 points high ends near 118 and stays clear of
  // the body.
  f.body_xml = text_paragraph("Body") +
               "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/><w:pgSz w:w=\"12240\" "
               "w:h=\"15840\"/><w:pgMar w:top=\"4320\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" "
               "w:header=\"360\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  ASSERT_FALSE(result->pages.empty());
  const std::vector<std::string> texts = page_texts(result->pages[0]->items);
  EXPECT_TRUE(has(texts, "Qtr2") && has(texts, "North")) << ::testing::PrintToString(texts);
  // An empty list shows that the id was resolved from the header part; looking it up in the body
  // would have added a diagnostic.
  EXPECT_TRUE(result->diagnostics.empty()) << ::testing::PrintToString(result->diagnostics);
}

}  // namespace chart_layout_test
}  // namespace tavro::layout
