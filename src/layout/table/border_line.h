// draw_border_line: one border edge of a paragraph or table cell as line items: its
// width the edge's size in eighths of a point (0.5 pt without one), black for an
// absent or "auto" colour, dashes by style, a double edge as two lines either side.
// Style none draws nothing. cell_edge picks the edge a cell shows on one side, and
// border_line_extent the room that edge takes across its line.
// Tested by tests/cpp/layout/table/table_row_drawing_test.cpp.
#ifndef TAVRO_LAYOUT_TABLE_BORDER_LINE_H_
#define TAVRO_LAYOUT_TABLE_BORDER_LINE_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "oxml/common/property_values.h"
#include "oxml/table/table_borders.h"
#include "text/page_item.h"

namespace tavro::layout {

void draw_border_line(const oxml::CT_BorderEdge& edge, text::Point from, text::Point to,
                      std::vector<text::PageItem>& items);

enum class CellSide : std::uint8_t { Top, Bottom, Left, Right };

// The edge a cell shows on `side`: its own unless that is of style none, else the
// table's (the outer edge when the side lies on the table's rim, `outer`, else the
// inside one); an own edge of style none hides an inside table edge, not an outer one.
// Null when there is none to draw.
const oxml::CT_BorderEdge* cell_edge(const std::optional<oxml::CT_TblBorders>& cell,
                                     const std::optional<oxml::CT_TblBorders>& table, CellSide side, bool outer);

// How much of the page an edge covers across its line, in points: its width, three
// widths for a double edge (two lines a width apart), nothing for style none.
double border_line_extent(const oxml::CT_BorderEdge& edge);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_TABLE_BORDER_LINE_H_
