// Headers and footers on laid-out pages: which variant a page shows, where its blocks
// stand, tables in them, the body moved clear of a tall header or footer, inheritance
// across sections and the watermark painted first.
#include "layout/header/header_footer_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "layout/entry/layout_document.h"
#include "layout/header/header_footer_story.h"
#include "layout/header/section_header_footers.h"
#include "layout/support/docx_fixture.h"
#include "layout/support/exact_geometry.h"

namespace header_footer_pages_test {

using namespace tavro;
using namespace tavro::layout;
using namespace tavro::layout::testing;

struct PlacedText {
  std::string text;
  double x;
  double baseline;
};

// Every non-empty text of the items with its page position (groups and translated
// groups opened; rotation is not applied).
void collect_texts(const std::vector<text::PageItem>& items, double dx, double dy, std::vector<PlacedText>& out) {
  for (const text::PageItem& item : items) {
    if (const auto* t = std::get_if<text::PlainText>(&item)) {
      if (!t->text.empty()) out.push_back({t->text, t->x + dx, t->baseline + dy});
    } else if (const auto* r = std::get_if<text::RichText>(&item)) {
      if (!r->text.empty()) out.push_back({r->text, r->x + dx, r->baseline + dy});
    } else if (const auto* g = std::get_if<text::Group>(&item)) {
      collect_texts(g->children, dx, dy, out);
    } else if (const auto* tg = std::get_if<text::TransformedGroup>(&item)) {
      collect_texts(tg->children, dx + tg->transform.e, dy + tg->transform.f, out);
    }
  }
}

std::vector<PlacedText> texts_of(const LayoutPageRecord& page) {
  std::vector<PlacedText> out;
  collect_texts(page.items, 0, 0, out);
  return out;
}

const PlacedText* find_text(const std::vector<PlacedText>& texts, const std::string& text) {
  for (const PlacedText& t : texts) {
    if (t.text == text) return &t;
  }
  return nullptr;
}

// One-line body paragraphs "b-1" ... and, per page, how many of them it holds and the
// top of its first one.
std::string one_line_paragraphs(int n) {
  std::string body;
  for (int i = 0; i < n; ++i) body += exact_paragraph("b" + std::to_string(i), 1);
  return body;
}

struct PageFill {
  int lines;
  double first_top;
  friend bool operator==(const PageFill&, const PageFill&) = default;
};
std::ostream& operator<<(std::ostream& out, const PageFill& p) {
  return out << "{" << p.lines << " lines from " << p.first_top << "}";
}

std::vector<PageFill> fills_of(const LayoutResult& result) {
  std::vector<PageFill> fills;
  for (const auto& fragments : result.body_fragments) {
    for (const LayoutFragmentRecord& f : fragments) {
      if (fills.size() < f.physical_page) fills.push_back({0, f.bounds.y});
      ++fills[f.physical_page - 1].lines;
    }
  }
  return fills;
}

// The page body holds ten 12 pt lines between 72 pt margins; headers stand 36 pt from
// the top and footers end 36 pt from the bottom, so a story of three lines just fits
// its margin and one of four reaches 12 pt into the body.
TEST(HeaderFooterPages, TallHeadersAndFootersMoveTheBody) {
  struct Case {
    const char* name;
    int header_lines;        // default header; 0: none
    int footer_lines;        // default footer; 0: none
    int first_header_lines;  // first-page header with w:titlePg; 0: none
    std::vector<PageFill> expected;
  };
  std::vector<PageFill> two_a_page(12, PageFill{2, 162});  // 25 lines
  two_a_page.push_back({1, 162});
  const Case cases[] = {
      {"a header within the margin", 3, 0, 0, {{10, 72}, {10, 72}, {5, 72}}},
      {"a taller header pushes the body down", 4, 0, 0, {{9, 84}, {9, 84}, {7, 84}}},
      {"a taller footer pushes the body's foot up", 0, 5, 0, {{8, 72}, {8, 72}, {8, 72}, {1, 72}}},
      {"both", 4, 4, 0, {{8, 84}, {8, 84}, {8, 84}, {1, 84}}},
      {"a tall first-page header moves the first page only", 1, 0, 6, {{7, 108}, {10, 72}, {8, 72}}},
      // Former bug guard: a header taller than the page leaves the body a quarter of
      // its 120 pt (two lines), not one line a page.
      {"a header taller than the page", 40, 0, 0, two_a_page},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocxFixture f;
    std::string refs;
    if (c.header_lines) {
      add_story(f, true, "rIdH", exact_paragraph("h", c.header_lines));
      refs += "<w:headerReference w:type=\"default\" r:id=\"rIdH\"/>";
    }
    if (c.first_header_lines) {
      add_story(f, true, "rIdF", exact_paragraph("f", c.first_header_lines));
      refs += "<w:headerReference w:type=\"first\" r:id=\"rIdF\"/>";
    }
    if (c.footer_lines) {
      add_story(f, false, "rIdT", exact_paragraph("t", c.footer_lines));
      refs += "<w:footerReference w:type=\"default\" r:id=\"rIdT\"/>";
    }
    if (c.first_header_lines) refs += "<w:titlePg/>";
    f.body_xml = one_line_paragraphs(25) + exact_section(10, refs);
    SharedLayoutResult result = lay_out(f);
    ASSERT_TRUE(result);
    EXPECT_EQ(fills_of(*result), c.expected);
    // The header itself still starts at the header distance, the footer ends at the
    // footer distance.
    const std::vector<PlacedText> texts = texts_of(*result->pages[0]);
    if (c.first_header_lines) {
      const PlacedText* first = find_text(texts, "f-1");
      ASSERT_NE(first, nullptr);
      EXPECT_GT(first->baseline, 36);
      EXPECT_LT(first->baseline, 36 + kLineHeight);
    }
    if (c.footer_lines) {
      const std::string last = "t-" + std::to_string(c.footer_lines);
      const PlacedText* foot = find_text(texts, last);
      ASSERT_NE(foot, nullptr);
      EXPECT_GT(foot->baseline, result->pages[0]->height - 36 - kLineHeight);
      EXPECT_LT(foot->baseline, result->pages[0]->height - 36);
    }
  }
}

// A header table (a logo cell beside a title cell) is drawn on every page, in order
// with the paragraphs around it.
TEST(HeaderFooterPages, HeaderTablesAppearOnEveryPage) {
  DocxFixture f;
  const std::string table =
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"2880\"/><w:gridCol w:w=\"5760\"/></w:tblGrid><w:tr>"
      "<w:trPr><w:trHeight w:val=\"240\" w:hRule=\"exact\"/></w:trPr>"
      "<w:tc>" + exact_paragraph("logo", 1) + "</w:tc><w:tc>" + exact_paragraph("title", 1) + "</w:tc></w:tr></w:tbl>";
  add_story(f, true, "rIdH", exact_paragraph("above", 1) + table + exact_paragraph("below", 1));
  f.body_xml = one_line_paragraphs(25) + exact_section(10, "<w:headerReference w:type=\"default\" r:id=\"rIdH\"/>");
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 3u);
  for (const SharedPage& page : result->pages) {
    SCOPED_TRACE(page->page_number);
    const std::vector<PlacedText> texts = texts_of(*page);
    const PlacedText* above = find_text(texts, "above-1");
    const PlacedText* logo = find_text(texts, "logo-1");
    const PlacedText* title = find_text(texts, "title-1");
    const PlacedText* below = find_text(texts, "below-1");
    ASSERT_TRUE(above && logo && title && below);
    // One 12 pt line each, from the header distance down.
    EXPECT_NEAR(logo->baseline - above->baseline, kLineHeight, 0.5);
    EXPECT_NEAR(title->baseline, logo->baseline, 0.01);
    EXPECT_NEAR(below->baseline - logo->baseline, kLineHeight, 0.5);
    EXPECT_GT(title->x, logo->x + 100);  // the second cell, two inches on
    EXPECT_LT(logo->x, kLeftMargin + 12);
  }
  // Three header lines fit the top margin: the body is not moved.
  EXPECT_EQ(fills_of(*result), (std::vector<PageFill>{{10, 72}, {10, 72}, {5, 72}}));
}

