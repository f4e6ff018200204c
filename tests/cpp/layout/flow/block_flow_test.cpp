#include "layout/flow/block_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/entry/layout_document.h"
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
  friend bool operator==(const Piece&, const Piece&) = default;
};

std::ostream& operator<<(std::ostream& out, const Piece& p) {
  return out << "{" << p.body_index << ", page " << p.page << ", " << p.lines << " lines}";
}

SharedLayoutResult lay_out(const DocxFixture& fixture) {
  auto document = open_fixture(fixture);
  auto result = layout_document_cached(document, LayoutCacheMode::Layout);
  EXPECT_TRUE(result) << (result ? "" : tavro::document::error_text(result.error()));
  return result ? *result : nullptr;
}

// Every fragment, checking on the way that each lies at the left margin and that the
// fragments of a page follow each other without gaps from the top margin down (the
// test paragraphs have no spacing).
std::vector<Piece> pieces_of(const LayoutResult& result) {
  std::vector<Piece> pieces;
  std::uint64_t page = 0;
  double next_y = 0;
  for (std::uint64_t i = 0; i < result.body_fragments.size(); ++i) {
    for (const LayoutFragmentRecord& f : result.body_fragments[i]) {
      if (f.physical_page != page) {
        page = f.physical_page;
        next_y = kTopMargin;
      }
      EXPECT_NEAR(f.bounds.x, kLeftMargin, 0.5) << "item " << i;
      EXPECT_NEAR(f.bounds.y, next_y, 0.5) << "item " << i << " on page " << page;
      next_y = f.bounds.y + f.bounds.height;
      pieces.push_back({i, f.physical_page, static_cast<int>(f.bounds.height / kLineHeight + 0.5)});
    }
  }
  return pieces;
}

std::string lines_of(int n, const std::string& name = "x") { return exact_paragraph(name, n); }

struct Case {
  const char* name;
  std::string body;
  std::vector<Piece> expected;
  std::size_t pages;
};

TEST(BlockFlow, PlacesParagraphsByTheirKeepAndWidowRules) {
  const std::string keep_next = "<w:keepNext/>";
  const std::string keep_lines = "<w:keepLines/>";
  const std::string no_widow = "<w:widowControl w:val=\"0\"/>";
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
      {"three lines of which two fit: two and one", lines_of(8) + lines_of(3) + exact_section(10),
       {{0, 1, 8}, {1, 1, 2}, {1, 2, 1}}, 2},
      {"keep lines moves the paragraph", lines_of(8) + exact_paragraph("p", 3, keep_lines) + exact_section(10),
       {{0, 1, 8}, {1, 2, 3}}, 2},
      {"keep with next: the next first line does not fit",
       lines_of(9) + exact_paragraph("h", 1, keep_next) + lines_of(3, "p") + exact_section(10),
       {{0, 1, 9}, {1, 2, 1}, {2, 2, 3}}, 2},
      {"keep with next: the next first line fits, the heading stays",
       lines_of(8) + exact_paragraph("h", 1, keep_next) + lines_of(2, "p") + exact_section(10),
       {{0, 1, 8}, {1, 1, 1}, {2, 2, 2}}, 2},
      {"a paragraph taller than a page spans pages", lines_of(25) + exact_section(10),
       {{0, 1, 10}, {0, 2, 10}, {0, 3, 5}}, 3},
      {"page break before", lines_of(1) + exact_paragraph("p", 2, "<w:pageBreakBefore/>") + exact_section(10),
       {{0, 1, 1}, {1, 2, 2}}, 2},
      {"page break before at the top of the first page makes no blank page",
       exact_paragraph("p", 2, "<w:pageBreakBefore/>") + exact_section(10), {{0, 1, 2}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocxFixture f;
    f.body_xml = c.body;
    SharedLayoutResult result = lay_out(f);
    ASSERT_TRUE(result);
    EXPECT_EQ(pieces_of(*result), c.expected);
    EXPECT_EQ(result->pages.size(), c.pages);
  }
}

std::string run(const std::string& text) {
  return "<w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:t>" + text + "</w:t></w:r>";
}

TEST(BlockFlow, ExplicitPageBreaksEndThePage) {
  DocxFixture f;
  const std::string page_break = "<w:r><w:br w:type=\"page\"/></w:r>";
  f.body_xml = "<w:p>" + exact_ppr() + run("a") + page_break + run("b") + "</w:p>" + lines_of(1, "c") +
               exact_section(10);
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  EXPECT_EQ(pieces_of(*result), (std::vector<Piece>{{0, 1, 1}, {0, 2, 1}, {1, 2, 1}}));
  EXPECT_EQ(result->pages.size(), 2u);
}

TEST(BlockFlow, SectionsStartAsTheirTypeSays) {
  struct SectionCase {
    const char* name;
    std::string type;  // of the second section
    std::vector<Piece> expected;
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
    std::string first_section = exact_section(10);
    f.body_xml = "<w:p>" + exact_ppr(first_section) + run("a") + "</w:p>" + lines_of(1, "b") + exact_section(10, c.type);
    SharedLayoutResult result = lay_out(f);
    ASSERT_TRUE(result);
    EXPECT_EQ(pieces_of(*result), c.expected);
    std::vector<std::uint64_t> displayed;
    for (const auto& page : result->pages) displayed.push_back(page->displayed_page_number);
    EXPECT_EQ(displayed, c.displayed);
    for (std::size_t k = 0; k < result->pages.size(); ++k) EXPECT_EQ(result->pages[k]->page_number, k + 1);
  }
}

// A footnote line taller than the body less the separator gap goes onto the page
// after its reference, overflowing it, instead of being carried (with its height
// reserved) from page to page, which left every later page one line.
TEST(BlockFlow, AFootnoteLineTallerThanTheBodyIsPlacedOnce) {
  DocxFixture f;
  const std::string reference = "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteReference w:id=\"1\"/></w:r>";
  f.body_xml = "<w:p>" + exact_ppr() + run("a") + reference + "</w:p>";
  for (int i = 0; i < 29; ++i) f.body_xml += lines_of(1, "p" + std::to_string(i));
  f.body_xml += exact_section(10);
  const std::string notes =
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:footnotes ") + kWordNamespaces +
      "><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:footnote>"
      "<w:footnote w:id=\"1\"><w:p><w:pPr><w:spacing w:line=\"4000\" w:lineRule=\"exact\"/></w:pPr>"
      "<w:r><w:footnoteRef/></w:r>" + run("tall note") + "</w:p></w:footnote></w:footnotes>";
  f.parts = {{"/word/footnotes.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml",
              notes}};
  f.relationships = {{"/word/document.xml", "rIdNotes", "footnotes", "footnotes.xml", ""}};
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  // Page 1: the referring line and the note; then ten lines a page.
  EXPECT_EQ(result->pages.size(), 4u);
  ASSERT_EQ(result->body_fragments.size(), 30u);
  EXPECT_EQ(result->body_fragments[0][0].physical_page, 1u);
  EXPECT_EQ(result->body_fragments[1][0].physical_page, 2u);
  EXPECT_EQ(result->body_fragments[10][0].physical_page, 2u);
  EXPECT_EQ(result->body_fragments[11][0].physical_page, 3u);
}

}  // namespace block_flow_test
