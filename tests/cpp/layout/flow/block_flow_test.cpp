/*
 * Lays out small generated documents and checks where the body text, tables, headers, notes and
 * page backgrounds land. Most tests fill a DocxFixture with body XML, ending it with a section
 * whose page holds a chosen number of 12 pt lines, and pass it to lay_out. Expected positions can
 * then be worked out by counting lines down from the top margin. The paragraph tests turn the
 * result into Piece values through pieces_of, which also checks that fragments stack without gaps;
 * the others read fragments, page records or page items directly. Physical pages count from 1 and
 * are checked apart from the displayed numbers, which a section can restart.
 */
#include "layout/flow/block_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/entry/layout_document.h"
#include "layout/flow/note_placement.h"
#include "layout/support/docx_fixture.h"
#include "layout/support/exact_geometry.h"

namespace block_flow_test {

using namespace tavro::layout;
using namespace tavro::layout::testing;

// One fragment as the tests expect it: the body item, its physical page and how many
// 12 pt lines tall it is.
struct Piece {
  std::uint64_t body_index;
  std::uint64_t page;
  int lines;
  // Comparing whole vectors of pieces in EXPECT_EQ needs this equality.
  friend bool operator==(const Piece&, const Piece&) = default;
};

// The test framework finds this by argument-dependent lookup and prints readable pieces when a
// comparison fails, so it must stay in the same namespace as Piece.
std::ostream& operator<<(std::ostream& out, const Piece& p) {
  return out << "{" << p.body_index << ", page " << p.page << ", " << p.lines << " lines}";
}

// Every fragment, checking on the way that each lies at the left margin and that the
// fragments of a page follow each other without gaps from the top margin down (the
// test paragraphs have no spacing).
std::vector<Piece> pieces_of(const LayoutResult& result) {
  std::vector<Piece> pieces;
  // Physical pages start at 1, so 0 makes the first fragment count as a page change and sets
  // next_y before it is used.
  std::uint64_t page = 0;
  double next_y = 0;
  for (std::uint64_t i = 0; i < result.body_fragments.size(); ++i) {
    for (const LayoutFragmentRecord& f : result.body_fragments[i]) {
      // A new page restarts the expected position at the top margin. This works only because
      // fragments are visited in reading order; documents with headers or notes are not affected,
      // as only body fragments are read.
      if (f.physical_page != page) {
        page = f.physical_page;
        next_y = kTopMargin;
      }
      EXPECT_NEAR(f.bounds.x, kLeftMargin, 0.5) << "item " << i;
      EXPECT_NEAR(f.bounds.y, next_y, 0.5) << "item " << i << " on page " << page;
      // The next position follows the measured bottom rather than a computed one, so small
      // deviations do not add up over a page.
      next_y = f.bounds.y + f.bounds.height;
      // Adding 0.5 before the cast rounds to the nearest whole line: a height of 35.9 gives 2.99 +
      // 0.5, cut to 3.
      pieces.push_back({i, f.physical_page, static_cast<int>(f.bounds.height / kLineHeight + 0.5)});
    }
  }
  return pieces;
}

// The name only labels the text of the lines; it matters to a test that looks the text up.
std::string lines_of(int n, const std::string& name = "x") { return exact_paragraph(name, n); }

struct Case {
  const char* name;
  std::string body;
  // Pieces come in body order, and a paragraph split over pages has one for each page it touches.
  std::vector<Piece> expected;
  // Counted separately because a page without body fragments would not show up among the pieces.
  std::size_t pages;
};

// The number given to exact_section is how many lines fit on a page, so each case can be checked
// by adding up lines. With 1 line before a paragraph of 10 on a ten-line page, 9 would fit, but
// that leaves one line alone overleaf; widow control gives back one more, making 8 and 2.
TEST(BlockFlow, PlacesParagraphsByTheirKeepAndWidowRules) {
  // These strings go into the paragraph's properties as raw XML.
  const std::string keep_next = "<w:keepNext/>";
  const std::string keep_lines = "<w:keepLines/>";
  // Widow control has to be switched off explicitly: the cases that say nothing about it expect it
  // to be on.
  const std::string no_widow = "<w:widowControl w:val=\"0\"/>";
  // Keeping with the next paragraph asks for that paragraph's first allowed piece, not all of it:
  // 7 lines, a heading and 2 of 6 lines fill the ten-line page, so the heading stays. When a chain
  // is too tall for a page the heading still moves with the start of its successor: heading and 9
  // of 12 lines fill page 2, and the last 3 go to page 3.
  const Case cases[] = {
      {"everything fits", lines_of(3) + lines_of(2) + exact_section(5), {{0, 1, 3}, {1, 1, 2}}, 1},
      {"a two-line paragraph that does not fit moves whole", lines_of(3) + lines_of(2) + exact_section(4),
       {{0, 1, 3}, {1, 2, 2}}, 2},
      {"widow control: nine of ten fit, eight and two", lines_of(1) + lines_of(10) + exact_section(10),
       {{0, 1, 1}, {1, 1, 8}, {1, 2, 2}}, 2},
      {"widow control: one of five fits, it moves whole", lines_of(9) + lines_of(5) + exact_section(10),
       {{0, 1, 9}, {1, 2, 5}}, 2},
      {"without widow control a single line stays", lines_of(9) + exact_paragraph("p", 5, no_widow) + exact_section(10),
       {{0, 1, 9}, {1, 1, 1}, {1, 2, 4}}, 2},
      {"widow control: three lines of which two fit move whole", lines_of(8) + lines_of(3) + exact_section(10),
       {{0, 1, 8}, {1, 2, 3}}, 2},
      {"without widow control three lines of which two fit: two and one",
       lines_of(8) + exact_paragraph("p", 3, no_widow) + exact_section(10), {{0, 1, 8}, {1, 1, 2}, {1, 2, 1}}, 2},
      {"keep lines moves the paragraph", lines_of(8) + exact_paragraph("p", 3, keep_lines) + exact_section(10),
       {{0, 1, 8}, {1, 2, 3}}, 2},
      {"keep with next: the next first line does not fit",
       lines_of(9) + exact_paragraph("h", 1, keep_next) + lines_of(3, "p") + exact_section(10),
       {{0, 1, 9}, {1, 2, 1}, {2, 2, 3}}, 2},
      {"keep with next: the next paragraph moves whole, so the heading goes with it",
       lines_of(8) + exact_paragraph("h", 1, keep_next) + lines_of(2, "p") + exact_section(10),
       {{0, 1, 8}, {1, 2, 1}, {2, 2, 2}}, 2},
      {"keep with next: the next paragraph's first two lines fit, the heading stays",
       lines_of(7) + exact_paragraph("h", 1, keep_next) + lines_of(6, "p") + exact_section(10),
       {{0, 1, 7}, {1, 1, 1}, {2, 1, 2}, {2, 2, 4}}, 2},
      {"keep with next follows a chain of headings",
       lines_of(7) + exact_paragraph("h", 1, keep_next) + exact_paragraph("s", 1, keep_next) + lines_of(3, "p") +
           exact_section(10),
       {{0, 1, 7}, {1, 2, 1}, {2, 2, 1}, {3, 2, 3}}, 2},
      {"a chain taller than the page is not kept together",
       lines_of(9) + exact_paragraph("h", 1, keep_next) + exact_paragraph("k", 12, keep_next) + lines_of(1, "p") +
           exact_section(10),
       {{0, 1, 9}, {1, 2, 1}, {2, 2, 9}, {2, 3, 3}, {3, 3, 1}}, 3},
      {"a paragraph taller than a page spans pages", lines_of(25) + exact_section(10),
       {{0, 1, 10}, {0, 2, 10}, {0, 3, 5}}, 3},
      {"page break before", lines_of(1) + exact_paragraph("p", 2, "<w:pageBreakBefore/>") + exact_section(10),
       {{0, 1, 1}, {1, 2, 2}}, 2},
      {"page break before at the top of the first page makes no blank page",
       exact_paragraph("p", 2, "<w:pageBreakBefore/>") + exact_section(10), {{0, 1, 2}}, 1},
  };
  for (const Case& c : cases) {
    // Names the running case in each failure message, including those raised inside pieces_of.
    SCOPED_TRACE(c.name);
    DocxFixture f;
    f.body_xml = c.body;
    SharedLayoutResult result = lay_out(f);
    ASSERT_TRUE(result);
    EXPECT_EQ(pieces_of(*result), c.expected);
    EXPECT_EQ(result->pages.size(), c.pages);
  }
}

// The size is in half-points, so 20 means 10 pt text, which fits in the 12 pt lines. The text is
// pasted in unescaped and must be valid XML content.
std::string run(const std::string& text) {
  return "<w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:t>" + text + "</w:t></w:r>";
}

TEST(BlockFlow, ExplicitPageBreaksEndThePage) {
  DocxFixture f;
  const std::string page_break = "<w:r><w:br w:type=\"page\"/></w:r>";
  // The break sits inside one paragraph, so body item 0 yields two fragments of one line, on pages
  // 1 and 2, and the next paragraph follows directly below the second.
  f.body_xml = "<w:p>" + exact_ppr() + run("a") + page_break + run("b") + "</w:p>" + lines_of(1, "c") +
               exact_section(10);
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  EXPECT_EQ(pieces_of(*result), (std::vector<Piece>{{0, 1, 1}, {0, 2, 1}, {1, 2, 1}}));
  EXPECT_EQ(result->pages.size(), 2u);
}

// A section's type says how that section itself begins, so it is set on the second one; the first
// always has none.
TEST(BlockFlow, SectionsStartAsTheirTypeSays) {
  struct SectionCase {
    const char* name;
    std::string type;  // of the second section
    std::vector<Piece> expected;
    // This list also reveals blank pages, which have no pieces: for an odd-page start after page
    // 1, page 2 stays empty and the text goes to page 3, giving 1, 2, 3.
    std::vector<std::uint64_t> displayed;  // per page
  };
  const SectionCase cases[] = {
      {"next page (no type)", "", {{0, 1, 1}, {1, 2, 1}}, {1, 2}},
      {"next page", "<w:type w:val=\"nextPage\"/>", {{0, 1, 1}, {1, 2, 1}}, {1, 2}},
      {"continuous", "<w:type w:val=\"continuous\"/>", {{0, 1, 1}, {1, 1, 1}}, {1}},
      {"odd page: a blank page between", "<w:type w:val=\"oddPage\"/>", {{0, 1, 1}, {1, 3, 1}}, {1, 2, 3}},
      {"even page", "<w:type w:val=\"evenPage\"/>", {{0, 1, 1}, {1, 2, 1}}, {1, 2}},
      {"next column starts a page", "<w:type w:val=\"nextColumn\"/>", {{0, 1, 1}, {1, 2, 1}}, {1, 2}},
      {"page numbers restart", "<w:pgNumType w:start=\"5\"/>", {{0, 1, 1}, {1, 2, 1}}, {1, 5}},
  };
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    DocxFixture f;
    // A section's properties inside a paragraph's properties end the section with that paragraph;
    // those at the end of the body belong to the last section.
    std::string first_section = exact_section(10);
    f.body_xml = "<w:p>" + exact_ppr(first_section) + run("a") + "</w:p>" + lines_of(1, "b") + exact_section(10, c.type);
    SharedLayoutResult result = lay_out(f);
    ASSERT_TRUE(result);
    EXPECT_EQ(pieces_of(*result), c.expected);
    std::vector<std::uint64_t> displayed;
    for (const auto& page : result->pages) displayed.push_back(page->displayed_page_number);
    EXPECT_EQ(displayed, c.displayed);
    // The plain page number keeps counting from 1 even where the displayed one restarts at 5.
    for (std::size_t k = 0; k < result->pages.size(); ++k) EXPECT_EQ(result->pages[k]->page_number, k + 1);
  }
}

