// Floating objects in laid-out documents: lines wrapping around floats, text pushed
// below top-and-bottom ones, paragraph-relative floats found by the second pass, paint
// order, text boxes (a hostile nesting included) and charts in drawings.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "layout/float/anchored_drawings.h"
#include "layout/support/docx_fixture.h"
#include "layout/support/exact_geometry.h"

namespace float_layout_test {

using namespace tavro;
using namespace tavro::layout;
using namespace tavro::layout::testing;

constexpr long long kEmu = 12700;  // per point

const char* const kDrawingNamespaces =
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"";

std::string picture_graphic() {
  return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
         "<pic:blipFill><a:blip r:embed=\"rIdPic\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>";
}

std::string text_box_graphic(const std::string& paragraphs) {
  return "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
         "<wps:wsp><wps:spPr><a:prstGeom prst=\"rect\"/></wps:spPr><wps:txbx><w:txbxContent>" +
         paragraphs + "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic>";
}

std::string chart_graphic() {
  return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
         "<c:chart r:id=\"rIdChart\"/></a:graphicData></a:graphic>";
}

// Lengths in points.
struct FloatSpec {
  std::string rel_h = "page";
  double x = 0;
  std::string rel_v = "page";
  double y = 0;
  double width = 100;
  double height = 24;
  std::string wrap = "<wp:wrapSquare wrapText=\"bothSides\"/>";
  bool behind = false;
  double dist_bottom = 0;
  std::string graphic = picture_graphic();
};

std::string emu(double points) { return std::to_string(static_cast<long long>(points * kEmu)); }

// Every drawing of a document needs an id of its own.
int next_drawing_id() {
  static int id = 100;
  return ++id;
}

std::string float_run(const FloatSpec& f) {
  return std::string("<w:r><w:drawing ") + kDrawingNamespaces + "><wp:anchor distT=\"0\" distB=\"" +
         emu(f.dist_bottom) + "\" distL=\"0\" distR=\"0\" behindDoc=\"" + (f.behind ? "1" : "0") +
         "\" relativeHeight=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"" + f.rel_h +
         "\"><wp:posOffset>" + emu(f.x) + "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"" + f.rel_v +
         "\"><wp:posOffset>" + emu(f.y) + "</wp:posOffset></wp:positionV><wp:extent cx=\"" + emu(f.width) +
         "\" cy=\"" + emu(f.height) + "\"/>" + f.wrap + "<wp:docPr id=\"" + std::to_string(next_drawing_id()) + "\" name=\"F\"/>" + f.graphic +
         "</wp:anchor></w:drawing></w:r>";
}

// The paragraph with the run put before its first run.
std::string with_run(const std::string& paragraph, const std::string& run) {
  const std::size_t at = paragraph.find("</w:pPr>") + 8;
  return paragraph.substr(0, at) + run + paragraph.substr(at);
}

// The page's items in paint order, groups opened in place.
std::vector<const text::PageItem*> painted(const std::vector<text::PageItem>& items) {
  std::vector<const text::PageItem*> out;
  std::vector<std::pair<const std::vector<text::PageItem>*, std::size_t>> stack{{&items, 0}};
  while (!stack.empty()) {
    auto& [list, next] = stack.back();
    if (next == list->size()) {
      stack.pop_back();
      continue;
    }
    const text::PageItem& item = (*list)[next++];
    if (const auto* group = std::get_if<text::Group>(&item)) {
      stack.push_back({&group->children, 0});
    } else if (const auto* moved = std::get_if<text::TransformedGroup>(&item)) {
      out.push_back(&item);
      stack.push_back({&moved->children, 0});
    } else {
      out.push_back(&item);
    }
  }
  return out;
}

// Each text item's start x and baseline by its text.
std::map<std::string, std::pair<double, double>> text_places(const LayoutPageRecord& page) {
  std::map<std::string, std::pair<double, double>> out;
  for (const text::PageItem* item : painted(page.items)) {
    if (const auto* t = std::get_if<text::PlainText>(item)) out[t->text] = {t->x, t->baseline};
  }
  return out;
}

std::vector<text::Rect> image_rects(const LayoutPageRecord& page) {
  std::vector<text::Rect> out;
  for (const text::PageItem* item : painted(page.items)) {
    if (const auto* image = std::get_if<text::Image>(item)) out.push_back(image->rect);
  }
  return out;
}

DocxFixture float_fixture(const std::string& body) {
  DocxFixture fixture;
  fixture.body_xml = body + exact_section(20);
  return fixture;
}

// The left margin is 90 and the page 612 wide; a 100-point float at the left margin
// moves the lines beside it to 190.
TEST(FloatLayout, LinesBesideAFloatAndOnlyThoseWrap) {
  FloatSpec page_float;  // over lines 3 and 4 of the first paragraph (tops 96 and 108)
  page_float.x = 90;
  page_float.y = 96;
  FloatSpec back_up;     // paragraph-relative, reaching 24 above its paragraph
  back_up.rel_h = "margin";
  back_up.rel_v = "paragraph";
  back_up.y = -24;
  FloatSpec unwrapped = page_float;
  unwrapped.wrap = "<wp:wrapNone/>";
  FloatSpec right = page_float;  // at the right margin: the left edges stay
  right.x = 440;
  struct Case {
    std::string name;
    FloatSpec spec;
    std::string b_ppr;  // of the paragraph holding the float
    std::map<std::string, double> x;  // page 1
  };
  const std::map<std::string, double> narrowed{{"A-1", 90}, {"A-2", 90}, {"A-3", 190},
                                               {"A-4", 190}, {"B-1", 90}, {"B-2", 90}};
  const std::map<std::string, double> straight{{"A-1", 90}, {"A-2", 90}, {"A-3", 90},
                                               {"A-4", 90}, {"B-1", 90}, {"B-2", 90}};
  const Case cases[] = {
      {"page float narrows lines of the paragraph before its anchor", page_float, "", narrowed},
      {"paragraph-relative float found by the second pass", back_up, "", narrowed},
      {"wrapNone narrows nothing", unwrapped, "", straight},
      {"a float on the right narrows the right side only", right, "", straight},
  };
  for (const Case& c : cases) {
    const std::string body =
        exact_paragraph("A", 4) + with_run(exact_paragraph("B", 2, c.b_ppr), float_run(c.spec));
    SharedLayoutResult result = lay_out(float_fixture(body));
    ASSERT_TRUE(result) << c.name;
    const auto places = text_places(*result->pages.at(0));
    for (const auto& [text, x] : c.x) {
      ASSERT_TRUE(places.count(text)) << c.name << " " << text;
      EXPECT_NEAR(places.at(text).first, x, 0.01) << c.name << " " << text;
    }
  }
}

// Right-aligned lines show a right-side narrowing: the lines beside the float end at
// its left edge.
TEST(FloatLayout, RightFloatNarrowsRightAlignedLines) {
  FloatSpec right;
  right.x = 440;  // the text ends at 522, 82 to the right
  right.y = 96;
  const std::string body = exact_paragraph("A", 4, "<w:jc w:val=\"right\"/>") +
                           with_run(exact_paragraph("B", 1), float_run(right));
  SharedLayoutResult result = lay_out(float_fixture(body));
  ASSERT_TRUE(result);
  const auto places = text_places(*result->pages.at(0));
  EXPECT_NEAR(places.at("A-1").first - places.at("A-3").first, 82, 0.01);
  EXPECT_NEAR(places.at("A-2").first - places.at("A-4").first, 82, 0.01);
  EXPECT_NEAR(places.at("A-1").first, places.at("A-2").first, 0.01);
}

TEST(FloatLayout, TopAndBottomMovesTextBelow) {
  FloatSpec block;
  block.rel_h = "margin";
  block.rel_v = "paragraph";
  block.width = 450;
  block.height = 30;
  block.dist_bottom = 6;
  block.wrap = "<wp:wrapTopAndBottom/>";
  const std::string body = exact_paragraph("A", 1) + with_run(exact_paragraph("B", 2), float_run(block));
  SharedLayoutResult result = lay_out(float_fixture(body));
  ASSERT_TRUE(result);
  const auto places = text_places(*result->pages.at(0));
  // B starts at 84; its first line goes below the float's bottom (114) and distB (6).
  EXPECT_NEAR(places.at("B-1").second - places.at("A-1").second, kLineHeight + 36, 0.01);
  EXPECT_NEAR(places.at("B-2").second - places.at("B-1").second, kLineHeight, 0.01);
  ASSERT_EQ(image_rects(*result->pages.at(0)).size(), 1u);
  EXPECT_NEAR(image_rects(*result->pages.at(0))[0].y, 84, 0.01);
}

// A paragraph-relative float moves with its paragraph onto the next page.
TEST(FloatLayout, ParagraphRelativeFloatMovesWithItsParagraph) {
  FloatSpec back_up;
  back_up.rel_h = "margin";
  back_up.rel_v = "paragraph";
  back_up.y = -24;
  const std::string body = exact_paragraph("A", 4) +
                           with_run(exact_paragraph("B", 2, "<w:pageBreakBefore/>"), float_run(back_up));
  SharedLayoutResult result = lay_out(float_fixture(body));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 2u);
  EXPECT_TRUE(image_rects(*result->pages[0]).empty());
  ASSERT_EQ(image_rects(*result->pages[1]).size(), 1u);
  EXPECT_NEAR(image_rects(*result->pages[1])[0].y, 48, 0.01);
  EXPECT_NEAR(text_places(*result->pages[0]).at("A-3").first, 90, 0.01);  // not on its page
}

