// Joins the consecutive text pieces of a laid-out line that are the same run of text
// continued (same face, size and style, one after the other), so that a paragraph
// holds one item per run and line rather than one per word or space. What the lines
// draw does not change.
// Tested by tests/cpp/layout/flow/compact_lines_test.cpp.
#ifndef TAVRO_LAYOUT_FLOW_DETAIL_COMPACT_LINES_H_
#define TAVRO_LAYOUT_FLOW_DETAIL_COMPACT_LINES_H_

#include <vector>

#include "text/layout_line.h"

namespace tavro::layout::detail {

// Linear in the lines' items and glyphs.
void compact_lines(std::vector<text::LayoutLine>& lines);

}  // namespace tavro::layout::detail

#endif  // TAVRO_LAYOUT_FLOW_DETAIL_COMPACT_LINES_H_