// A section without references of its own shows those of the section before; one
// with its own shows them from its first page.
TEST(HeaderFooterPages, SectionsInheritTheirHeaders) {
  DocxFixture f;
  add_story(f, true, "rIdA", exact_paragraph("ha", 1));
  add_story(f, true, "rIdC", exact_paragraph("hc", 1));
  add_story(f, false, "rIdT", exact_paragraph("ta", 1));
  const std::string own_a = "<w:headerReference w:type=\"default\" r:id=\"rIdA\"/>"
                            "<w:footerReference w:type=\"default\" r:id=\"rIdT\"/>";
  const std::string own_c = "<w:headerReference w:type=\"default\" r:id=\"rIdC\"/>";
  auto section_end = [](const std::string& name, const std::string& refs) {
    return "<w:p><w:pPr>" + exact_section(10, refs) + "</w:pPr><w:r><w:t>" + name + "</w:t></w:r></w:p>";
  };
  f.body_xml = section_end("s1", own_a) + section_end("s2", "") + exact_paragraph("s3", 1) + exact_section(10, own_c);
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 3u);
  const char* headers[] = {"ha-1", "ha-1", "hc-1"};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const std::vector<PlacedText> texts = texts_of(*result->pages[k]);
    EXPECT_NE(find_text(texts, headers[k]), nullptr);
    // The footer is inherited by every later section, the third one included.
    EXPECT_NE(find_text(texts, "ta-1"), nullptr);
  }
}