// Behind text: before the header; in front: with its paragraph, before its lines.
TEST(FloatLayout, BehindTextFirstInFrontWithItsParagraph) {
  FloatSpec behind;
  behind.behind = true;
  behind.wrap = "<wp:wrapNone/>";
  FloatSpec front = behind;
  front.behind = false;
  front.x = 300;
  DocxFixture fixture = float_fixture("");
  fixture.body_xml = with_run(with_run(exact_paragraph("A", 1), float_run(front)), float_run(behind)) +
                     exact_section(20, "<w:headerReference w:type=\"default\" r:id=\"rIdH\"/>");
  add_story(fixture, true, "rIdH", exact_paragraph("H", 1));
  SharedLayoutResult result = lay_out(fixture);
  ASSERT_TRUE(result);
  const std::vector<const text::PageItem*> order = painted(result->pages.at(0)->items);
  std::vector<std::string> kinds;
  for (const text::PageItem* item : order) {
    if (const auto* t = std::get_if<text::PlainText>(item)) kinds.push_back(t->text);
    if (const auto* image = std::get_if<text::Image>(item)) kinds.push_back(image->rect.x == 0 ? "behind" : "front");
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"behind", "H-1", "front", "A-1"}));
}

// A paragraph wrapped on one page and moved whole to the next is wrapped again there:
// its own float, 48 below the top margin, was beside its lines at the foot of the first
// page and is below them on the second.
TEST(FloatLayout, AMovedParagraphWrapsAgainOnItsNewPage) {
  FloatSpec own;
  own.x = 90;
  own.y = 120;
  DocxFixture fixture;
  fixture.body_xml = exact_paragraph("A", 4) +
                     with_run(exact_paragraph("B", 3, "<w:keepLines/>"), float_run(own)) + exact_section(6);
  SharedLayoutResult result = lay_out(fixture);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 2u);
  const auto places = text_places(*result->pages[1]);
  for (const char* line : {"B-1", "B-2", "B-3"}) EXPECT_NEAR(places.at(line).first, 90, 0.01) << line;
}

