/*
 * Checks the geometry layout_table gives a single table, before any division into pages: columns,
 * row heights, merges, borders, margins, shading, nesting and header rows. Apart from the depth
 * test, which builds its tables in memory and calls layout_table itself, the tests write a table
 * as XML, wrap it with fixture_of and read the TableLayout that a LaidTable made at kWidth.
 * Lengths in the XML are twips, 20 to a point, and border sizes eighths of a point, while results
 * are in points. Lines are exactly 12 pt tall, so expected heights can be added up by hand. The
 * tests share only constants.
 */
#include "layout/table/table_layout.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "layout/table/table_fixture.h"

namespace table_layout_test {

using namespace tavro;
using namespace tavro::layout;
using namespace tavro::layout::testing;

// exact_section gives a page 12240 twips wide with side margins of 1800 each, which leaves 8640
// twips, or 432 pt. The expected widths and offsets below are worked out from this number.
constexpr double kWidth = 432;  // the text width of the exact-geometry page

// The section completes the body, but its page of 40 lines does not limit the table: LaidTable
// calls layout_table directly, with the width as an argument and no paging. Empty styles leave the
// document without a styles part.
DocxFixture fixture_of(const std::string& table, const std::string& styles = "") {
  DocxFixture f;
  f.body_xml = table + exact_section(40);
  f.styles_xml = styles;
  return f;
}

// Two columns of 100 pt: 200 pt in all, well inside the 432 pt of text, so that scaling up,
// centring and right justification each give a visible change.
const std::string kTwoColumns = grid_of({2000, 2000});
// A pct width counts fiftieths of a percent, so 2500 is half of the text: 216 pt, or 108 pt a
// column. Centring then leaves (432 - 216) / 2 = 108 pt on the left.
const std::string kStyleT =
    "<w:style w:type=\"table\" w:styleId=\"T\"><w:tblPr><w:jc w:val=\"center\"/>"
    "<w:tblW w:w=\"2500\" w:type=\"pct\"/></w:tblPr></w:style>";

TEST(TableLayout, WidthGridAndOffset) {
  struct Case {
    const char* name;
    std::string tblpr;
    // A whole w:tblGrid element; when empty the table has no grid and its columns must come from
    // the first row.
    std::string grid;
    std::string first_row;  // default: two one-line cells
    std::string styles;
    // The expected widths in points, although the grids are written in twips.
    std::vector<double> columns;
    // In points: justification shares out the room the table leaves. With 200 pt of columns, right
    // gives 432 - 200 = 232 and centre gives 116. A centred table of 432.5 pt would come out at
    // -0.25, which is held at 0; a negative indent is kept.
    double x_offset;
  };
  // The cases come in pairs around a limit. Columns of 4325 twips add up to 432.5 pt and stay,
  // while 4335 twips add up to 433.5 pt and are scaled to 432. A width of 6000 twips is 300 pt, so
  // the columns grow to 150 each; 10000 twips would be 500 pt and is cut to 432. Without a grid,
  // spans of 2 and 1 make three columns of 144 pt, and a huge span count stops at 1024 columns.
  const Case cases[] = {
      {"a narrower grid is used as written", "", kTwoColumns, "", "", {100, 100}, 0},
      {"a grid 0.5 pt too wide is kept", "", grid_of({4325, 4325}), "", "", {216.25, 216.25}, 0},
      {"a grid 1.5 pt too wide is scaled down", "", grid_of({4335, 4335}), "", "", {216, 216}, 0},
      {"a grid adding up to nothing gives equal columns", "", grid_of({0, 0}), "", "", {216, 216}, 0},
      {"no grid: the first row's spans count the columns", "", "",
       row_of(cell_of(1, "<w:gridSpan w:val=\"2\"/>") + cell_of(1)), "", {144, 144, 144}, 0},
      {"no grid: a hostile span count is capped", "", "",
       row_of(cell_of(1, "<w:gridSpan w:val=\"4294967295\"/>")), "", std::vector<double>(1024, kWidth / 1024), 0},
      {"an automatic width keeps the grid", "<w:tblW w:w=\"0\" w:type=\"auto\"/>", kTwoColumns, "", "",
       {100, 100}, 0},
      {"an indent moves the table", "<w:tblInd w:w=\"720\" w:type=\"dxa\"/>", kTwoColumns, "", "", {100, 100}, 36},
      {"a negative indent too", "<w:tblInd w:w=\"-360\" w:type=\"dxa\"/>", kTwoColumns, "", "", {100, 100}, -18},
      {"right justification", "<w:jc w:val=\"right\"/>", kTwoColumns, "", "", {100, 100}, 232},
      {"a centred table wider than the text starts at 0", "<w:jc w:val=\"center\"/>", grid_of({4325, 4325}), "",
       "", {216.25, 216.25}, 0},
      {"a style's pct width and centring", "<w:tblStyle w:val=\"T\"/>", kTwoColumns, "", kStyleT, {108, 108}, 108},
      // Former fault: a table's own width and justification were dropped.
      {"the table's own dxa width scales the grid up", "<w:tblW w:w=\"6000\" w:type=\"dxa\"/>", kTwoColumns, "",
       "", {150, 150}, 0},
      {"the table's own width beyond the text is cut to it", "<w:tblW w:w=\"10000\" w:type=\"dxa\"/>",
       kTwoColumns, "", "", {216, 216}, 0},
      {"the table's own centring", "<w:jc w:val=\"center\"/>", kTwoColumns, "", "", {100, 100}, 116},
      {"the table's own justification and width win over its style's",
       "<w:tblStyle w:val=\"T\"/><w:jc w:val=\"right\"/><w:tblW w:w=\"5000\" w:type=\"pct\"/>", kTwoColumns, "",
       kStyleT, {216, 216}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string row = c.first_row.empty() ? row_of(cell_of(1) + cell_of(1)) : c.first_row;
    LaidTable laid(fixture_of(table_of(c.tblpr, c.grid, row), c.styles), kWidth);
    const TableLayout& t = laid.table();
    // Stops the test on a wrong column count, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(t.column_widths.size(), c.columns.size());
    for (std::size_t i = 0; i < c.columns.size(); ++i) EXPECT_NEAR(t.column_widths[i], c.columns[i], 1e-6) << i;
    EXPECT_NEAR(t.x_offset, c.x_offset, 1e-6);
    // The table's width must be the sum of its columns, not the width available: 200 pt for the
    // unscaled grid.
    double sum = 0;
    for (double w : c.columns) sum += w;
    EXPECT_NEAR(t.width, sum, 1e-6);
  }
}

// Row heights and merged boxes as one string: per row its height, then per cell
// "box" for a box taller than the row, "clip" when clipped, "-" for a continuation.
std::string heights_of(const TableLayout& t) {
  std::ostringstream out;
  for (const TableRowLayout& row : t.rows) {
    out << "[" << row.height;
    for (const TableCellLayout& cell : row.cells) {
      out << " ";
      // A continuation has no box of its own to compare; the cell that starts the merge carries
      // the box for all its rows.
      if (cell.v_merge_continue) {
        out << "-";
        continue;
      }
      // The comparison is exact, so a box that differs from its row by any fraction is reported.
      // The printed number is cut to whole points, so a case with a fractional merged height would
      // not show its fraction.
      out << (cell.box_height != row.height ? "box" + std::to_string(static_cast<int>(cell.box_height)) : "ok");
      if (cell.clipped) out << "/clip";
    }
    out << "]";
  }
  return out.str();
}

TEST(TableLayout, RowHeightsAndVerticalMerges) {
  // In these cases the restart cell holds the tall content and the merged cells a paragraph of no
  // lines, so growth can only come from the merge. Five lines need 60 pt; the first row gives 12,
  // so the last grows to 48.
  const std::string restart = "<w:vMerge w:val=\"restart\"/>";
  const std::string merged = "<w:vMerge/>";
  // The clip mark follows the exact rule, not the content: at 400 twips the row is 20 pt, and both
  // cells are marked, the 36 pt one and the 12 pt one alike. A height of 0 falls back to the
  // content.
  auto exact = [](int twips) {
    return "<w:trHeight w:val=\"" + std::to_string(twips) + "\" w:hRule=\"exact\"/>";
  };
  struct Case {
    const char* name;
    std::string rows;
    std::string expected;
  };
  // Where rows in a merge are exact, the missing height goes to the lowest one that is not: with a
  // second row held at 12, the first grows to 60 - 12 = 48. If all are exact, nothing grows and
  // the box stays at 24, clipped. Over three rows, six lines need 72 pt, so the last row becomes
  // 72 - 12 - 12 = 48.
  const Case cases[] = {
      {"the tallest cell", row_of(cell_of(1) + cell_of(3)), "[36 ok ok]"},
      {"at least its height", row_of(cell_of(1) + cell_of(1), "<w:trHeight w:val=\"600\" w:hRule=\"atLeast\"/>"),
       "[30 ok ok]"},
      {"at least its height, content taller", row_of(cell_of(3) + cell_of(1), "<w:trHeight w:val=\"600\"/>"),
       "[36 ok ok]"},
      {"an exact row keeps its height and clips", row_of(cell_of(3) + cell_of(1), exact(400)),
       "[20 ok/clip ok/clip]"},
      {"an exact height of 0 is not exact", row_of(cell_of(2) + cell_of(1), exact(0)), "[24 ok ok]"},
      {"a merge grows its last row", row_of(cell_of(5, restart) + cell_of(1)) + row_of(cell_of(0, merged) + cell_of(1)),
       "[12 box60 ok][48 - ok]"},
      {"a merge grows the lowest row that is not exact",
       row_of(cell_of(5, restart) + cell_of(1)) + row_of(cell_of(0, merged) + cell_of(1), exact(240)),
       "[48 box60 ok][12 - ok/clip]"},
      {"a merge over exact rows grows nothing and clips",
       row_of(cell_of(5, restart) + cell_of(1), exact(240)) + row_of(cell_of(0, merged) + cell_of(1), exact(240)),
       "[12 box24/clip ok/clip][12 - ok/clip]"},
      {"a merge over three rows", row_of(cell_of(6, restart) + cell_of(1)) + row_of(cell_of(0, merged) + cell_of(1)) +
                                      row_of(cell_of(0, merged) + cell_of(1)),
       "[12 box72 ok][12 - ok][48 - ok]"},
      {"a merge that needs less than its rows", row_of(cell_of(1, restart) + cell_of(2)) +
                                                    row_of(cell_of(0, merged) + cell_of(2)),
       "[24 box48 ok][24 - ok]"},
      {"a first cell with no continuation is its own merge", row_of(cell_of(3, restart) + cell_of(1)),
       "[36 ok ok]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No table properties, so no borders add to the rows and the heights are plain sums of lines.
    LaidTable laid(fixture_of(table_of("", kTwoColumns, c.rows)), kWidth);
    EXPECT_EQ(heights_of(laid.table()), c.expected);
  }
}

// Horizontal borders take room: every row its top edge (the table's top on the first
// row, its inside edge below), the last row its bottom edge too; an edge between rows
// is counted once. Each lands in the cell's margins, so the content sits below it.
TEST(TableLayout, HorizontalBordersTakeRoomInTheirRows) {
  // The size is in eighths of a point: 8 is 1 pt, 4 is 0.5 pt.
  const auto edge = [](const char* side, const char* val, int eighths) {
    return std::string("<w:") + side + " w:val=\"" + val + "\" w:sz=\"" + std::to_string(eighths) + "\"/>";
  };
  // Edges of 1 pt at the top, 2 pt at the bottom and 0.5 pt between rows. Over rows of 12, 24 and
  // 12 pt this gives 1 + 12 = 13, 0.5 + 24 = 24.5 and 0.5 + 12 + 2 = 14.5.
  const std::string all = "<w:tblBorders>" + edge("top", "single", 8) + edge("bottom", "single", 16) +
                          edge("insideH", "single", 4) + "</w:tblBorders>";
  // The rows differ in height, so an edge counted in the wrong row shows up; the last has one cell
  // only, in a grid of two columns.
  const std::string three = row_of(cell_of(1) + cell_of(1)) + row_of(cell_of(1) + cell_of(2)) + row_of(cell_of(1));
  struct Case {
    const char* name;
    std::string tblpr;
    std::string rows;
    std::string expected;
  };
  // A double edge of 0.5 pt takes 1.5 pt, hence 13.5. With the cells' own edges, the second row
  // still takes 0.5 pt through its other cell, and the third takes its own 3 pt above and the
  // table's 2 pt below: 3 + 12 + 2 = 17.
  const Case cases[] = {
      {"no borders take nothing", "", three, "[12 ok ok][24 ok ok][12 ok]"},
      {"top, inside and bottom edges", all, three, "[13 ok ok][24.5 ok ok][14.5 ok]"},
      {"a double edge takes three widths",
       "<w:tblBorders>" + edge("top", "double", 4) + "</w:tblBorders>", three, "[13.5 ok ok][24 ok ok][12 ok]"},
      {"an edge of style none takes nothing",
       "<w:tblBorders>" + edge("top", "none", 48) + edge("insideH", "nil", 48) + "</w:tblBorders>", three,
       "[12 ok ok][24 ok ok][12 ok]"},
      // A cell's own none hides the inside edge above it, so its row takes the room of
      // the other cell's edge only; its own edge counts where the table has none.
      {"a cell's own edges", all,
       row_of(cell_of(1) + cell_of(1)) +
           row_of(cell_of(1, "<w:tcBorders>" + edge("top", "none", 0) + "</w:tcBorders>") + cell_of(1)) +
           row_of(cell_of(1, "<w:tcBorders>" + edge("top", "single", 24) + "</w:tcBorders>")),
       "[13 ok ok][12.5 ok ok][17 ok]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaidTable laid(fixture_of(table_of(c.tblpr, kTwoColumns, c.rows)), kWidth);
    EXPECT_EQ(heights_of(laid.table()), c.expected);
  }
  // The heights alone do not show where the room went, so the margins are read as well.
  LaidTable laid(fixture_of(table_of(all, kTwoColumns, three)), kWidth);
  EXPECT_DOUBLE_EQ(laid.table().rows[0].cells[0].margin_top, 1);
  EXPECT_DOUBLE_EQ(laid.table().rows[1].cells[0].margin_top, 0.5);
  // The edge between the second and third rows belongs to the third row's top margin; a value here
  // would count it twice.
  EXPECT_DOUBLE_EQ(laid.table().rows[1].cells[0].margin_bottom, 0);
  EXPECT_DOUBLE_EQ(laid.table().rows[2].cells[0].margin_bottom, 2);
}

// A merged cell's continuation has no content, and its box is the merge's last row.
TEST(TableLayout, MergeFlags) {
  // Here the continuation does hold a line of text, so the empty blocks below show that its
  // content is left out, not that there was none.
  const std::string rows = row_of(cell_of(1, "<w:vMerge w:val=\"restart\"/>") + cell_of(1)) +
                           row_of(cell_of(1, "<w:vMerge/>") + cell_of(1));
  LaidTable laid(fixture_of(table_of("", kTwoColumns, rows)), kWidth);
  const TableLayout& t = laid.table();
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_TRUE(t.rows[0].cells[0].last_row);  // the merge reaches the last row
  EXPECT_TRUE(t.rows[0].cells[0].first_row);
  // The neighbour is not merged and ends in the first row, so the flag is decided cell by cell and
  // not by row.
  EXPECT_FALSE(t.rows[0].cells[1].last_row);
  EXPECT_TRUE(t.rows[1].cells[0].blocks.empty());
  // Sources are indexed by row, then cell, then block, and must match the blocks: none for the
  // continuation, one for the single paragraph above it.
  EXPECT_TRUE(t.cell_sources[1][0].empty());
  EXPECT_EQ(t.cell_sources[0][0].size(), 1u);
}

TEST(TableLayout, SpansAndMargins) {
  // A span of 3 from the last grid column covers only that column.
  {
    LaidTable laid(fixture_of(table_of("", kTwoColumns, row_of(cell_of(1) + cell_of(1, "<w:gridSpan w:val=\"3\"/>")))),
                   kWidth);
    ASSERT_EQ(laid.table().rows[0].cells.size(), 2u);
    EXPECT_DOUBLE_EQ(laid.table().rows[0].cells[1].width, 100);
    EXPECT_EQ(laid.table().rows[0].cells[1].grid_column, 1u);
  }
  // The table's margins, a cell's own overriding a side.
  {
    // Top 100 twips is 5 pt and bottom 60 is 3 pt, which gives the row 5 + 12 + 3. The right side
    // is not set and keeps the default 5.4 pt; the explicit left of 0 must replace that default,
    // not count as unset.
    const std::string margins =
        "<w:tblCellMar><w:top w:w=\"100\" w:type=\"dxa\"/><w:left w:w=\"0\" w:type=\"dxa\"/>"
        "<w:bottom w:w=\"60\" w:type=\"dxa\"/></w:tblCellMar>";
    const std::string own = "<w:tcMar><w:left w:w=\"200\" w:type=\"dxa\"/></w:tcMar>";
    LaidTable laid(fixture_of(table_of(margins, kTwoColumns, row_of(cell_of(1) + cell_of(1, own)))), kWidth);
    const TableRowLayout& row = laid.table().rows[0];
    EXPECT_DOUBLE_EQ(row.height, 5 + 12 + 3);
    EXPECT_DOUBLE_EQ(row.cells[0].margin_left, 0);
    EXPECT_DOUBLE_EQ(row.cells[0].margin_right, 5.4);
    EXPECT_DOUBLE_EQ(row.cells[1].margin_left, 10);
    // The cell's own tcMar names only the left side, so the top still comes from the table.
    EXPECT_DOUBLE_EQ(row.cells[1].margin_top, 5);
  }
  // gridBefore moves the row's first cell along the grid.
  {
    LaidTable laid(fixture_of(table_of("", kTwoColumns, row_of(cell_of(1), "<w:gridBefore w:val=\"1\"/>"))), kWidth);
    // The skipped column is 100 pt wide. The cell is the first in the row's list but stands in
    // grid column 1, so the list index and the grid column differ.
    EXPECT_DOUBLE_EQ(laid.table().rows[0].x_start, 100);
    EXPECT_EQ(laid.table().rows[0].cells[0].grid_column, 1u);
  }
}

// A nested table is laid out at its cell's content width; its rows' heights make the
// cell's content height.
TEST(TableLayout, NestedTables) {
  // The inner table has no grid and one cell a row, so it gets a single column as wide as it is
  // allowed. Its rows are 24 and 36 pt tall.
  const std::string inner = table_of("", "", row_of(cell_of(2)) + row_of(cell_of(3)));
  const std::string rows = row_of("<w:tc>" + inner + exact_paragraph("after", 1) + "</w:tc>" + cell_of(1));
  LaidTable laid(fixture_of(table_of("", kTwoColumns, rows)), kWidth);
  const TableLayout& t = laid.table();
  ASSERT_EQ(t.rows.size(), 1u);
  const TableCellLayout& cell = t.rows[0].cells[0];
  ASSERT_EQ(cell.blocks.size(), 2u);
  const auto* nested = std::get_if<Box<TableLayout>>(&cell.blocks[0]);
  ASSERT_TRUE(nested);
  ASSERT_EQ((*nested)->column_widths.size(), 1u);
  // The outer column less the default 5.4 pt margin on each side.
  EXPECT_NEAR((*nested)->column_widths[0], 100 - 10.8, 1e-9);
  EXPECT_DOUBLE_EQ(cell_block_height(cell.blocks[0]), 60);
  // The nested table's 60 pt and the 12 pt line after it.
  EXPECT_DOUBLE_EQ(t.rows[0].height, 72);
  // The tree of source ids follows the nesting.
  ASSERT_EQ(t.cell_sources[0][0].size(), 2u);
  const auto* tree = std::get_if<Box<CellSourceTree>>(&t.cell_sources[0][0][0].value);
  ASSERT_TRUE(tree);
  // One entry for each of the inner table's two rows.
  EXPECT_EQ((*tree)->size(), 2u);
  const auto* after = std::get_if<CellSourceEntry::Paragraph>(&t.cell_sources[0][0][1].value);
  ASSERT_TRUE(after);
  EXPECT_NE(after->id, 0u);
}

// Shading: the cell's own fill, else its style's; an own shd without a fill, or with
// "auto", has none. Borders: the style's with the cell's own merged over them.
TEST(TableLayout, ShadingAndBordersFromTheStyle) {
  // The style gives green to the whole table and red with a double bottom edge to the first row,
  // so a cell's colour tells which level it came from.
  const std::string styles =
      "<w:style w:type=\"table\" w:styleId=\"S\"><w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/>"
      "</w:tblBorders><w:shd w:val=\"clear\" w:fill=\"00FF00\"/></w:tblPr>"
      "<w:tblStylePr w:type=\"firstRow\"><w:tcPr><w:tcBorders><w:bottom w:val=\"double\" w:sz=\"8\"/></w:tcBorders>"
      "<w:shd w:val=\"clear\" w:fill=\"FF0000\"/></w:tcPr></w:tblStylePr></w:style>";
  const std::string look = "<w:tblStyle w:val=\"S\"/><w:tblLook w:val=\"0020\"/>";
  // Each cell tests one source: the first takes the first row's format, the second has a shd
  // without a fill, the third keeps the style's green under its own dashed edge, the fourth has
  // its own blue.
  const std::string rows =
      row_of(cell_of(1) + cell_of(1, "<w:shd w:val=\"clear\"/>")) +
      row_of(cell_of(1, "<w:tcBorders><w:bottom w:val=\"dashed\"/></w:tcBorders>") +
             cell_of(1, "<w:shd w:val=\"clear\" w:fill=\"0000FF\"/>")) +
      // A row whose cnfStyle marks it a first row takes the first row's format.
      row_of(cell_of(1), "<w:cnfStyle w:val=\"100000000000\"/>");
  LaidTable laid(fixture_of(table_of(look, kTwoColumns, rows), styles), kWidth);
  const TableLayout& t = laid.table();
  ASSERT_TRUE(t.borders);
  EXPECT_TRUE(t.borders->top);
  const TableCellLayout& header = t.rows[0].cells[0];
  EXPECT_TRUE(header.has_shading);
  EXPECT_EQ(header.shading, (text::Color{1, 0, 0, 1}));
  // Both levels are checked before the edge is read, since either may be absent.
  ASSERT_TRUE(header.borders && header.borders->bottom);
  EXPECT_EQ(header.borders->bottom->val, oxml::ST_Border::Double);
  EXPECT_FALSE(t.rows[0].cells[1].has_shading);
  EXPECT_EQ(t.rows[1].cells[0].shading, (text::Color{0, 1, 0, 1}));
  ASSERT_TRUE(t.rows[1].cells[0].borders && t.rows[1].cells[0].borders->bottom);
  EXPECT_EQ(t.rows[1].cells[0].borders->bottom->val, oxml::ST_Border::Dashed);
  EXPECT_EQ(t.rows[1].cells[1].shading, (text::Color{0, 0, 1, 1}));
  EXPECT_EQ(t.rows[2].cells[0].shading, (text::Color{1, 0, 0, 1}));
}

// A table without grid and rows: one column of the available width, no rows.
TEST(TableLayout, EmptyTable) {
  LaidTable laid(fixture_of("<w:tbl><w:tblPr/></w:tbl>"), kWidth);
  EXPECT_EQ(laid.table().column_widths, (std::vector<double>{kWidth}));
  EXPECT_TRUE(laid.table().rows.empty());
}

// Tables nest as deep as the model holds them; one deeper (only a model made in
// memory holds one) is left out with a diagnostic instead of deepening the stack.
TEST(TableLayout, NestingDepthIsBounded) {
  // Eight levels past the limit, so that several tables lie beyond it.
  const std::size_t levels = oxml::kMaxTableDepth + 8;
  oxml::CT_Tbl table;
  // Builds from the inside out: each round puts the table so far into the only cell of a new one.
  // The empty table of the start stays innermost, so there are levels + 1 tables.
  for (std::size_t level = 0; level < levels; ++level) {
    oxml::CT_Tc cell;
    // Leaves the nested table as the cell's only block, which the walk below relies on when it
    // takes block 0.
    cell.content.clear();
    cell.content.push_back(std::move(table));
    oxml::CT_Row row;
    row.cells.push_back(std::move(cell));
    // The old value was moved into the cell, so the variable is given a fresh table before a row
    // is added.
    table = oxml::CT_Tbl();
    table.rows.push_back(std::move(row));
  }
  LayoutInput input;
  SourceTable sources;
  text::FontContext fonts(text::load_builtin_fonts());
  ObjectLookup objects;
  ParagraphLayoutRegistry registry;
  std::vector<std::string> diagnostics;
  TableContext context{input, objects, fonts, registry, diagnostics, sources};
  auto laid = layout_table(table, context, kWidth, {0});
  ASSERT_TRUE(laid);
  // One message only: the first table beyond the limit is left out with all it holds, so those
  // inside it are not reported. The text spells out 32, while the depth below follows the
  // constant.
  EXPECT_EQ(diagnostics, (std::vector<std::string>{"table nested deeper than 32 levels not laid out"}));
  std::size_t depth = 1;
  const TableLayout* current = &*laid;
  // Goes down through the first cell until one has no blocks, which is where the table too deep
  // was left out.
  while (!current->rows.empty() && !current->rows[0].cells[0].blocks.empty()) {
    current = &*std::get<Box<TableLayout>>(current->rows[0].cells[0].blocks[0]);
    ++depth;
  }
  // The outermost table counts as well: it and kMaxTableDepth nested ones are laid out.
  EXPECT_EQ(depth, oxml::kMaxTableDepth + 1);
}

TEST(TableLayout, HeaderRows) {
  const std::string header = "<w:tblHeader/>";
  const std::string rows = row_of(cell_of(1), header) + row_of(cell_of(1), header) + row_of(cell_of(1)) +
                           row_of(cell_of(1), header) + row_of(cell_of(1), "<w:cantSplit/>");
  LaidTable laid(fixture_of(table_of("", grid_of({2000}), rows)), kWidth);
  // Every row marked as a header is listed, even row 3 after a body row; leading_header_rows
  // counts only the unbroken run from row 0, here 2.
  EXPECT_EQ(laid.table().header_rows, (std::vector<std::size_t>{0, 1, 3}));
  EXPECT_EQ(leading_header_rows(laid.table()), 2u);
  EXPECT_TRUE(laid.table().rows[4].cant_split);
  EXPECT_FALSE(laid.table().rows[3].cant_split);
}

}  // namespace table_layout_test
