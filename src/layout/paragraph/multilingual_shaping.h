// The multilingual path's shaping: the text items a paragraph's runs made are split by
// script class, given bidi levels from one analysis of the whole paragraph, shaped
// span by span with per-script font fallback, and replaced by the glyph runs that
// came out, each in the formatting of the item it came from. The glyph runs carry
// clusters, so that every glyph of a ligature or a mark reaches the page items with
// the characters it shows; line layout then places them as they are.
// Tested by tests/cpp/layout/paragraph/multilingual_shaping_test.cpp.
//
//   std::vector<std::optional<RunScriptFacts>> facts(items.size());  // run text: set
//   TAVRO_TRY(shape_multilingual_items(items, facts, BaseDirection::RightToLeft, fonts));
//
// Only items with facts are shaped again: text from runs and field results. Number
// labels, note marks, page-number placeholders (filled in later as plain text), tabs,
// breaks, objects and hyperlink-wrapped items pass through unchanged. Cost: one bidi
// analysis of the paragraph's text, and the shaping of each span on its own.
#ifndef TAVRO_LAYOUT_PARAGRAPH_MULTILINGUAL_SHAPING_H_
#define TAVRO_LAYOUT_PARAGRAPH_MULTILINGUAL_SHAPING_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "text/base_direction.h"
#include "text/font/font_context.h"
#include "text/rich_text_item.h"

namespace tavro::layout {

// What the multilingual path reads of the run an item came from.
struct RunScriptFacts {
  std::optional<std::string> language;
  std::optional<std::string> language_east_asia;
  std::optional<std::string> language_bidi;
  double character_spacing = 0;  // points added to every glyph's advance
};

// The script class that splits run text: 2 right-to-left, 1 CJK, 0 Latin, Devanagari
// and Thai; nothing for every other character (it joins the span it stands in).
std::optional<std::uint8_t> span_script_class(char32_t c);

// One piece of an item's text: bytes [start, end) with one script class.
struct ScriptSpan {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint8_t script_class = 0;
  friend bool operator==(const ScriptSpan&, const ScriptSpan&) = default;
};

// The spans of a text: the class starts at 0 and a classified character of another
// class closes the span before it. An empty text has none.
std::vector<ScriptSpan> split_script_spans(std::string_view text);

// The language a span of `script_class` is shaped in.
const std::optional<std::string>& span_language(const RunScriptFacts& facts, std::uint8_t script_class);

// Replaces every item that has facts (`facts` is indexed like `items`; missing entries
// count as none) by the glyph runs of its spans. Errors are those of bidi analysis and
// shaping, and Layout errors when a source range leaves 32 bits or shaping gives a
// span no glyph run; on error `items` is unchanged.
[[nodiscard]] Result<void, document::TextLayoutError> shape_multilingual_items(
    std::vector<text::RichTextItem>& items, std::span<const std::optional<RunScriptFacts>> facts,
    text::BaseDirection direction, text::FontContext& fonts);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_MULTILINGUAL_SHAPING_H_