// Adds a footnotes or endnotes part holding a separator and the given notes' XML.
// A footnote line taller than the body less the separator gap goes onto the page
// after its reference, overflowing it, instead of being carried (with its height
// reserved) from page to page, which left every later page one line.
TEST(BlockFlow, AFootnoteLineTallerThanTheBodyIsPlacedOnce) {
  DocxFixture f;
  const std::string reference = "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteReference w:id=\"1\"/></w:r>";
  f.body_xml = "<w:p>" + exact_ppr() + run("a") + reference + "</w:p>";
  // Together with the referring paragraph this makes 30 body items: 1 on the first page, then 10,
  // 10 and 9, which gives four pages.
  for (int i = 0; i < 29; ++i) f.body_xml += lines_of(1, "p" + std::to_string(i));
  f.body_xml += exact_section(10);
  // An exact line of 4000 twentieths of a point is 200 pt, against 10 * 12 = 120 pt of body. The
  // false argument asks for footnotes; the endnote test passes true.
  add_notes_part(f, false,
                 "<w:footnote w:id=\"1\"><w:p><w:pPr><w:spacing w:line=\"4000\" w:lineRule=\"exact\"/></w:pPr>"
                 "<w:r><w:footnoteRef/></w:r>" + run("tall note") + "</w:p></w:footnote>");
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  // Page 1: the referring line and the note; then ten lines a page.
  EXPECT_EQ(result->pages.size(), 4u);
  // Checked with ASSERT because the lines below index into the list.
  ASSERT_EQ(result->body_fragments.size(), 30u);
  EXPECT_EQ(result->body_fragments[0][0].physical_page, 1u);
  // Items 1 and 10 are the first and last of page 2 and item 11 opens page 3, so page 2 must hold
  // its full ten lines with no height held back for the note.
  EXPECT_EQ(result->body_fragments[1][0].physical_page, 2u);
  EXPECT_EQ(result->body_fragments[10][0].physical_page, 2u);
  EXPECT_EQ(result->body_fragments[11][0].physical_page, 3u);
}

}  // namespace block_flow_test