// A hidden run's drawing is hidden with it.
TEST(FloatLayout, HiddenRunsFloatNothing) {
  FloatSpec picture;
  std::string hidden = float_run(picture);
  hidden.replace(0, 5, "<w:r><w:rPr><w:vanish/></w:rPr>");
  SharedLayoutResult result =
      lay_out(float_fixture(with_run(with_run(exact_paragraph("A", 2), float_run(picture)), hidden)));
  ASSERT_TRUE(result);
  EXPECT_EQ(image_rects(*result->pages.at(0)).size(), 1u);
}

std::string nested_text_boxes(int levels) {
  std::string inner = exact_paragraph("deepest", 1);
  for (int i = 0; i < levels; ++i) {
    FloatSpec box;
    box.wrap = "<wp:wrapNone/>";
    box.graphic = text_box_graphic(inner);
    inner = with_run(exact_paragraph("L" + std::to_string(levels - i), 1), float_run(box));
  }
  return inner;
}

TEST(FloatLayout, TextBoxesLayOutTheirStoriesWithABoundedDepth) {
  FloatSpec box;
  box.x = 300;
  box.y = 400;
  box.height = 50;
  box.wrap = "<wp:wrapNone/>";
  box.graphic = text_box_graphic(exact_paragraph("inside", 1));
  SharedLayoutResult result = lay_out(float_fixture(with_run(exact_paragraph("A", 1), float_run(box))));
  ASSERT_TRUE(result);
  const auto places = text_places(*result->pages.at(0));
  ASSERT_TRUE(places.count("inside-1"));
  EXPECT_NEAR(places.at("inside-1").first, 300, 0.01);
  EXPECT_GT(places.at("inside-1").second, 400);
  EXPECT_LT(places.at("inside-1").second, 412);
  EXPECT_TRUE(result->diagnostics.empty());

  // A hostile nesting: only the outermost boxes get their text; the box past the
  // bound says so once and the ones inside it are never looked at.
  SharedLayoutResult deep = lay_out(float_fixture(nested_text_boxes(90)));
  ASSERT_TRUE(deep);
  EXPECT_EQ(std::count(deep->diagnostics.begin(), deep->diagnostics.end(), text_box_depth_diagnostic()), 1);
}

