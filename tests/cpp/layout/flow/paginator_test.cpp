// Pagination of whole documents: the border box and shading of a paragraph split
// across pages (the other placement rules are tested with the block flow).
#include "layout/flow/paginator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "layout/entry/layout_document.h"
#include "layout/support/docx_fixture.h"
#include "layout/support/exact_geometry.h"
#include "layout/support/page_item_walk.h"

namespace paginator_test {

using namespace tavro;
using namespace tavro::layout;
using namespace tavro::layout::testing;

// What a page draws of a paragraph's box, its edges by their place.
struct Box {
  bool top = false;
  bool bottom = false;
  bool left = false;
  bool right = false;
  int shadings = 0;
  double top_y = 0;     // of the top edge
  double bottom_y = 0;  // of the bottom edge
  friend bool operator==(const Box&, const Box&) = default;
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "{top " << b.top << " @" << b.top_y << ", bottom " << b.bottom << " @" << b.bottom_y << ", left "
             << b.left << ", right " << b.right << ", shadings " << b.shadings << "}";
}

Box box_of(const LayoutPageRecord& page) {
  Box box;
  walk_page_items(page.items, [&box](const text::PageItem& item) {
    if (const auto* rect = std::get_if<text::FilledRect>(&item)) box.shadings += rect->color.g == 1 ? 1 : 0;
    const auto* line = std::get_if<text::Line>(&item);
    if (!line || line->width != 1) return;
    if (line->from.y == line->to.y) {
      // Top edges stand at the first line's top, bottom edges below the last line.
      if (std::abs(line->from.y - kTopMargin) < 0.5) {
        box.top = true;
        box.top_y = line->from.y;
      } else {
        box.bottom = true;
        box.bottom_y = line->from.y;
      }
    } else {
      (line->from.x < 200 ? box.left : box.right) = true;
    }
  });
  return box;
}

// Borders of 1 pt on all four sides and a green shading; ten 12 pt lines a page.
TEST(Paginator, SplitParagraphsDrawTheirPartOfTheBox) {
  const std::string box_ppr =
      "<w:pBdr><w:top w:val=\"single\" w:sz=\"8\" w:space=\"0\"/><w:left w:val=\"single\" w:sz=\"8\" w:space=\"0\"/>"
      "<w:bottom w:val=\"single\" w:sz=\"8\" w:space=\"0\"/><w:right w:val=\"single\" w:sz=\"8\" w:space=\"0\"/>"
      "</w:pBdr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"00FF00\"/>";
  auto broken_paragraph = [&](int before, int after) {
    std::string runs;
    for (int i = 0; i < before + after; ++i) {
      if (i == before) runs += "<w:r><w:br w:type=\"page\"/></w:r>";
      else if (i > 0) runs += "<w:r><w:br/></w:r>";
      runs += "<w:r><w:t>l" + std::to_string(i) + "</w:t></w:r>";
    }
    return "<w:p>" + exact_ppr(box_ppr) + runs + "</w:p>";
  };
  const Box whole{true, true, true, true, 1, kTopMargin, kTopMargin + 5 * kLineHeight};
  const Box opens{true, false, true, true, 1, kTopMargin, 0};
  const Box sides{false, false, true, true, 1, 0, 0};
  struct Case {
    const char* name;
    std::string body;
    std::vector<Box> expected;
  };
  const Case cases[] = {
      {"a paragraph that fits draws its whole box", exact_paragraph("p", 5, box_ppr), {whole}},
      {"split over two pages: top on the first, bottom on the second", exact_paragraph("p", 15, box_ppr),
       {opens, {false, true, true, true, 1, 0, kTopMargin + 5 * kLineHeight}}},
      {"over three pages: the middle piece has sides only", exact_paragraph("p", 25, box_ppr),
       {opens, sides, {false, true, true, true, 1, 0, kTopMargin + 5 * kLineHeight}}},
      {"pieces between page breaks", broken_paragraph(2, 3),
       {{true, false, true, true, 1, kTopMargin, 0}, {false, true, true, true, 1, 0, kTopMargin + 3 * kLineHeight}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocxFixture f;
    f.body_xml = c.body + exact_section(10);
    auto document = open_fixture(f);
    auto result = layout_document_cached(document, LayoutCacheMode::Layout);
    ASSERT_TRUE(result) << document::error_text(result.error());
    std::vector<Box> boxes;
    for (const SharedPage& page : (*result)->pages) boxes.push_back(box_of(*page));
    EXPECT_EQ(boxes, c.expected);
  }
}

// The page each body item starts on.
std::vector<std::uint64_t> paginator_first_pages(const LayoutResult& result) {
  std::vector<std::uint64_t> pages;
  for (const auto& fragments : result.body_fragments) {
    pages.push_back(fragments.empty() ? 0 : fragments.front().physical_page);
  }
  return pages;
}

// A one-line heading that keeps with the next paragraph, with exact 12 pt lines and
// the given space after, in twips.
std::string paginator_heading(int after_twips) {
  return "<w:p><w:pPr><w:keepNext/><w:spacing w:before=\"0\" w:after=\"" + std::to_string(after_twips) +
         "\" w:line=\"240\" w:lineRule=\"exact\"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"Liberation Serif\" "
         "w:hAnsi=\"Liberation Serif\"/><w:sz w:val=\"20\"/></w:rPr><w:t>h</w:t></w:r></w:p>";
}

// Ten 12 pt lines a page: some lines, the heading, then a six-line paragraph under
// widow control, which needs two of its lines below the heading unless it starts a
// page of its own.
TEST(Paginator, KeepWithNextMeasuresWhereTheNextItemStarts) {
  struct Case {
    const char* name;
    int lines_before;
    int after_twips;
    std::string next_ppr;
    std::vector<std::uint64_t> first_pages;  // of the lines, the heading, the paragraph
  };
  const Case cases[] = {
      {"no space after: two lines fit under the heading, it stays", 7, 0, "", {1, 1, 1}},
      {"12 pt after: one line would fit under it, the heading moves with the paragraph", 7, 240, "", {1, 2, 2}},
      {"12 pt after a line higher: two lines just fit, the heading stays", 6, 240, "", {1, 1, 1}},
      {"the paragraph breaks the page before it: the heading stays and has no page of its own", 9, 0,
       "<w:pageBreakBefore/>", {1, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocxFixture f;
    f.body_xml = exact_paragraph("x", c.lines_before) + paginator_heading(c.after_twips) + exact_paragraph("p", 6, c.next_ppr) +
                 exact_section(10);
    SharedLayoutResult result = lay_out(f);
    ASSERT_TRUE(result);
    EXPECT_EQ(paginator_first_pages(*result), c.first_pages);
  }
}

}  // namespace paginator_test