namespace block_flow_test {

// Twelve lines on ten-line pages give two pages, so the background is also checked on a page the
// text merely continues onto.
TEST(BlockFlow, PageBackgroundComesFirstOnEveryPage) {
  for (const auto& [colour, expected] :
       std::vector<std::pair<std::string, bool>>{{"FF0000", true}, {"auto", false}}) {
    SCOPED_TRACE(colour);
    DocxFixture f;
    f.body_xml = lines_of(12) + exact_section(10);
    auto document = open_fixture(f);
    // The background is set on the opened document, so this test calls layout_document_cached
    // itself instead of going through lay_out.
    document.body.edit().background = "<w:background w:color=\"" + colour + "\"/>";
    auto result = layout_document_cached(document, LayoutCacheMode::Layout);
    ASSERT_TRUE(result);
    ASSERT_EQ((*result)->pages.size(), 2u);
    for (const auto& page : (*result)->pages) {
      ASSERT_FALSE(page->items.empty());
      // Only the first child of the first item is examined, so a background placed after any text
      // would fail. For auto, that child must be something other than a filled rectangle.
      const auto* group = std::get_if<tavro::text::Group>(&page->items[0]);
      const auto* rect = group ? std::get_if<tavro::text::FilledRect>(&group->children[0]) : nullptr;
      EXPECT_EQ(rect != nullptr, expected);
      if (rect) {
        // The rectangle starts at the page's corner and covers its full size, margins included.
        EXPECT_EQ(rect->rect, (tavro::text::Rect{0, 0, page->width, page->height}));
        EXPECT_EQ(rect->color, (tavro::text::Color{1, 0, 0, 1}));
      }
    }
  }
}

}  // namespace block_flow_test

