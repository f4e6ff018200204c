// layout_bidi_lines: the lines of a paragraph with right-to-left or mixed-direction
// content, each line's items in visual order (left to right).
// Tested by tests/cpp/text/line/bidi_line_layout_test.cpp.
//
//   auto lines = layout_bidi_lines(items, options, fonts, BaseDirection::RightToLeft);
//
// The paragraph is broken exactly as break_text_into_lines breaks it; the Unicode
// bidirectional algorithm (ICU) then runs once over the paragraph's text, each line
// gets rule L1, its items get one level each and are reordered by rule L2, and every
// multilingual glyph run is rebuilt for its final level. Linear in the text plus the
// items times the depth of the levels.
#ifndef TAVRO_TEXT_LINE_BIDI_LINE_LAYOUT_H_
#define TAVRO_TEXT_LINE_BIDI_LINE_LAYOUT_H_

#include <span>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "text/base_direction.h"
#include "text/layout_line.h"
#include "text/line/line_fonts.h"
#include "text/rich_text_item.h"

namespace tavro::text {

// Fails with the errors of break_text_into_lines, with the Layout error "rich text
// carried an invalid bidi level" for a multilingual run above level 126, with the
// errors of resolve_run_bidi_levels and build_glyph_run, and with "multilingual line
// layout requires one bidi paragraph" when the text is too large for the bidi
// analysis. Paragraph separators inside run text do not fail it: they are analysed as
// white space.
[[nodiscard]] Result<std::vector<LayoutLine>, document::TextLayoutError> layout_bidi_lines(
    std::span<const RichTextItem> items, const ParagraphLineOptions& options, LineFonts& fonts,
    BaseDirection base_direction);

}  // namespace tavro::text

#endif  // TAVRO_TEXT_LINE_BIDI_LINE_LAYOUT_H_