TEST(FloatLayout, AChartWithoutItsPartShowsItsPlaceholder) {
  FloatSpec chart;
  chart.x = 100;
  chart.y = 200;
  chart.width = 200;
  chart.height = 100;
  chart.wrap = "<wp:wrapNone/>";
  chart.graphic = chart_graphic();
  SharedLayoutResult result = lay_out(float_fixture(with_run(exact_paragraph("A", 1), float_run(chart))));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->diagnostics.size(), 1u);
  EXPECT_EQ(result->diagnostics[0], "Word chart relationship rIdChart: relationship was not resolved from the document part");
  bool moved = false;
  bool placeholder = false;
  for (const text::PageItem* item : painted(result->pages.at(0)->items)) {
    if (const auto* g = std::get_if<text::TransformedGroup>(item)) {
      moved = moved || (g->transform.e == 100 && g->transform.f == 200);
    }
    if (const auto* t = std::get_if<text::PlainText>(item)) placeholder = placeholder || t->text == "Unsupported chart";
  }
  EXPECT_TRUE(moved);
  EXPECT_TRUE(placeholder);
}

}  // namespace float_layout_test

namespace float_layout_test {

// The floating objects of headers and footers are drawn on every page that shows the
// story: a behind-text one before all else the story draws, the others before their
// paragraph's lines, a paragraph-relative one from its paragraph's top. The body text
// stays after the header's items and before the footer's.
TEST(FloatLayout, HeaderAndFooterFloatsAreDrawnOnEveryPage) {
  FloatSpec behind;
  behind.behind = true;
  behind.wrap = "<wp:wrapNone/>";
  FloatSpec front = behind;
  front.behind = false;
  front.x = 300;
  front.rel_v = "paragraph";
  front.y = 6;
  FloatSpec box;
  box.x = 200;
  box.y = 20;
  box.rel_v = "paragraph";
  box.height = 30;
  box.wrap = "<wp:wrapNone/>";
  box.graphic = text_box_graphic(exact_paragraph("box", 1));
  DocxFixture fixture;
  fixture.body_xml = exact_paragraph("A", 30) +
                     exact_section(20, "<w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
                                       "<w:footerReference w:type=\"default\" r:id=\"rIdT\"/>");
  add_story(fixture, true, "rIdH", with_run(with_run(exact_paragraph("H", 1), float_run(front)), float_run(behind)));
  add_story(fixture, false, "rIdT", with_run(exact_paragraph("F", 1), float_run(box)));
  SharedLayoutResult result = lay_out(fixture);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 2u);
  for (const SharedPage& page : result->pages) {
    std::vector<std::string> kinds;
    for (const text::PageItem* item : painted(page->items)) {
      if (const auto* t = std::get_if<text::PlainText>(item)) {
        if (t->text == "H-1" || t->text == "F-1" || t->text == "box-1" || t->text == "A-1" || t->text == "A-21") {
          kinds.push_back(t->text == "A-21" ? "A-1" : t->text);
        }
      }
      if (const auto* image = std::get_if<text::Image>(item)) {
        kinds.push_back(image->rect.x == 0 ? "behind" : "front");
        // The header stands 36 points from the page's top.
        if (image->rect.x != 0) {
          EXPECT_NEAR(image->rect.y, 36 + 6, 0.01);
        }
      }
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"behind", "front", "H-1", "A-1", "box-1", "F-1"}));
    const auto places = text_places(*page);
    ASSERT_TRUE(places.count("box-1"));
    EXPECT_NEAR(places.at("box-1").first, 200, 0.01);
    ASSERT_TRUE(places.count("F-1"));
    // The box's top is 20 below its footer paragraph's top.
    EXPECT_GT(places.at("box-1").second, places.at("F-1").second + 20 - 12);
  }
}

}  // namespace float_layout_test