namespace block_flow_test {

// A break at the end of a paragraph leaves its mark on the next page, as does a
// paragraph holding only a break.
TEST(BlockFlow, TrailingPageBreaks) {
  const std::string page_break = "<w:r><w:br w:type=\"page\"/></w:r>";
  // Inside this test the local type hides the Case declared earlier in the same namespace.
  struct Case {
    const char* name;
    std::string body;
    // Only the first fragment's page is compared, so the paragraph split by a column break is
    // listed as 1 although its second part lands on page 2, which the page count shows.
    std::vector<std::uint64_t> first_pages;  // of each body item
    std::size_t pages;
  };
  const Case cases[] = {
      {"text then a break", "<w:p>" + exact_ppr() + run("a") + page_break + "</w:p>" + lines_of(1, "b"), {1, 2}, 2},
      {"a break alone", lines_of(1, "a") + "<w:p>" + exact_ppr() + page_break + "</w:p>" + lines_of(1, "b"),
       {1, 1, 2}, 2},
      {"a column break", "<w:p>" + exact_ppr() + run("a") + "<w:r><w:br w:type=\"column\"/></w:r>" + run("b") +
                             "</w:p>",
       {1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocxFixture f;
    f.body_xml = c.body + exact_section(10);
    SharedLayoutResult result = lay_out(f);
    ASSERT_TRUE(result);
    std::vector<std::uint64_t> first_pages;
    for (const auto& fragments : result->body_fragments) {
      // An item without fragments is recorded as 0, which no physical page has, so it fails the
      // comparison instead of reading an empty list.
      first_pages.push_back(fragments.empty() ? 0 : fragments.front().physical_page);
    }
    EXPECT_EQ(first_pages, c.first_pages);
    EXPECT_EQ(result->pages.size(), c.pages);
  }
}

}  // namespace block_flow_test

namespace block_flow_test {

// Both cells hold one exact line, so each row is one line high and the tests can count rows as
// lines. Each row also adds two paragraphs to the sources.
std::string table_row(const std::string& text, bool header = false) {
  std::string trpr = header ? "<w:trPr><w:tblHeader/></w:trPr>" : "";
  return "<w:tr>" + trpr + "<w:tc>" + exact_paragraph(text, 1) + "</w:tc><w:tc>" + exact_paragraph(text + "b", 1) +
         "</w:tc></w:tr>";
}

// Rows are never split; one fragment per page covers the table's rows there; the
// header row repeats at the top of each continuation page.
TEST(BlockFlow, TableRowsAcrossPages) {
  DocxFixture f;
  std::string rows = table_row("h", true);
  // With the header this makes 15 rows.
  for (int i = 0; i < 14; ++i) rows += table_row("r" + std::to_string(i));
  f.body_xml = lines_of(2) + "<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>" +
               rows + "</w:tbl>" + lines_of(1, "after") + exact_section(10);
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  // The table counts as one body item between the two paragraphs, however many rows it has.
  ASSERT_EQ(result->body_fragments.size(), 3u);
  const auto& table = result->body_fragments[1];
  // Page 1: two lines, then the header and 7 rows; page 2: the header again and the
  // 7 remaining rows; the paragraph after it fits under them.
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].physical_page, 1u);
  // Ten lines less the two above leave room for eight rows, the header and 7 others.
  EXPECT_NEAR(table[0].bounds.y, kTopMargin + 2 * kLineHeight, 0.5);
  EXPECT_NEAR(table[0].bounds.height, 8 * kLineHeight, 0.5);
  // Two columns of 3000 twentieths of a point are 150 pt each.
  EXPECT_NEAR(table[0].bounds.width, 300, 0.5);
  EXPECT_EQ(table[1].physical_page, 2u);
  EXPECT_NEAR(table[1].bounds.y, kTopMargin, 0.5);
  EXPECT_NEAR(table[1].bounds.height, 8 * kLineHeight, 0.5);
  EXPECT_EQ(result->body_fragments[2][0].physical_page, 2u);
  EXPECT_NEAR(result->body_fragments[2][0].bounds.y, kTopMargin + 8 * kLineHeight, 0.5);
  // The cell paragraphs have their own source ids, after the first paragraph's.
  EXPECT_EQ(result->sources.size(), 1u + 30u + 1u);
}

// A table is placed by its justification, else by its indent.
TEST(BlockFlow, TablePlacement) {
  // Two columns of 2000 twentieths of a point make the table 200 pt wide.
  const std::string grid = "<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>";
  struct Case {
    std::string properties;
    double x;
  };
  // The text area is 432 pt wide, so 232 pt are free: centring shifts the table by 116 and right
  // alignment by 232. An indent of 720 twentieths of a point is 36 pt.
  const Case cases[] = {{"", kLeftMargin},
                        {"<w:tblInd w:w=\"720\" w:type=\"dxa\"/>", kLeftMargin + 36},
                        {"<w:jc w:val=\"center\"/>", kLeftMargin + (432 - 200) / 2.0},
                        {"<w:jc w:val=\"right\"/>", kLeftMargin + 432 - 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.properties);
    DocxFixture f;
    f.body_xml = "<w:tbl><w:tblPr>" + c.properties + "</w:tblPr>" + grid + table_row("r") + "</w:tbl>" +
                 exact_section(10);
    SharedLayoutResult result = lay_out(f);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->body_fragments[0].size(), 1u);
    EXPECT_NEAR(result->body_fragments[0][0].bounds.x, c.x, 0.5);
    EXPECT_NEAR(result->body_fragments[0][0].bounds.width, 200, 0.5);
  }
}

