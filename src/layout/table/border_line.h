// draw_border_line: one border edge of a paragraph or table cell as line items: its
// width the edge's size in eighths of a point (0.5 pt without one), black for an
// absent or "auto" colour, dashes by style, a double edge as two lines either side.
// Style none draws nothing.
// Tested by tests/cpp/layout/table/table_row_drawing_test.cpp.
#ifndef TAVRO_LAYOUT_TABLE_BORDER_LINE_H_
#define TAVRO_LAYOUT_TABLE_BORDER_LINE_H_

#include <vector>

#include "oxml/common/property_values.h"
#include "text/page_item.h"

namespace tavro::layout {

void draw_border_line(const oxml::CT_BorderEdge& edge, text::Point from, text::Point to,
                      std::vector<text::PageItem>& items);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_TABLE_BORDER_LINE_H_
