// Tested by tests/cpp/layout/paragraph/line_building_test.cpp.
#include "layout/paragraph/line_building.h"

#include <algorithm>
#include <string_view>
#include <variant>

#include "layout/paragraph/detail/code_points.h"
#include "layout/paragraph/detail/linked_item.h"
#include "layout/paragraph/paragraph_geometry.h"
#include "text/font/context_fonts.h"

namespace tavro::layout {

namespace {

// Greek and Cyrillic letters lie below U+0590, so they return false and leave a paragraph on the
// simple path.
bool multilingual_character(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x097F) || (c >= 0x0E00 && c <= 0x0E7F) ||
         (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// Every character of the ranges above is U+0590 or beyond, whose UTF-8 form starts
// with a byte of 0xD6 or more: text without such a byte (all Latin text) is passed by
// a byte scan, without decoding.
constexpr unsigned char kFirstMultilingualLeadByte = 0xD6;

// The byte scan can only rule text out. U+0416 is D0 96, both below 0xD6, so it is never decoded;
// U+1F600 starts with F0, so it is decoded and then refused by the ranges.
bool has_multilingual_character(std::string_view text) {
  const bool may_have = std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, a byte such as 0xD7 is negative and would never reach the bound
    // without the cast.
    return static_cast<unsigned char>(c) >= kFirstMultilingualLeadByte;
  });
  return may_have && detail::find_code_point(text, multilingual_character).has_value();
}

}  // namespace

bool needs_multilingual_shaping(std::span<const text::RichTextItem> items) {
  for (const text::RichTextItem& item : items) {
    const text::RichTextItem* current = &detail::linked_item(item);
    if (const auto* t = std::get_if<text::rich_item::Text>(current)) {
      if (has_multilingual_character(t->run.text)) return true;
    } else if (const auto* h = std::get_if<text::rich_item::LanguageText>(current)) {
      if (has_multilingual_character(h->run.text)) return true;
    }
  }
  return false;
}

// Changes the ascent alone: a 10-point run gets 8, whatever its face says. layout_paragraph calls
// this after shaping, hence the Shaped case, and before breaking. The changed items are the ones
// it stores, so a later break sees the same ascents.
void use_exact_rule_ascents(std::vector<text::RichTextItem>& items) {
  constexpr double kExactAscentFactor = 0.8;
  for (text::RichTextItem& item : items) {
    text::RichTextItem* current = &detail::linked_item(item);
    if (auto* t = std::get_if<text::rich_item::Text>(current)) t->run.ascent = kExactAscentFactor * t->run.font_size;
    if (auto* h = std::get_if<text::rich_item::LanguageText>(current)) {
      h->run.ascent = kExactAscentFactor * h->run.font_size;
    }
    if (auto* s = std::get_if<text::rich_item::Shaped>(current)) {
      s->glyphs.run.ascent = kExactAscentFactor * s->glyphs.run.font_size;
    }
  }
}

// The flags come first, so the text is scanned only when neither is set.
bool takes_multilingual_path(const LinePathFacts& facts, std::span<const text::RichTextItem> items) {
  return facts.paragraph_direction_set || facts.run_direction_set || needs_multilingual_shaping(items);
}

// `pieces` matters only on the simple path and `direction` only on the bidi one. The lines still
// need finish_paragraph_lines.
Result<std::vector<text::LayoutLine>, document::TextLayoutError> build_paragraph_lines(
    std::span<const text::RichTextItem> items, const LineLayoutSettings& settings, const text::FontContext& fonts,
    text::BaseDirection direction, bool bidi, text::LinePieces pieces) {
  if (bidi) return text::layout_bidi_lines(items, settings.lines, fonts, direction);
  return text::break_text_into_lines(items, settings.lines, fonts, pieces);
}

bool is_empty_line(const text::LayoutLine& line) {
  return line.ascent + line.descent + line.gap < 1.0;  // the breaker's threshold
}

// Neither shapes nor resets ascents: the items must be as layout_paragraph stored them, with
// `bidi_lines` and `empty_line` already decided.
Result<std::vector<text::LayoutLine>, document::TextLayoutError> break_paragraph_lines(
    const ParagraphLineInput& input, const text::FontContext& fonts) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<text::LayoutLine> lines,
                         build_paragraph_lines(input.items, input.settings, fonts, input.direction, input.bidi_lines));
  finish_paragraph_lines(lines, input);
  return lines;
}

// Empty lines take the mark's metrics before the spacing rule runs, so that the rule works on
// those heights. Without `empty_line` they keep the breaker's own.
void finish_paragraph_lines(std::vector<text::LayoutLine>& lines, const ParagraphLineInput& input) {
  if (input.empty_line) {
    for (text::LayoutLine& line : lines) {
      if (!is_empty_line(line)) continue;
      line.ascent = input.empty_line->ascent;
      line.descent = input.empty_line->descent;
      line.gap = input.empty_line->gap;
    }
  }
  apply_line_spacing_rule(lines, input.settings.lines.line_spacing);
}

}  // namespace tavro::layout
