/*
 * Pins down how a table row becomes page items: which border each cell edge gets, where cell
 * content lands, how a row splits over pages, and which list an anchored object goes to. The tests
 * build small layouts by hand with round numbers, draw them through a target whose output vector
 * they own, and read positions back from the items. Empty paragraphs marked as changed stand for
 * text, because their change bars show where the lines were placed. Shaded cells do the same for
 * cell boxes. Splitting is a sequence: the end of one part is passed in as the start of the next.
 */
#include "layout/table/table_row_drawing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "layout/table/border_line.h"

namespace table_row_drawing_test {

using namespace tavro;
using namespace tavro::layout;

using Edge = oxml::CT_BorderEdge;

Edge edge(oxml::ST_Border val, unsigned eighths = 8) { return Edge{val, eighths}; }

// The lines drawn, as "side:width" with the side found from the line's place on the
// box (0, 0, 100, 50).
std::string sides_of(const std::vector<text::PageItem>& items) {
  // The string keeps the drawing order, so a comparison checks the order top, bottom, left, right
  // as well as the widths.
  std::ostringstream out;
  for (const text::PageItem& item : items) {
    const auto* line = std::get_if<text::Line>(&item);
    if (!line) continue;
    const char* side = "?";
    // Only a place at 0 is told apart: a horizontal line at any other y reads as "bottom", and a
    // vertical one at any other x as "right".
    if (line->from.y == line->to.y) side = line->from.y == 0 ? "top" : "bottom";
    if (line->from.x == line->to.x) side = line->from.x == 0 ? "left" : "right";
    out << side << ":" << line->width << " ";
  }
  return out.str();
}

// Each of the six table edges has its own width, so a width in the result names the edge it came
// from: 16, 24, 32 and 40 eighths give the outer 2, 3, 4 and 5 pt, while 4 and 12 give the inside
// 0.5 and 1.5 pt.
TEST(TableRowDrawing, CellBordersAgainstTheTables) {
  oxml::CT_TblBorders table;
  table.top = edge(oxml::ST_Border::Single, 16);
  table.bottom = edge(oxml::ST_Border::Single, 24);
  table.left = edge(oxml::ST_Border::Single, 32);
  table.right = edge(oxml::ST_Border::Single, 40);
  table.inside_h = edge(oxml::ST_Border::Single, 4);
  table.inside_v = edge(oxml::ST_Border::Single, 12);
  oxml::CT_TblBorders top_none;
  // Style none is not the same as no edge at all: inside the table it suppresses insideH, but on
  // the first row the table's own top is still drawn.
  top_none.top = edge(oxml::ST_Border::None);
  oxml::CT_TblBorders own_top;
  own_top.top = edge(oxml::ST_Border::Single, 48);
  struct Case {
    const char* name;
    std::optional<oxml::CT_TblBorders> cell;
    std::optional<oxml::CT_TblBorders> table;
    bool first_cell, last_cell, first_row, last_row;
    std::string expected;
  };
  const Case cases[] = {
      {"a lone cell takes the table's outer edges", std::nullopt, table, true, true, true, true,
       "top:2 bottom:3 left:4 right:5 "},
      {"an inner cell takes the inside edges", std::nullopt, table, false, false, false, false,
       "top:0.5 bottom:0.5 left:1.5 right:1.5 "},
      {"a first-row cell's top of style none still shows the table's top", top_none, table, false, false, true, false,
       "top:2 bottom:0.5 left:1.5 right:1.5 "},
      {"an inner cell's top of style none hides insideH", top_none, table, false, false, false, false,
       "bottom:0.5 left:1.5 right:1.5 "},
      {"a cell's own styled edge wins", own_top, table, false, false, true, false,
       "top:6 bottom:0.5 left:1.5 right:1.5 "},
      {"without table borders only the cell's styled edges", own_top, std::nullopt, true, true, true, true, "top:6 "},
      {"without any borders nothing", top_none, std::nullopt, true, true, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<text::PageItem> items;
    // The four flags choose between outer and inside edges side by side. With only first_row set,
    // the top comes from the table's top (2 pt), while bottom, left and right come from the inside
    // edges (0.5, 1.5 and 1.5).
    draw_cell_borders(c.cell, c.table, c.first_cell, c.last_cell, c.first_row, c.last_row, {0, 0, 100, 50}, items);
    EXPECT_EQ(sides_of(items), c.expected);
  }
}

// A missing colour and "auto" both come out as opaque black, and a six-digit hex colour becomes
// fractions of 1, so FF0000 is {1, 0, 0, 1}. A double border is two lines, each with the full
// width of the edge and not a share of it.
TEST(TableRowDrawing, BorderLineStyles) {
  struct Case {
    oxml::ST_Border val;
    std::optional<std::string> colour;
    std::size_t lines;
    bool dashed;
    text::Color expected;
  };
  const Case cases[] = {
      {oxml::ST_Border::Single, std::nullopt, 1, false, {0, 0, 0, 1}},
      {oxml::ST_Border::Single, "auto", 1, false, {0, 0, 0, 1}},
      {oxml::ST_Border::Dotted, "FF0000", 1, true, {1, 0, 0, 1}},
      {oxml::ST_Border::Double, std::nullopt, 2, false, {0, 0, 0, 1}},
      {oxml::ST_Border::None, std::nullopt, 0, false, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    std::vector<text::PageItem> items;
    Edge e = edge(c.val);
    e.color = c.colour;
    draw_border_line(e, {0, 0}, {10, 0}, items);
    // The count has to be asserted by itself: for style none the loop below has nothing to run
    // over and would pass whatever was expected.
    ASSERT_EQ(items.size(), c.lines);
    for (const text::PageItem& item : items) {
      const auto& line = std::get<text::Line>(item);
      EXPECT_EQ(line.dash.has_value(), c.dashed);
      EXPECT_EQ(line.color, c.expected);
      EXPECT_EQ(line.width, 1);
    }
  }
}

// A paragraph of `lines` lines of 12 pt with no items; changed, so that its change
// bar shows where its lines were drawn.
LaidOutParagraph paragraph(int lines, double before = 0, double after = 0) {
  LaidOutParagraph p;
  p.lines.resize(static_cast<std::size_t>(lines));
  // With 12 pt a line, a bar's height gives the number of lines it covers: 24 is two lines, 36 is
  // three.
  for (auto& line : p.lines) line.height = 12;
  p.space_before = before;
  p.space_after = after;
  p.changed = true;
  return p;
}

// The content height is the sum of the blocks' heights as cell_block_height measures them, spacing
// included. Margins and box_height are not set here, so a test that depends on them sets them on
// the result.
TableCellLayout cell(double width, std::vector<CellBlock> blocks = {}) {
  TableCellLayout c;
  c.width = width;
  c.blocks = std::move(blocks);
  for (const CellBlock& b : c.blocks) c.content_height += cell_block_height(b);
  return c;
}

// The change bars drawn: (top, height) each.
std::vector<std::pair<double, double>> bars_of(const std::vector<text::PageItem>& items) {
  std::vector<std::pair<double, double>> out;
  for (const text::PageItem& item : items) {
    // A change bar is recognised by its width alone, and 1.5 has an exact binary value, so == is
    // reliable. A border of 12 eighths has the same width, so tests that read bars must not give
    // their tables such a border.
    if (const auto* line = std::get_if<text::Line>(&item); line && line->width == 1.5) {
      out.emplace_back(line->from.y, line->to.y - line->from.y);
    }
  }
  return out;
}

// The target is built from the members above it and writes into items, so it must stay declared
// last. A copied Drawn would still draw into the original's items, so each test makes its own and
// uses it in place.
struct Drawn {
  PageGeometry geometry;
  ImageTable images;
  std::vector<text::PageItem> items;
  RowDrawTarget target{geometry, 1, images, items};
};

// The box is 100 high and one line is 12. Centred, the line starts at (100 - 12) / 2 = 44; at the
// bottom with a margin of 3, at 100 - 3 - 12 = 85. Ten lines need 120, more than the box, so
// bottom alignment falls back to the top margin of 2 and does not move the content above the cell.
// In the spacing case the second bar starts at 6 + 12 + 4 + 10 = 32.
TEST(TableRowDrawing, ContentPlacement) {
  struct Case {
    const char* name;
    std::optional<CellVerticalAlignment> align;
    std::vector<CellBlock> blocks;
    double margin_top, margin_bottom, box;
    std::vector<std::pair<double, double>> bars;  // relative to the row's top
  };
  const Case cases[] = {
      {"top", std::nullopt, {paragraph(1)}, 2, 3, 100, {{2, 12}}},
      {"centre", CellVerticalAlignment::Center, {paragraph(1)}, 0, 0, 100, {{44, 12}}},
      {"bottom, above the bottom margin", CellVerticalAlignment::Bottom, {paragraph(1)}, 2, 3, 100, {{85, 12}}},
      {"bottom, content taller than the box stays at the top", CellVerticalAlignment::Bottom, {paragraph(10)}, 2, 0,
       100, {{2, 120}}},
      // The space before a paragraph lies above its lines, its space after below them.
      {"spacing", std::nullopt, {paragraph(1, 6, 4), paragraph(2, 10)}, 0, 0, 100, {{6, 12}, {32, 24}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableLayout table;
    TableRowLayout row;
    TableCellLayout only = cell(100, c.blocks);
    only.v_align = c.align;
    only.margin_top = c.margin_top;
    only.margin_bottom = c.margin_bottom;
    only.box_height = c.box;
    // The row is as high as the cell's box, so the alignment has no other height to work against.
    row.height = c.box;
    row.cells.push_back(only);
    table.rows.push_back(row);
    Drawn d;
    draw_table_row(table, 0, 10, 200, d.target);
    auto bars = bars_of(d.items);
    for (auto& [top, height] : bars) top -= 200;
    EXPECT_EQ(bars, c.bars);
  }
}

// The row starts at 100 + 5 = 105. The first cell fills 105 to 115, the continuation cell paints
// nothing but still takes its 20, and so the third begins at 135. Leaving its width out would move
// all later cells to the left.
TEST(TableRowDrawing, ContinuationCellsAdvanceOnlyAndShadingFillsTheBox) {
  TableLayout table;
  TableRowLayout row;
  row.height = 20;
  for (double w : {10.0, 20.0, 30.0}) {
    TableCellLayout c = cell(w);
    c.has_shading = true;
    c.box_height = 20;
    row.cells.push_back(c);
  }
  row.cells[1].v_merge_continue = true;
  row.x_start = 5;
  table.rows.push_back(row);
  Drawn d;
  draw_table_row(table, 0, 100, 50, d.target);
  std::vector<text::Rect> rects;
  for (const auto& item : d.items) {
    if (const auto* r = std::get_if<text::FilledRect>(&item)) rects.push_back(r->rect);
  }
  EXPECT_EQ(rects, (std::vector<text::Rect>{{105, 50, 10, 20}, {135, 50, 30, 20}}));
}

// Three lines need 36 pt but the box is 20 high. The content goes into a single group with a clip
// path instead of being dropped line by line, so the change bar is found among the group's
// children and not at the top level.
TEST(TableRowDrawing, ClippedContentIsCutToTheCell) {
  TableLayout table;
  TableRowLayout row;
  row.height = 20;
  TableCellLayout c = cell(100, {paragraph(3)});
  c.box_height = 20;
  c.clipped = true;
  row.cells.push_back(c);
  table.rows.push_back(row);
  Drawn d;
  draw_table_row(table, 0, 0, 0, d.target);
  ASSERT_EQ(d.items.size(), 1u);
  const auto* group = std::get_if<text::TransformedGroup>(&d.items[0]);
  ASSERT_TRUE(group);
  ASSERT_TRUE(group->clip);
  EXPECT_EQ(group->clip->commands.size(), 5u);
  // The third path command reaches the corner opposite the origin, which fixes the clip's size at
  // the cell's 100 by 20, not the content's 36.
  EXPECT_EQ(std::get<text::LineTo>(group->clip->commands[2]).to, (text::Point{100, 20}));
  EXPECT_EQ(bars_of(group->children).size(), 1u);
}

// The nested table starts at x = 100 + 5.4 + 7 = 112.4, which is the row's x, the outer cell's
// left margin and the inner table's own offset. Its rows stack from the top margin: 1, then 1 + 15
// = 16.
TEST(TableRowDrawing, NestedTablesDrawAtTheCellMarginPlusTheirOffset) {
  TableLayout inner;
  for (int r = 0; r < 2; ++r) {
    TableRowLayout row;
    row.height = 15;
    TableCellLayout c = cell(40);
    c.has_shading = true;
    c.box_height = 15;
    row.cells.push_back(c);
    inner.rows.push_back(row);
  }
  inner.x_offset = 7;
  TableLayout outer;
  TableRowLayout row;
  row.height = 30;
  TableCellLayout c = cell(100, {Box<TableLayout>(inner)});
  c.margin_left = 5.4;
  c.margin_top = 1;
  c.box_height = 30;
  row.cells.push_back(c);
  outer.rows.push_back(row);
  Drawn d;
  draw_table_row(outer, 0, 100, 0, d.target);
  std::vector<text::Rect> rects;
  for (const auto& item : d.items) {
    if (const auto* r = std::get_if<text::FilledRect>(&item)) rects.push_back(r->rect);
  }
  EXPECT_EQ(rects, (std::vector<text::Rect>{{112.4, 1, 40, 15}, {112.4, 16, 40, 15}}));
}

// The first cell sets the height: 5 lines of 12 plus the bottom margin of 2 make 62. The second
// needs only 26, so it runs out of lines earlier when the row is split.
TableRowLayout splittable_row() {
  TableRowLayout row;
  row.cells.push_back(cell(50, {paragraph(5)}));
  row.cells.push_back(cell(50, {paragraph(2)}));
  for (auto& c : row.cells) c.margin_bottom = 2;
  row.height = 62;
  return row;
}

// A part records for each cell how far into its content it reached, and that list is the start of
// the next part. An empty start means the top of the row.
TEST(TableRowDrawing, RowsSplitBetweenLines) {
  const TableRowLayout row = splittable_row();
  EXPECT_TRUE(row_can_split(row));
  // 40 pt of room: three lines of the first cell (36 + 2), both of the second.
  RowPart first = split_row_part(row, {}, 40, false);
  EXPECT_EQ(first.end, (std::vector<double>{36, 24}));
  // The part takes all of the 40 pt offered, although its lines and margin need only 38. A fourth
  // line would need 48 + 2 = 50.
  EXPECT_DOUBLE_EQ(first.height, 40);
  EXPECT_TRUE(row_part_advances(first));
  EXPECT_FALSE(row_part_completes(row, first));
  // The rest: two lines and the margin.
  RowPart rest = split_row_part(row, first.end, 500, false);
  EXPECT_TRUE(row_part_completes(row, rest));
  EXPECT_DOUBLE_EQ(rest.height, 26);
  // What must fit for the split to go on is one more line and the bottom margin, 12 + 2 = 14. The
  // second cell is finished and asks for nothing.
  EXPECT_DOUBLE_EQ(row_part_minimum(row, first.end), 14);
  // No room: nothing unless forced, then a line of each cell.
  RowPart none = split_row_part(row, {}, 5, false);
  EXPECT_FALSE(row_part_advances(none));
  // Forcing makes progress certain where the room is too small for even one line. The part is then
  // higher than the room, 14 against 5, so the caller has to accept the overflow.
  RowPart forced = split_row_part(row, {}, 5, true);
  EXPECT_EQ(forced.end, (std::vector<double>{12, 12}));
  EXPECT_DOUBLE_EQ(forced.height, 14);
  // A part draws only its window's lines, from the part's top.
  TableLayout table;
  table.rows.push_back(row);
  Drawn d;
  RowPart second = split_row_part(row, first.end, 500, false);
  // The table keeps the whole row and the part only selects a window of it. Lines four and five of
  // the first cell move up to y 0, and the second cell, already used up, adds no bar.
  draw_table_row(table, 0, 0, 0, d.target, {&second});
  EXPECT_EQ(bars_of(d.items), (std::vector<std::pair<double, double>>{{0, 24}}));
}

// Each change starts from a row that does split, so it alone must be what stops the split. The
// lambdas capture nothing, which is what lets them convert to the plain function pointer in Case.
TEST(TableRowDrawing, RowsThatNeverSplit) {
  struct Case {
    const char* name;
    void (*change)(TableRowLayout&);
  };
  const Case cases[] = {
      {"cantSplit", [](TableRowLayout& r) { r.cant_split = true; }},
      {"exact", [](TableRowLayout& r) { r.exact = true; }},
      {"a merge starts", [](TableRowLayout& r) { r.cells[1].v_merge_restart = true; }},
      {"one line a cell", [](TableRowLayout& r) {
         r.cells[0] = cell(50, {paragraph(1)});
         r.cells[1] = cell(50, {paragraph(1)});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableRowLayout row = splittable_row();
    c.change(row);
    EXPECT_FALSE(row_can_split(row));
    // The smallest piece of such a row is the whole row, 62. That holds in the one-line case too,
    // where the new cells hold just 12 pt of content but the row's height is left as it was.
    EXPECT_DOUBLE_EQ(row_part_minimum(row, {}), row.height);
  }
}

// The return value is the height used, 10 + 20 = 30, so a caller can go on below the table. The
// table's offset moves each row to x = 10 + 3 = 13, and the second row starts at 100 + 10 = 110.
TEST(TableRowDrawing, DrawTableStacksRows) {
  TableLayout table;
  table.x_offset = 3;
  for (double h : {10.0, 20.0}) {
    TableRowLayout row;
    row.height = h;
    TableCellLayout c = cell(40);
    c.has_shading = true;
    c.box_height = h;
    row.cells.push_back(c);
    table.rows.push_back(row);
  }
  Drawn d;
  EXPECT_DOUBLE_EQ(draw_table(table, 10, 100, d.target), 30);
  std::vector<text::Rect> rects;
  // std::get throws on any other kind of item, so the loop also checks that nothing but shading is
  // drawn.
  for (const auto& item : d.items) rects.push_back(std::get<text::FilledRect>(item).rect);
  EXPECT_EQ(rects, (std::vector<text::Rect>{{13, 100, 40, 10}, {13, 110, 40, 20}}));
}

// A cell paragraph's text carries its source-tree entry's source and element; a table
// without the tree draws its paragraphs as they are.
TEST(TableRowDrawing, CellParagraphsCarryTheirSourceEntries) {
  // Two glyphs with an advance of 10 each agree with the run's width of 20. Source 5 and node 3
  // are the paragraph's own values, different from the tree's 42 and 9, so the result shows which
  // one was used.
  auto text_paragraph = [] {
    text::ShapedRun run;
    run.text = "ab";
    run.glyph_ids.assign(2, 1);
    run.advances.assign(2, 10);
    run.width = 20;
    run.font_size = 12;
    run.ascent = 9;
    run.descent = 3;
    run.source = 5;
    run.source_end = 2;
    LaidOutParagraph p;
    text::LayoutLine line;
    line.items.push_back(text::line_item::Text{run});
    line.available_width = 100;
    line.ascent = 9;
    line.height = 12;
    line.final_line = true;
    p.lines.push_back(line);
    p.structure_node = 3;
    return p;
  };
  struct Case {
    const char* name;
    CellSourceTree sources;
    std::uint32_t source;
    std::uint32_t element;
  };
  // An entry replaces the source in both cases that have one. Its element replaces the paragraph's
  // only when it is not 0: with {42, 0, 1} the source becomes 42 while the element stays 3.
  const Case cases[] = {
      {"no tree", {}, 5, 3},
      {"entry with a node", {{{CellSourceEntry{CellSourceEntry::Paragraph{42, 9, 1}}}}}, 42, 9},
      {"entry before the structure tree records it", {{{CellSourceEntry{CellSourceEntry::Paragraph{42, 0, 1}}}}}, 42,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableLayout table;
    TableRowLayout row;
    row.cells.push_back(cell(100, {text_paragraph()}));
    row.cells.back().box_height = 20;
    row.height = 20;
    table.rows.push_back(row);
    table.cell_sources = c.sources;
    Drawn d;
    draw_table_row(table, 0, 0, 0, d.target);
    ASSERT_EQ(d.items.size(), 1u);
    const auto& group = std::get<text::Group>(d.items[0]);
    EXPECT_EQ(group.structure_element, c.element);
    EXPECT_EQ(std::get<text::PlainText>(group.children.at(0)).source, c.source);
  }
}

// The image items drawn for a cell's anchored picture, as (x, y) each.
std::vector<std::pair<double, double>> images_at(const std::vector<text::PageItem>& items) {
  // Images inside plain groups are found by recursion, at any depth. Transformed groups are not
  // opened, so a picture in a clipped cell would not be listed.
  std::vector<std::pair<double, double>> out;
  for (const text::PageItem& item : items) {
    if (const auto* image = std::get_if<text::Image>(&item)) out.emplace_back(image->rect.x, image->rect.y);
    if (const auto* group = std::get_if<text::Group>(&item)) {
      for (auto& at : images_at(group->children)) out.push_back(at);
    }
  }
  return out;
}

// Objects anchored in a cell paragraph: column- and character-relative ones against the
// cell's content box, paragraph-relative ones below the paragraph's top in the cell,
// page-relative ones against the page; behind-text ones go to the behind list.
TEST(TableRowDrawing, CellAnchoredObjectsUseTheCellBox) {
  using oxml::ST_AlignH;
  using oxml::ST_RelFromH;
  using oxml::ST_RelFromV;
  struct Case {
    const char* name;
    ST_RelFromH h;
    std::optional<ST_AlignH> align;
    ST_RelFromV v;
    bool behind;
    std::pair<double, double> at;
  };
  // The cell is at x 100, 200 wide with margins 5 and 15: its content box is 105..285.
  // Its paragraph (left indent 8) has its top 30 below the row's top at y 300.
  const Case cases[] = {
      {"column, right-aligned", ST_RelFromH::Column, ST_AlignH::Right, ST_RelFromV::Paragraph, false, {265, 337}},
      {"character, offset", ST_RelFromH::Character, std::nullopt, ST_RelFromV::Paragraph, false, {116, 337}},
      {"page, offset", ST_RelFromH::Page, std::nullopt, ST_RelFromV::Page, false, {3, 7}},
      {"behind the text", ST_RelFromH::Column, ST_AlignH::Left, ST_RelFromV::Paragraph, true, {105, 337}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaidOutParagraph first = paragraph(2);
    LaidOutParagraph second = paragraph(1, 6);
    second.left_indent = 8;
    AnchorRecord record;
    record.width = 20;
    record.height = 10;
    record.offset_x = 3;
    record.offset_y = 7;
    record.relative_h = c.h;
    record.align_h = c.align;
    record.relative_v = c.v;
    record.behind_text = c.behind;
    second.anchored.push_back(record);
    TableLayout table;
    TableRowLayout row;
    row.cells.push_back(cell(200, {first, second}));
    row.cells.back().margin_left = 5;
    row.cells.back().margin_right = 15;
    row.cells.back().margin_top = 6;
    row.cells.back().box_height = 60;
    row.height = 60;
    table.rows.push_back(row);
    Drawn d;
    std::vector<text::PageItem> behind;
    // The behind list is optional and set through a pointer, so it has to be in place before the
    // draw and outlive it.
    d.target.behind_items = &behind;
    draw_table_row(table, 0, 100, 300, d.target);
    const auto in_items = images_at(d.items);
    const auto in_behind = images_at(behind);
    const auto& drawn = c.behind ? in_behind : in_items;
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], c.at);
    // The other list must stay empty, or an object drawn into both would go unnoticed.
    EXPECT_TRUE((c.behind ? in_items : in_behind).empty());
  }
}

}  // namespace table_row_drawing_test