namespace float_layout_test {

// The pieces of a paragraph between its page breaks are each wrapped on their own
// page: the second piece of A wraps around the float of B, the paragraph after it on
// the second page, while the first piece, which a page break ends, keeps its lines.
TEST(FloatLayout, PiecesAfterAPageBreakWrapOnTheirOwnPage) {
  std::string broken = exact_paragraph("A", 3);
  const std::string line_break = "<w:r><w:br/></w:r>";
  broken.replace(broken.find(line_break), line_break.size(), "<w:r><w:br w:type=\"page\"/></w:r>");
  FloatSpec beside;
  beside.x = 90;
  beside.y = 72;  // the top margin: beside on the second page
  DocxFixture fixture;
  fixture.body_xml = broken + with_run(exact_paragraph("B", 1), float_run(beside)) + exact_section(20);
  SharedLayoutResult result = lay_out(fixture);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 2u);
  EXPECT_NEAR(text_places(*result->pages[0]).at("A-1").first, 90, 0.01);
  const auto places = text_places(*result->pages[1]);
  for (const char* line : {"A-2", "A-3"}) EXPECT_NEAR(places.at(line).first, 190, 0.01) << line;
  EXPECT_NEAR(places.at("B-1").first, 90, 0.01);  // below the float's 24 points
}

}  // namespace float_layout_test

