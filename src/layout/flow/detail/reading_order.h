// The reading order of one drawn line: its text items put back into the order in
// which the paragraph holds their text, among their own positions in the page item
// list (other items never move), so that text extraction and the tagged content read
// a line as it is written even when bidi reordering drew it right to left.
// Tested by tests/cpp/layout/flow/rich_text_output_test.cpp, through
// emit_rich_text_lines.
//
// Three ways, the first that applies:
// 1. matching: when some text item has no source id and the paragraph kept the items
//    it was broken from, every text item is matched to the paragraph item it came from
//    (by source range; by dynamic number, note mark and text; by source offset; a
//    tab's leader to the paragraph's tabs that lie between its neighbours) and the
//    items are sorted by (paragraph item, range start, range end). An item that
//    matches nothing abandons the pass;
// 2. source grouping: each item with a source id opens a group that the following
//    items without one join; the groups are sorted by (source id, range start, range
//    end), items before any group staying first;
// 3. with no source id at all, only the multilingual runs are sorted by their offset
//    in the paragraph's text.
// Every sort is stable. Linear in the line's items times the paragraph's items for
// matching, n log n otherwise.
#ifndef TAVRO_LAYOUT_FLOW_DETAIL_READING_ORDER_H_
#define TAVRO_LAYOUT_FLOW_DETAIL_READING_ORDER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "text/page_item.h"
#include "text/rich_text_item.h"

namespace tavro::layout::detail {

// How a text item was made, which decides how the matching pass keys it.
enum class TextClass : std::uint8_t {
  Styled = 0,        // a text run
  Label = 1,         // a list label
  Multilingual = 2,  // a multilingual glyph run
  Hyphen = 3,        // an automatic hyphen
  AdvancePiece = 4,  // the leader of a tab
};

struct RecordedText {
  std::size_t position = 0;   // in the page item list
  std::size_t line_item = 0;  // index of the line item it was drawn for
  TextClass text_class = TextClass::Styled;
};

// What the passes know of the line beyond its text items.
struct LineReadingFacts {
  std::span<const text::RichTextItem> paragraph_items;  // empty: the paragraph kept none
  std::optional<std::uint32_t> text_source;             // the context record's source
  std::span<const std::size_t> advance_pieces;          // line item indexes of its tabs
  std::uint8_t direction = 0;                           // the paragraph's: 2 right to left
};

// Rearranges the recorded text items of one line in `items`; a recorded item may be a
// structure group holding the text item alone (a list label), which moves whole.
void restore_reading_order(std::vector<text::PageItem>& items, std::span<const RecordedText> recorded,
                           const LineReadingFacts& line);

}  // namespace tavro::layout::detail

#endif  // TAVRO_LAYOUT_FLOW_DETAIL_READING_ORDER_H_
