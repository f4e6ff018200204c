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

// What a caller may say beyond the paragraph: the record of the source tree entry it
// draws for (a table cell's paragraph, a context block), whose source id replaces the
// items' own and whose element groups them; and the paragraph's direction.
struct RichTextRecord {
  std::uint32_t text_source = 0;  // a SourceId
  std::uint32_t element = 0;      // a structure node id
};
struct RichTextContext {
  std::optional<RichTextRecord> record;
  std::uint8_t direction = 0;  // 1 left to right, 2 right to left, 0 unknown
};

// Draws with the paragraph's alignment; the text items of each line are then put back
// into reading order (detail/reading_order.h). Every drawn item but links and groups
// ends in a group of its own, of the record's element when the context has a record,
// else of the paragraph's structure node: text under that node, everything else (0)
// as an artifact; nothing is grouped when that id is 0. A described picture is
// drawn in a group of its figure node, and a numbered paragraph's label (without a
// record) in a group of its list item node.
void emit_rich_text_lines(std::span<const text::LayoutLine> lines, const LaidOutParagraph& paragraph,
                          const RichTextContext& context, const ImageTable& images, double x, double y, double dy,
                          std::vector<text::PageItem>& items);
// The same without a record, in the direction paragraph layout gave the paragraph.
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