namespace float_layout_test {

// A paragraph split by overflow continues on the next page around that page's floats:
// here those of B, the paragraph after it, at the top of the second page's body. The
// lines on the first page are not narrowed by them, and the lines below the float
// keep the column's edge.
TEST(FloatLayout, ContinuedLinesWrapOnTheirNewPage) {
  FloatSpec beside;
  beside.x = 90;
  beside.y = 72;  // the top margin: beside
  FloatSpec above = beside;
  above.wrap = "<wp:wrapTopAndBottom/>";
  struct Case {
    std::string name;
    FloatSpec spec;
    std::map<std::string, double> x;  // page 2
    double push;                      // of A-7 below the top of the body
  };
  const Case cases[] = {
      {"square", beside, {{"A-7", 190}, {"A-8", 190}, {"A-9", 90}, {"B-1", 90}}, 0},
      {"top and bottom", above, {{"A-7", 90}, {"A-8", 90}, {"A-9", 90}, {"B-1", 90}}, 24},
  };
  for (const Case& c : cases) {
    DocxFixture fixture;
    fixture.body_xml = exact_paragraph("A", 9) + with_run(exact_paragraph("B", 1), float_run(c.spec)) +
                       exact_section(6);
    SharedLayoutResult result = lay_out(fixture);
    ASSERT_TRUE(result) << c.name;
    ASSERT_EQ(result->pages.size(), 2u) << c.name;
    const auto first = text_places(*result->pages[0]);
    for (int line = 1; line <= 6; ++line) {
      const std::string text = "A-" + std::to_string(line);
      ASSERT_TRUE(first.count(text)) << c.name << " " << text;
      EXPECT_NEAR(first.at(text).first, 90, 0.01) << c.name << " " << text;
    }
    const auto second = text_places(*result->pages[1]);
    for (const auto& [text, x] : c.x) {
      ASSERT_TRUE(second.count(text)) << c.name << " " << text;
      EXPECT_NEAR(second.at(text).first, x, 0.01) << c.name << " " << text;
    }
    EXPECT_NEAR(second.at("A-7").second - first.at("A-1").second, c.push, 0.01) << c.name;
    EXPECT_NEAR(second.at("B-1").second - second.at("A-9").second, kLineHeight, 0.01) << c.name;
  }
}

}  // namespace float_layout_test

namespace float_layout_test {

// The words of the page's text items, in paint order.
std::vector<std::string> page_words(const LayoutPageRecord& page, double min_x = 0) {
  std::vector<std::string> out;
  for (const text::PageItem* item : painted(page.items)) {
    const auto* t = std::get_if<text::PlainText>(item);
    if (t == nullptr || t->x < min_x) continue;
    std::string word;
    for (const char ch : t->text + " ") {
      if (ch != ' ') {
        word += ch;
      } else if (!word.empty()) {
        out.push_back(word);
        word.clear();
      }
    }
  }
  return out;
}

// Continued lines broken again around a float: every word of the paragraph is shown
// once and in order over its pages, and those beside the float stand clear of it.
TEST(FloatLayout, ContinuedTextIsBrokenAgainWithoutLoss) {
  std::string words;
  std::vector<std::string> expected;
  for (int i = 1; i <= 160; ++i) {
    expected.push_back("w" + std::to_string(i));
    words += expected.back() + " ";
  }
  const std::string paragraph =
      "<w:p>" + exact_ppr() +
      "<w:r><w:rPr><w:rFonts w:ascii=\"Liberation Serif\" w:hAnsi=\"Liberation Serif\"/><w:sz w:val=\"20\"/>"
      "</w:rPr><w:t xml:space=\"preserve\">" + words + "</w:t></w:r></w:p>";
  FloatSpec beside;
  beside.x = 90;
  beside.y = 72;
  beside.width = 200;
  beside.height = 36;  // beside the first three lines of the second page
  DocxFixture fixture;
  fixture.body_xml = paragraph + with_run(exact_paragraph("B", 1), float_run(beside)) + exact_section(6);
  SharedLayoutResult result = lay_out(fixture);
  ASSERT_TRUE(result);
  ASSERT_GE(result->pages.size(), 2u);
  std::vector<std::string> shown;
  for (const SharedPage& page : result->pages) {
    for (const std::string& word : page_words(*page)) {
      if (word != "B-1") shown.push_back(word);
    }
  }
  EXPECT_EQ(shown, expected);
  const auto second = text_places(*result->pages[1]);
  bool beside_float = false;
  for (const auto& [text, place] : second) {
    if (place.second < 72 + 36 && text != "B-1") {
      beside_float = true;
      EXPECT_GE(place.first, 290 - 0.01) << text;
    }
  }
  EXPECT_TRUE(beside_float);
}

}  // namespace float_layout_test
