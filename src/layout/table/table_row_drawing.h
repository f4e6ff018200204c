// draw_table_row: one row of a laid-out table as page items at a place on the page:
// per cell its shading, its four borders (resolved against the table's), its content
// (paragraphs with their anchored objects, and nested tables) with vertical alignment
// and change bars, cut to the cell when it is clipped. Objects anchored in a cell are
// placed against the cell's content box and never wrap the page's text. A row may be drawn in parts, one per page, each cell
// showing the part of its content that lies in a window (RowPart): split_row_part
// finds where each cell's content breaks between two lines.
// draw_table draws a whole table at once, for headers and footers.
// Tested by tests/cpp/layout/table/table_row_drawing_test.cpp.
//
//   RowDrawTarget target{geometry, page_index, images, items};
//   draw_table_row(table, r, x, y, target);             // the whole row
//   double height = draw_table(table, x, y, target);    // every row, one below the other
//
// Nested tables are drawn by the same calls one level deeper, bounded by the nesting
// depth a table layout holds. Linear in the items drawn.
#ifndef TAVRO_LAYOUT_TABLE_TABLE_ROW_DRAWING_H_
#define TAVRO_LAYOUT_TABLE_TABLE_ROW_DRAWING_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "layout/flow/image_table.h"
#include "layout/flow/page_geometry.h"
#include "layout/table/table_layout.h"
#include "text/page_item.h"

namespace tavro::layout {

// Where rows are drawn: the page (its geometry and physical index, for change bars),
// the images and the item list appended to.
struct RowDrawTarget {
  const PageGeometry& geometry;
  std::uint64_t page_index = 1;
  const ImageTable& images;
  std::vector<text::PageItem>& items;
  // Where objects anchored behind the text of a cell go (the page's behind items);
  // none: into `items` with the rest.
  std::vector<text::PageItem>* behind_items = nullptr;
};

// Part of a row: per cell, the window of its content drawn, as offsets from the top of
// the cell's content; and the part's height.
struct RowPart {
  std::vector<double> start;  // per cell
  std::vector<double> end;    // per cell
  double height = 0;
};

struct RowDrawOptions {
  const RowPart* part = nullptr;  // none: the whole row
  // The first row drawn on a page: a cell continuing a vertical merge from an earlier
  // page draws the merge's box (shading and borders) down to where the merge ends.
  bool page_start = false;
  // Boxes of merges reaching below this y end there (the page's body bottom).
  std::optional<double> box_bottom;
};

// Draws row `row` of `table` with its top-left corner at (x, y), x being the table's
// left edge (the row's gridBefore is added).
void draw_table_row(const TableLayout& table, std::size_t row, double x, double y, RowDrawTarget& target,
                    const RowDrawOptions& options = {});

// The edges of one cell box: for each side the cell's own edge, else the table's
// (its outer edge at the table's boundary, insideH or insideV within); a cell edge of
// style none hides the table's inner edge but not its outer one. Without table borders
// only the cell's own edges are drawn.
void draw_cell_borders(const std::optional<oxml::CT_TblBorders>& cell, const std::optional<oxml::CT_TblBorders>& table,
                       bool first_cell, bool last_cell, bool first_row, bool last_row, text::Rect box,
                       std::vector<text::PageItem>& items);

// Every row from `y` down, `x` being the left edge of the width the table was laid
// out in (its x_offset is added); returns the height drawn, the sum of the rows'.
double draw_table(const TableLayout& table, double x, double y, RowDrawTarget& target);

// Whether the row may be divided between pages: not cantSplit, not exact, no cell
// starting or continuing a vertical merge, and some cell with more than one line or
// nested row to divide.
bool row_can_split(const TableRowLayout& row);

// The next part of a row whose cells have drawn their content up to `from` (per cell;
// empty: nothing drawn yet), in a room of `room` points: each cell takes the lines
// (and nested rows) that fit whole below its top margin and above its bottom margin.
// With `force`, each cell with content left takes at least one more line. The part's
// height is `room` (more when forced lines need it), or, when it ends the row, the
// tallest remaining content with its margins (the row's height for a whole row).
RowPart split_row_part(const TableRowLayout& row, const std::vector<double>& from, double room, bool force);

// Whether a part leaves nothing of the row to draw; whether it draws anything.
bool row_part_completes(const TableRowLayout& row, const RowPart& part);
bool row_part_advances(const RowPart& part);

// The smallest height a part of the row can have: the tallest first remaining line of
// a cell (with the spacing above it) plus its margins; the whole row when it cannot be
// split. A part of that height is what split_row_part advances with.
double row_part_minimum(const TableRowLayout& row, const std::vector<double>& from);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_TABLE_TABLE_ROW_DRAWING_H_
