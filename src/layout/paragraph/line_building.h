// Line building: a paragraph's items broken into lines. The simple path hands the
// items as they are to the line breaker. Paragraphs that ask for the multilingual
// path (a paragraph direction of their own, a run with an explicit direction, or
// right-to-left, CJK, Devanagari or Thai text) have the same items broken by the
// bidirectional line layout, which reorders each line's items visually in the
// paragraph direction. Before that, paragraph layout has the runs of such a
// paragraph split by script class, shaped with per-script fallback and rebuilt as
// glyph runs (multilingual_shaping.h).
// Tested by tests/cpp/layout/paragraph/line_building_test.cpp.
#ifndef TAVRO_LAYOUT_PARAGRAPH_LINE_BUILDING_H_
#define TAVRO_LAYOUT_PARAGRAPH_LINE_BUILDING_H_

#include <span>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/paragraph/laid_out_paragraph.h"
#include "layout/paragraph/line_layout_settings.h"
#include "text/base_direction.h"
#include "text/font/font_context.h"
#include "text/layout_line.h"
#include "text/line/line_breaker.h"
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

// The multilingual path under an exact line rule: every text item and glyph run (links
// looked through) stands on an ascent of 0.8 × its font size.
void use_exact_rule_ascents(std::vector<text::RichTextItem>& items);

// The lines of the paragraph, heights as the breaker set them (the caller applies the
// paragraph's spacing rule); with `bidi`, laid out in visual order for `direction`.
// `pieces` applies to the simple path only: the visual order needs each piece apart.
// Errors: those of break_text_into_lines, and with `bidi` those of layout_bidi_lines.
[[nodiscard]] Result<std::vector<text::LayoutLine>, document::TextLayoutError> build_paragraph_lines(
    std::span<const text::RichTextItem> items, const LineLayoutSettings& settings, const text::FontContext& fonts,
    text::BaseDirection direction = text::BaseDirection::LeftToRight, bool bidi = false,
    text::LinePieces pieces = text::LinePieces::Apart);

// Whether a broken line holds nothing with a height (its natural height would be the
// breaker's 12 points).
bool is_empty_line(const text::LayoutLine& line);

// Gives the empty lines the input's empty-line metrics, when it has them, and every
// line its height by the spacing rule of the input's settings.
void finish_paragraph_lines(std::vector<text::LayoutLine>& lines, const ParagraphLineInput& input);

// The lines of a laid-out paragraph broken (again) from what it was broken from, as
// the paginator does around floats with reductions in the settings: the lines, empty
// ones given the paragraph mark's metrics, their heights by the spacing rule of the
// settings. Errors: those of build_paragraph_lines.
[[nodiscard]] Result<std::vector<text::LayoutLine>, document::TextLayoutError> break_paragraph_lines(
    const ParagraphLineInput& input, const text::FontContext& fonts);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_LINE_BUILDING_H_
