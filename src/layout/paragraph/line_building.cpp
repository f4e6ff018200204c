// Tested by tests/cpp/layout/paragraph/line_building_test.cpp.
#include "layout/paragraph/line_building.h"

#include <string_view>
#include <variant>

#include "core/utf8.h"
#include "text/font/context_fonts.h"

namespace tavro::layout {

namespace {

bool multilingual_character(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x097F) || (c >= 0x0E00 && c <= 0x0E7F) ||
         (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool has_multilingual_character(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::optional<char32_t> c = decode_utf8(text, pos);
    if (!c) {
      ++pos;
      continue;
    }
    if (multilingual_character(*c)) return true;
  }
  return false;
}

}  // namespace

bool needs_multilingual_shaping(std::span<const text::RichTextItem> items) {
  for (const text::RichTextItem& item : items) {
    const text::RichTextItem* current = &item;
    while (const auto* link = std::get_if<text::rich_item::Link>(current)) current = &*link->item;
    if (const auto* t = std::get_if<text::rich_item::Text>(current)) {
      if (has_multilingual_character(t->run.text)) return true;
    } else if (const auto* h = std::get_if<text::rich_item::LanguageText>(current)) {
      if (has_multilingual_character(h->run.text)) return true;
    }
  }
  return false;
}

bool takes_multilingual_path(const LinePathFacts& facts, std::span<const text::RichTextItem> items) {
  return facts.paragraph_direction_set || facts.run_direction_set || needs_multilingual_shaping(items);
}

Result<std::vector<text::LayoutLine>, document::TextLayoutError> build_paragraph_lines(
    std::span<const text::RichTextItem> items, const LineLayoutSettings& settings, const text::FontContext& fonts) {
  return text::break_text_into_lines(items, settings.lines, fonts);
}

}  // namespace tavro::layout
