// Tested by tests/cpp/layout/flow/compact_lines_test.cpp.
#include "layout/flow/detail/compact_lines.h"

#include <algorithm>
#include <cstddef>
#include <optional>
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

// Where a text piece may be joined to its neighbours: right-to-left pieces stand in
// drawing order, against their text, so joined, the text of the words would read
// backwards; each keeps its own.
const text::ShapedRun* joinable_run(const text::LineItem& item) {
  const auto* t = std::get_if<text::line_item::Text>(&item);
  if (t == nullptr || text::has_right_to_left_char(t->run.text)) return nullptr;
  return &t->run;
}

// Items [first, last) of one style joined into `first`'s run, each array grown once.
void join_into(std::vector<text::LineItem>& items, std::size_t first, std::size_t last) {
  text::ShapedRun& to = std::get<text::line_item::Text>(items[first]).run;
  std::size_t text_size = to.text.size();
  std::size_t glyphs = to.glyph_ids.size();
  std::size_t advances = to.advances.size();
  for (std::size_t k = first + 1; k < last; ++k) {
    const text::ShapedRun& from = std::get<text::line_item::Text>(items[k]).run;
    text_size += from.text.size();
    glyphs += from.glyph_ids.size();
    advances += from.advances.size();
  }
  to.text.reserve(text_size);
  to.glyph_ids.reserve(glyphs);
  to.advances.reserve(advances);
  for (std::size_t k = first + 1; k < last; ++k) {
    const text::ShapedRun& from = std::get<text::line_item::Text>(items[k]).run;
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
}

}  // namespace

void compact_lines(std::vector<text::LayoutLine>& lines) {
  for (text::LayoutLine& line : lines) {
    std::vector<text::LineItem>& items = line.items;
    const std::size_t count = items.size();
    // A line of one item, what most lines are once the breaker has joined each run's
    // pieces, has nothing to join.
    if (count < 2) {
      items.shrink_to_fit();
      continue;
    }
    std::size_t kept = 0;
    // What joinable_run gave the item that ended the last group, the next group's
    // first: each piece's text is searched for right-to-left characters once.
    std::optional<const text::ShapedRun*> known;
    for (std::size_t i = 0; i < count;) {
      std::size_t end = i + 1;
      const text::ShapedRun* run = known ? *known : joinable_run(items[i]);
      known.reset();
      if (run != nullptr) {
        while (end < count) {
          const text::ShapedRun* next = joinable_run(items[end]);
          if (next == nullptr || !same_style(*run, *next)) {
            known = next;
            break;
          }
          ++end;
        }
        if (end > i + 1) join_into(items, i, end);
      }
      if (kept != i) items[kept] = std::move(items[i]);
      ++kept;
      i = end;
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
    items.shrink_to_fit();  // a line keeps what it holds, not room for its pieces
  }
}

}  // namespace tavro::layout::detail