// The text items of a page's header, by page: the variant is the first page's on a
// title page, the even one on even pages when the settings ask for it, else the default.
TEST(BlockFlow, HeaderVariantsByPage) {
  const std::string header_type = "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
  const std::string footer_type = "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";
  DocxFixture f;
  // Without this setting page 2 would take the default header, although the section names an even
  // one.
  f.settings_xml = "<w:evenAndOddHeaders/>";
  // Twenty-five lines on ten-line pages give three pages, one for each variant: first, even,
  // default.
  f.body_xml = lines_of(25) +
               exact_section(10, "<w:headerReference w:type=\"default\" r:id=\"rIdD\"/>"
                                 "<w:headerReference w:type=\"first\" r:id=\"rIdF\"/>"
                                 "<w:headerReference w:type=\"even\" r:id=\"rIdE\"/>"
                                 "<w:footerReference w:type=\"default\" r:id=\"rIdFt\"/><w:titlePg/>");
  f.parts = {{"/word/header1.xml", header_type, story_xml(true, exact_paragraph("default", 1))},
             {"/word/header2.xml", header_type, story_xml(true, exact_paragraph("first", 1))},
             {"/word/header3.xml", header_type, story_xml(true, exact_paragraph("even", 1))},
             {"/word/footer1.xml", footer_type, story_xml(false, exact_paragraph("foot", 1))}};
  // The ids must match those in the section's references, and each target is named relative to the
  // folder of the document part.
  f.relationships = {{"/word/document.xml", "rIdD", "header", "header1.xml", ""},
                     {"/word/document.xml", "rIdF", "header", "header2.xml", ""},
                     {"/word/document.xml", "rIdE", "header", "header3.xml", ""},
                     {"/word/document.xml", "rIdFt", "footer", "footer1.xml", ""}};
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 3u);
  // Gathers non-empty text from the first child of each group, in item order. The header is
  // expected at the front of the list and the footer at the back, with body text between.
  auto texts_of = [](const LayoutPageRecord& page) {
    std::vector<std::pair<std::string, double>> texts;  // (text, baseline)
    for (const auto& item : page.items) {
      const auto* group = std::get_if<tavro::text::Group>(&item);
      const auto* text = group ? std::get_if<tavro::text::PlainText>(&group->children[0]) : nullptr;
      if (text && !text->text.empty()) texts.emplace_back(text->text, text->baseline);
    }
    return texts;
  };
  const char* expected_headers[] = {"first-1", "even-1", "default-1"};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    auto texts = texts_of(*result->pages[k]);
    // Guards front() and back() below, which need a list that is not empty.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.front().first, expected_headers[k]);
    EXPECT_GT(texts.front().second, 36);  // below the header distance
    // The header's single line spans 36 to 48 pt from the top of the page, so its baseline must
    // fall between them.
    EXPECT_LT(texts.front().second, 36 + kLineHeight);
    // The first and even variants have no footer, and none is borrowed from another.
    if (k != 2) {
      // The last text on these pages is then body text.
      EXPECT_NE(texts.back().first, "foot-1");
      continue;
    }
    EXPECT_EQ(texts.back().first, "foot-1");
    const double height = result->pages[k]->height;
    // The footer's single line occupies the 12 pt just above the footer distance, and its baseline
    // lies within it.
    EXPECT_GT(texts.back().second, height - 36 - kLineHeight);  // ends at the footer distance
    EXPECT_LT(texts.back().second, height - 36);
  }
}

}  // namespace block_flow_test

