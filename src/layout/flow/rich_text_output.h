// emit_rich_text_lines: the laid-out lines of one paragraph turned into page items at a
// place on the page: alignment and justification, highlights, text, underlines,
// strike-throughs, links, inline images and drawings; and draw_change_bar, the bar
// beside a changed paragraph.
// Tested by tests/cpp/layout/flow/rich_text_output_test.cpp.
//
// Line k of the call has its top at y + dy + the paragraph's extra height + the
// heights of the lines before it, its baseline at that top + its ascent. Text items
// stand on their baseline; a raised run (baseline shift) is drawn above it. Items are
// appended in line order and, within a line, in the line's visual item order.
#ifndef TAVRO_LAYOUT_FLOW_RICH_TEXT_OUTPUT_H_
#define TAVRO_LAYOUT_FLOW_RICH_TEXT_OUTPUT_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "layout/flow/image_table.h"
#include "layout/flow/page_geometry.h"
#include "layout/paragraph/laid_out_paragraph.h"
#include "text/layout_line.h"
#include "text/page_item.h"

namespace tavro::layout {

// `alignment` is the paragraph's; `structure_element` (0: none) wraps every drawn item
// but links in a group of that structure node.
void emit_rich_text_lines(std::span<const text::LayoutLine> lines, const LaidOutParagraph& paragraph,
                          const ImageTable& images, double x, double y, double dy,
                          std::vector<text::PageItem>& items);

// A 1.5 pt black bar beside the text from y over `height`: in the right margin's middle
// on odd physical page indexes, the left margin's middle on even ones. Nothing unless
// the height is positive and every coordinate finite.
void draw_change_bar(const PageGeometry& geometry, std::uint64_t page_index, std::vector<text::PageItem>& items,
                     double y, double height);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOW_RICH_TEXT_OUTPUT_H_
