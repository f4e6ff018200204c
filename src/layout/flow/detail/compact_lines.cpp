// Tested by tests/cpp/layout/flow/compact_lines_test.cpp.
#include "layout/flow/detail/compact_lines.h"

#include <utility>
#include <variant>

#include "text/right_to_left.h"

namespace tavro::layout::detail {
namespace {

// Everything but what the pieces of a run differ in: their text, glyphs and extent.
bool same_style(const text::ShapedRun& a, const text::ShapedRun& b) {
  return a.font_id == b.font_id && a.font_size == b.font_size && a.ascent == b.ascent && a.descent == b.descent &&
         a.line_gap == b.line_gap && a.bold == b.bold && a.italic == b.italic &&
         a.embedding_direction == b.embedding_direction && a.color == b.color && a.baseline_shift == b.baseline_shift &&
         a.highlight == b.highlight && a.underline == b.underline && a.strike == b.strike &&
         a.double_strike == b.double_strike && a.direction_mark == b.direction_mark && a.link_target == b.link_target &&
         !a.note_reference && !b.note_reference && std::holds_alternative<std::monostate>(a.dynamic_number) &&
         std::holds_alternative<std::monostate>(b.dynamic_number) && a.source == b.source &&
         a.source_start == b.source_start && a.source_end == b.source_end;
}

void append(text::ShapedRun& to, text::ShapedRun&& from) {
  to.text += from.text;
  to.glyph_ids.insert(to.glyph_ids.end(), from.glyph_ids.begin(), from.glyph_ids.end());
  to.advances.insert(to.advances.end(), from.advances.begin(), from.advances.end());
  to.width += from.width;
  if (to.char_range && from.char_range) {
    to.char_range->first = std::min(to.char_range->first, from.char_range->first);
    to.char_range->second = std::max(to.char_range->second, from.char_range->second);
  } else {
    to.char_range.reset();
  }
}

}  // namespace

void compact_lines(std::vector<text::LayoutLine>& lines) {
  for (text::LayoutLine& line : lines) {
    std::vector<text::LineItem> joined;
    joined.reserve(line.items.size());
    for (text::LineItem& item : line.items) {
      auto* next = std::get_if<text::line_item::Text>(&item);
      auto* last = joined.empty() ? nullptr : std::get_if<text::line_item::Text>(&joined.back());
      // Right-to-left pieces stand in drawing order, against their text: joined, the
      // text of the words would read backwards, so each keeps its own.
      const bool joinable = next && last && same_style(last->run, next->run) &&
                            !text::has_right_to_left_char(next->run.text) &&
                            !text::has_right_to_left_char(last->run.text);
      if (joinable) {
        append(last->run, std::move(next->run));
        continue;
      }
      joined.push_back(std::move(item));
    }
    joined.shrink_to_fit();  // a line keeps what it holds, not room for its pieces
    line.items = std::move(joined);
  }
}

}  // namespace tavro::layout::detail
