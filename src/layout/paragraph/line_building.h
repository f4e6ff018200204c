// Line building: a paragraph's items broken into lines. The simple path hands the
// items as they are to the line breaker. Paragraphs that ask for the multilingual
// path (a paragraph direction of their own, a run with an explicit direction, or
// right-to-left, CJK, Devanagari or Thai text) are recognised here; that path, which
// splits runs by script, runs the bidirectional analysis and shapes with per-script
// fallback, is not built yet, and such paragraphs take the simple path meanwhile.
// Tested by tests/cpp/layout/paragraph/line_building_test.cpp.
#ifndef TAVRO_LAYOUT_PARAGRAPH_LINE_BUILDING_H_
#define TAVRO_LAYOUT_PARAGRAPH_LINE_BUILDING_H_

#include <span>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/paragraph/line_layout_settings.h"
#include "text/base_direction.h"
#include "text/font/font_context.h"
#include "text/layout_line.h"
#include "text/rich_text_item.h"

namespace tavro::layout {

// Whether a text item (plain or hyphenatable, links looked through) holds a character
// of the right-to-left, Devanagari, Thai, CJK or presentation-form ranges.
bool needs_multilingual_shaping(std::span<const text::RichTextItem> items);

// What decides the multilingual path: the paragraph's bidi switch is set, a run's
// w:rtl is set, or needs_multilingual_shaping.
struct LinePathFacts {
  bool paragraph_direction_set = false;
  bool run_direction_set = false;
};
bool takes_multilingual_path(const LinePathFacts& facts, std::span<const text::RichTextItem> items);

// The lines of the paragraph, heights as the breaker set them (the caller applies the
// paragraph's spacing rule). Errors: those of break_text_into_lines.
[[nodiscard]] Result<std::vector<text::LayoutLine>, document::TextLayoutError> build_paragraph_lines(
    std::span<const text::RichTextItem> items, const LineLayoutSettings& settings, const text::FontContext& fonts);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_LINE_BUILDING_H_