// The watermark of the page's header is its first item, on every page; a footer's
// watermark draws nothing.
TEST(HeaderFooterPages, WatermarkIsPaintedFirst) {
  const std::string pict =
      "<w:p><w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" "
      "style=\"position:absolute;width:300pt;height:100pt;rotation:315\" fillcolor=\"silver\">"
      "<v:textpath string=\"DRAFT\"/></v:shape></w:pict></w:r></w:p>";
  DocxFixture f;
  add_story(f, true, "rIdH", pict + exact_paragraph("h", 1));
  add_story(f, false, "rIdT", pict + exact_paragraph("t", 1));
  f.body_xml = one_line_paragraphs(15) + exact_section(10, "<w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
                                                           "<w:footerReference w:type=\"default\" r:id=\"rIdT\"/>");
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 2u);
  for (const SharedPage& page : result->pages) {
    ASSERT_FALSE(page->items.empty());
    const auto* group = std::get_if<text::Group>(&page->items[0]);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->children.size(), 1u);
    const auto* watermark = std::get_if<text::TransformedGroup>(&group->children[0]);
    ASSERT_NE(watermark, nullptr);
    EXPECT_NEAR(watermark->transform.a, std::cos(315 * 3.14159265358979 / 180), 1e-9);
    int drafts = 0;
    for (const PlacedText& t : texts_of(*page)) drafts += t.text == "DRAFT";
    EXPECT_EQ(drafts, 1);
  }
}

}  // namespace header_footer_pages_test

namespace header_footer_pages_test {

// A story is laid out against a copy of the run's registry whose list counters and
// list contexts start empty, so numbering in a header neither continues the body's
// lists nor changes them; what it records of bookmarks and list contexts joins the run.
TEST(HeaderFooterPages, StoriesKeepTheirOwnListCounters) {
  ParagraphLayoutRegistry run;
  run.list_counters[{1, 0}] = 4;
  run.list_contexts_by_source_id[3] = ListContext{};
  run.bookmark_sources["body"] = 3;
  run.body_source_ids.insert(3);
  ParagraphLayoutRegistry story = copy_registry_for_story(run);
  EXPECT_TRUE(story.list_counters.empty());
  EXPECT_TRUE(story.list_contexts_by_source_id.empty());
  EXPECT_EQ(story.bookmark_sources, run.bookmark_sources);
  EXPECT_EQ(story.body_source_ids, run.body_source_ids);
  story.list_counters[{1, 0}] = 1;
  story.list_contexts_by_source_id[9] = ListContext{};
  story.list_contexts_by_bookmark["logo"] = ListContext{};
  story.bookmark_sources["logo"] = 9;
  story.bookmark_sources["body"] = 9;  // a later record of a name replaces the earlier
  merge_registry_tables(run, std::move(story));
  EXPECT_EQ(run.list_counters.at({1, 0}), 4u);
  EXPECT_EQ(run.list_contexts_by_source_id.size(), 2u);
  EXPECT_TRUE(run.list_contexts_by_bookmark.contains("logo"));
  EXPECT_EQ(run.bookmark_sources, (std::unordered_map<std::string, std::uint32_t>{{"body", 9}, {"logo", 9}}));
}

}  // namespace header_footer_pages_test

namespace header_footer_pages_test {

// Two references of one type: the second story's blocks follow the first's; a
// reference to no part is passed over.
TEST(HeaderFooterPages, SecondReferenceOfAVariantAppends) {
  DocxFixture f;
  add_story(f, true, "rIdA", exact_paragraph("ha", 1));
  add_story(f, true, "rIdB", exact_paragraph("hb", 1));
  f.body_xml = one_line_paragraphs(1) + exact_section(10, "<w:headerReference w:type=\"default\" r:id=\"rIdA\"/>"
                                                          "<w:headerReference w:type=\"default\" r:id=\"rIdNone\"/>"
                                                          "<w:headerReference w:type=\"default\" r:id=\"rIdB\"/>");
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  const std::vector<PlacedText> texts = texts_of(*result->pages[0]);
  const PlacedText* a = find_text(texts, "ha-1");
  const PlacedText* b = find_text(texts, "hb-1");
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(b->baseline - a->baseline, kLineHeight, 0.01);
}

}  // namespace header_footer_pages_test

namespace header_footer_pages_test {

// A footer's page number in a content control (the usual form) is drawn at the foot
// of every page, after the footer's own paragraph.
TEST(HeaderFooterPages, FooterContentControlsAreDrawn) {
  DocxFixture f;
  add_story(f, false, "rIdT",
            exact_paragraph("foot", 1) + "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Page Numbers\"/>"
            "</w:docPartObj></w:sdtPr><w:sdtContent>" + exact_paragraph("number", 1) + "</w:sdtContent></w:sdt>");
  f.body_xml = one_line_paragraphs(15) + exact_section(10, "<w:footerReference w:type=\"default\" r:id=\"rIdT\"/>");
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 2u);
  for (const SharedPage& page : result->pages) {
    const std::vector<PlacedText> texts = texts_of(*page);
    const PlacedText* foot = find_text(texts, "foot-1");
    const PlacedText* number = find_text(texts, "number-1");
    ASSERT_TRUE(foot && number);
    EXPECT_NEAR(number->baseline - foot->baseline, kLineHeight, 0.01);
    EXPECT_LT(number->baseline, page->height - 36);
    EXPECT_GT(number->baseline, page->height - 36 - kLineHeight);
  }
}

}  // namespace header_footer_pages_test
