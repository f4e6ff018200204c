// Tables placed on pages: rows divided between pages where they allow it, kept whole
// with cantSplit, the leading header rows repeated, notes cited in cells printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/entry/layout_document.h"
#include "layout/table/table_fixture.h"

namespace table_pagination_test {

using namespace tavro;
using namespace tavro::layout;
using namespace tavro::layout::testing;

// A body item's fragments as (page, first line below the top margin, lines tall).
struct Piece {
  std::uint64_t page;
  int line;
  int lines;
  friend bool operator==(const Piece&, const Piece&) = default;
};
std::ostream& operator<<(std::ostream& out, const Piece& p) {
  return out << "{page " << p.page << ", line " << p.line << ", " << p.lines << " lines}";
}

std::vector<Piece> pieces(const LayoutResult& result, std::size_t item) {
  std::vector<Piece> out;
  for (const LayoutFragmentRecord& f : result.body_fragments.at(item)) {
    out.push_back({f.physical_page, static_cast<int>((f.bounds.y - kTopMargin) / kLineHeight + 0.5),
                   static_cast<int>(f.bounds.height / kLineHeight + 0.5)});
  }
  return out;
}

const std::string kGrid = grid_of({4000});
const std::string kHeader = "<w:tblHeader/>";
const std::string kKeep = "<w:cantSplit/>";

// A cell whose paragraph of `lines` lines has a line's height of space before it.
std::string spaced_cell(int lines) {
  std::string p = exact_paragraph("s", lines);
  const std::string none = "w:before=\"0\"";
  p.replace(p.find(none), none.size(), "w:before=\"240\"");
  return "<w:tc>" + p + "</w:tc>";
}

struct Case {
  const char* name;
  std::string before;  // paragraphs before the table
  std::string rows;
  std::vector<Piece> table;
};

TEST(TablePagination, RowsOnPages) {
  const Case cases[] = {
      {"rows that fit stay on the page", exact_paragraph("p", 2), row_of(cell_of(3)) + row_of(cell_of(3)),
       {{1, 2, 6}}},
      {"a row divides between pages between its lines", exact_paragraph("p", 6), row_of(cell_of(7)),
       {{1, 6, 4}, {2, 0, 3}}},
      {"each cell of a divided row continues on the next page", exact_paragraph("p", 8),
       row_of(cell_of(5) + cell_of(1)), {{1, 8, 2}, {2, 0, 3}}},
      {"a row taller than two pages divides twice", "", row_of(cell_of(25)), {{1, 0, 10}, {2, 0, 10}, {3, 0, 5}}},
      {"cantSplit moves the row whole", exact_paragraph("p", 6), row_of(cell_of(7), "<w:cantSplit/>"),
       {{2, 0, 7}}},
      {"an exact row moves whole", exact_paragraph("p", 6),
       row_of(cell_of(7), "<w:trHeight w:val=\"1680\" w:hRule=\"exact\"/>"), {{2, 0, 7}}},
      {"a cantSplit row taller than the page overflows a page of its own", exact_paragraph("p", 2),
       row_of(cell_of(12), "<w:cantSplit/>"), {{2, 0, 12}}},
      {"the leading header rows repeat", "",
       row_of(cell_of(1), kHeader) + row_of(cell_of(1), kHeader) + row_of(cell_of(4), kKeep) +
           row_of(cell_of(4), kKeep) + row_of(cell_of(4), kKeep),
       {{1, 0, 10}, {2, 0, 6}}},
      {"a header row after a body row does not repeat", "",
       row_of(cell_of(4), kKeep) + row_of(cell_of(1), kHeader) + row_of(cell_of(4), kKeep) +
           row_of(cell_of(4), kKeep),
       {{1, 0, 9}, {2, 0, 4}}},
      {"headers repeat before the rest of a divided row", "",
       row_of(cell_of(2), kHeader) + row_of(cell_of(12)), {{1, 0, 10}, {2, 0, 6}}},
      // Headers of nine lines leave no room for the next row's two lines: they are
      // not repeated (a page of headers alone would follow forever).
      {"headers that leave no room for a body row do not repeat", "",
       row_of(cell_of(9), kHeader) + row_of(cell_of(2), kKeep) + row_of(cell_of(2), kKeep),
       {{1, 0, 9}, {2, 0, 4}}},
      // Former fault: a row whose first line did not fit below the spacing above it
      // counted as divided, leaving an empty part behind and then the headers
      // repeated over one line a page.
      {"headers that leave no room for a row's spacing and first line do not repeat", "",
       row_of(cell_of(9), kHeader) + row_of(spaced_cell(3)), {{1, 0, 9}, {2, 0, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocxFixture f;
    f.body_xml = c.before + table_of("", kGrid, c.rows) + exact_section(10);
    SharedLayoutResult result = lay_out(f);
    ASSERT_TRUE(result);
    EXPECT_EQ(pieces(*result, c.before.empty() ? 0 : 1), c.table);
  }
}

// Former fault: every row was a header row to repeat, so a long table of header rows
// redrew all the rows above on every page. Only the leading run repeats, and here it
// is the whole table, so nothing repeats: each row is drawn once.
TEST(TablePagination, ATableOfHeaderRowsOnlyDrawsEachRowOnce) {
  std::string rows;
  for (int i = 0; i < 2000; ++i) rows += row_of(cell_of(1), kHeader);
  DocxFixture f;
  f.body_xml = table_of("", kGrid, rows) + exact_section(10);
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->pages.size(), 200u);
  double drawn = 0;
  for (const LayoutFragmentRecord& fragment : result->body_fragments[0]) drawn += fragment.bounds.height;
  EXPECT_DOUBLE_EQ(drawn, 2000 * kLineHeight);
}

// The text of a page's items, groups opened.
std::string page_text(const std::vector<text::PageItem>& items) {
  std::string out;
  std::vector<const std::vector<text::PageItem>*> work{&items};
  std::vector<const text::PageItem*> flat;
  while (!work.empty()) {
    const auto* list = work.back();
    work.pop_back();
    for (auto it = list->rbegin(); it != list->rend(); ++it) flat.push_back(&*it);
    while (!flat.empty()) {
      const text::PageItem* item = flat.back();
      flat.pop_back();
      if (const auto* g = std::get_if<text::Group>(item)) {
        for (auto it = g->children.rbegin(); it != g->children.rend(); ++it) flat.push_back(&*it);
      } else if (const auto* t = std::get_if<text::TransformedGroup>(item)) {
        for (auto it = t->children.rbegin(); it != t->children.rend(); ++it) flat.push_back(&*it);
      } else if (const auto* r = std::get_if<text::RichText>(item)) {
        out += r->text;
      } else if (const auto* p = std::get_if<text::PlainText>(item)) {
        out += p->text;
      }
    }
  }
  return out;
}

// The filled rectangles of a page, groups opened, in paint order.
std::vector<text::FilledRect> fills_of(const std::vector<text::PageItem>& items) {
  std::vector<text::FilledRect> out;
  std::vector<const text::PageItem*> work;
  for (auto it = items.rbegin(); it != items.rend(); ++it) work.push_back(&*it);
  while (!work.empty()) {
    const text::PageItem* item = work.back();
    work.pop_back();
    if (const auto* g = std::get_if<text::Group>(item)) {
      for (auto it = g->children.rbegin(); it != g->children.rend(); ++it) work.push_back(&*it);
    } else if (const auto* t = std::get_if<text::TransformedGroup>(item)) {
      for (auto it = t->children.rbegin(); it != t->children.rend(); ++it) work.push_back(&*it);
    } else if (const auto* f = std::get_if<text::FilledRect>(item)) {
      out.push_back(*f);
    }
  }
  return out;
}

// A vertical merge that a page break cuts: its box ends at the foot of the first page
// and starts again, with the merge's shading, at the top of the next.
TEST(TablePagination, AMergeCutByAPageBreakIsBoxedOnBothPages) {
  const std::string red = "<w:shd w:val=\"clear\" w:fill=\"FF0000\"/>";
  const std::string keep = "<w:cantSplit/>";
  std::string rows = row_of(cell_of(1, "<w:vMerge w:val=\"restart\"/>" + red) + cell_of(1), keep);
  for (int i = 0; i < 3; ++i) rows += row_of(cell_of(0, "<w:vMerge/>") + cell_of(1), keep);
  DocxFixture f;
  f.body_xml = exact_paragraph("p", 8) + table_of("", grid_of({2000, 2000}), rows) + exact_section(10);
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 2u);
  const double bottom = kTopMargin + 10 * kLineHeight;
  EXPECT_EQ(fills_of(result->pages[0]->items),
            (std::vector<text::FilledRect>{{{kLeftMargin, bottom - 2 * kLineHeight, 100, 2 * kLineHeight},
                                            {1, 0, 0, 1}}}));
  EXPECT_EQ(fills_of(result->pages[1]->items),
            (std::vector<text::FilledRect>{{{kLeftMargin, kTopMargin, 100, 2 * kLineHeight}, {1, 0, 0, 1}}}));
}

// Former fault: a footnote cited only in a table cell never printed.
TEST(TablePagination, AFootnoteCitedInACellIsPrinted) {
  const std::string reference =
      "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteReference w:id=\"1\"/></w:r>";
  const std::string cited = "<w:tc><w:p>" + exact_ppr() + "<w:r><w:t>cited</w:t></w:r>" + reference + "</w:p></w:tc>";
  // Seven lines before: the row fits beside the note's room (its line and the
  // separator gap). Eight: the row with its note no longer fits, both move on.
  struct NoteCase {
    int before;
    Piece row;
  };
  for (const NoteCase& c : {NoteCase{7, {1, 7, 1}}, NoteCase{8, {2, 0, 1}}}) {
    SCOPED_TRACE(c.before);
    DocxFixture f;
    f.body_xml = exact_paragraph("p", c.before) + table_of("", kGrid, row_of(cited)) + exact_section(10);
    f.parts.push_back(
        {"/word/footnotes.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml",
         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:footnotes ") +
             kWordNamespaces +
             "><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:footnote>"
             "<w:footnote w:id=\"1\"><w:p>" + exact_ppr() +
             "<w:r><w:footnoteRef/></w:r><w:r><w:t>thenote</w:t></w:r></w:p></w:footnote></w:footnotes>"});
    f.relationships.push_back({"/word/document.xml", "rIdNotes", "footnotes", "footnotes.xml", ""});
    SharedLayoutResult result = lay_out(f);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->pages.size(), c.row.page);
    EXPECT_NE(page_text(result->pages.back()->items).find("thenote"), std::string::npos);
    EXPECT_EQ(pieces(*result, 1), (std::vector<Piece>{c.row}));
  }
}

}  // namespace table_pagination_test