namespace block_flow_test {

TEST(BlockFlow, HeadingsMakeTheOutline) {
  DocxFixture f;
  // Nine lines and the heading fill the ten-line page exactly, so the heading is the last line of
  // page 1 and the rest moves on.
  f.body_xml = lines_of(9) + exact_paragraph("h", 1, "<w:pStyle w:val=\"Heading2\"/>") + lines_of(3) +
               exact_section(10);
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->heading_outline.size(), 1u);
  const HeadingOutlineEntry& entry = result->heading_outline[0];
  // exact_paragraph numbers the lines of its text, so the only line of paragraph h reads h-1.
  EXPECT_EQ(entry.title, "h-1");
  EXPECT_EQ(entry.level, 2u);
  // The outline counts pages from 0, unlike the physical pages of the fragments, which count from
  // 1.
  EXPECT_EQ(entry.page_index, 0u);
  EXPECT_NEAR(entry.y, kTopMargin + 9 * kLineHeight, 0.5);
}

}  // namespace block_flow_test

namespace block_flow_test {

// Endnotes go after the last page, on pages of their own, continuing its numbers; a
// note taller than a page continues on the next one.
TEST(BlockFlow, EndnotesFollowTheLastPage) {
  DocxFixture f;
  // The only body page displays 7, so the endnote pages must display 8 and 9 while their plain
  // numbers are 2 and 3.
  f.body_xml = "<w:p>" + exact_ppr() + run("a") +
               "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:endnoteReference w:id=\"1\"/></w:r></w:p>" +
               exact_section(10, "<w:pgNumType w:start=\"7\"/>");
  std::string note_paragraphs;
  // Fourteen single-line paragraphs in one note overfill a ten-line page, leaving four lines for
  // the next.
  for (int i = 0; i < 14; ++i) note_paragraphs += exact_paragraph("n" + std::to_string(i), 1);
  add_notes_part(f, true, "<w:endnote w:id=\"1\">" + note_paragraphs + "</w:endnote>");
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 3u);
  EXPECT_EQ(result->pages[1]->page_number, 2u);
  EXPECT_EQ(result->pages[1]->displayed_page_number, 8u);
  EXPECT_EQ(result->pages[2]->displayed_page_number, 9u);
  EXPECT_EQ(result->pages[2]->page_number, 3u);
  // Ten lines on the first endnote page, four on the second; the note's mark before
  // its first line only, at the margin.
  int marks = 0;
  // Separates note marks from note text by font size and returns the baselines of the text. The
  // mark count is captured by reference and grows over the calls, so the pages must be passed in
  // order, first page first.
  auto baselines = [&marks](const LayoutPageRecord& page) {
    std::vector<double> out;
    for (const auto& item : page.items) {
      const auto* group = std::get_if<tavro::text::Group>(&item);
      const auto* text = group ? std::get_if<tavro::text::PlainText>(&group->children[0]) : nullptr;
      if (text && text->size == kNoteMarkSize) {
        ++marks;
        EXPECT_EQ(text->text, "1");
        EXPECT_NEAR(text->x, kLeftMargin, 0.01);
      } else if (text && !text->text.empty()) {
        out.push_back(text->baseline);
        // The note's text stands to the right of its mark by the note indent, also on the
        // continuation page.
        EXPECT_NEAR(text->x, kLeftMargin + kNoteIndent, 0.5);
      }
    }
    return out;
  };
  EXPECT_EQ(baselines(*result->pages[1]).size(), 10u);
  EXPECT_EQ(marks, 1);
  EXPECT_EQ(baselines(*result->pages[2]).size(), 4u);
  // Still 1 after the second page: the continued part of the note does not repeat its mark.
  EXPECT_EQ(marks, 1);
}

}  // namespace block_flow_test
