// break_text_into_lines: the shaped content of one paragraph broken into lines for a
// width. Break opportunities come from the Unicode line-breaking algorithm (ICU, root
// locale, never the process's); lines are filled greedily; a word of an English,
// French, German or Spanish run that does not fit is hyphenated by language patterns;
// every piece of a split run has the glyphs of its text shaped alone (taken from the
// run's shaping where the font interface knows them to be the same, segment_glyphs,
// else shaped again); tabs are resolved against the tab stops,
// which are measured from the paragraph's left edge (where LayoutLine::x is 0), with
// leaders; white space that ends a word hangs past the line's end (it is in the
// line's width but not in the fit test); each line's height follows the paragraph's
// line-spacing rule.
// Tested by tests/cpp/text/line/line_breaker_test.cpp.
//
//   auto lines = break_text_into_lines(items, options, fonts);
//   if (!lines) return Err(lines.error());
//
// Keeps no state between calls. Time is linear in the text plus one shaping per
// piece of a split run whose glyphs cannot be cut from the run's, and per hyphenation
// attempt; words are never broken at
// arbitrary characters: a word wider than the line overflows it.
#ifndef TAVRO_TEXT_LINE_LINE_BREAKER_H_
#define TAVRO_TEXT_LINE_LINE_BREAKER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "text/layout_line.h"
#include "text/line/line_fonts.h"
#include "text/rich_text_item.h"

namespace tavro::text {

// How the pieces cut from one text run that stand side by side on a line come out:
// one line item each, or, Joined, one item for all of them with their text, glyphs and
// widths in order, the character range spanning theirs (none when one has none). A
// piece with right-to-left text, a note reference or a layout-filled number is never
// joined, nor is a run's whole text or a hyphenated word's part.
enum class LinePieces : std::uint8_t { Apart, Joined };

// The lines of the paragraph in order, at least one. Fails only with the error of a
// reshape (FontNotFound or Shaping); no lines are returned then.
[[nodiscard]] Result<std::vector<LayoutLine>, document::TextLayoutError> break_text_into_lines(
    std::span<const RichTextItem> items, const ParagraphLineOptions& options, LineFonts& fonts,
    LinePieces pieces = LinePieces::Apart);

// The measurement every fit test uses. A Link is measured as the item it wraps.
struct ItemMetrics {
  double width = 0;
  double ascent = 0;
  double descent = 0;
  double height = 0;     // ascent + descent + line gap for text
  double font_size = 0;  // 0 for what does not count towards Multiple spacing
};
ItemMetrics item_metrics(const RichTextItem& item);

// The one rule for a line's natural height, used wherever a line's height is taken:
// ascent + descent + the extra leading that the line's tallest item brings (for text,
// the face's line gap), and 12.0 for a line whose height would be below 1.0.
double natural_line_height(double ascent, double descent, double gap);

// The line height under a spacing rule: Natural, Multiple (value × the largest font
// size, 12.0 when that is below 1.0), Exact, AtLeast (at least the natural height).
double line_height(const LineSpacing& spacing, double natural, double largest_font_size);

// The piece [start, end) of a run (byte offsets on character boundaries) with
// `extra` points of spacing added to every advance. The whole text comes back
// unchanged; any other piece is shaped anew. Fails with the reshape's error.
[[nodiscard]] Result<ShapedRun, document::TextLayoutError> slice_text_run(
    const ShapedRun& run, std::size_t start, std::size_t end, double extra, LineFonts& fonts);

// The byte offsets inside `segment` where it may take a hyphen under `language_tag`;
// empty when the tag names none of the four languages or the segment is not a word
// (a run of letters, optionally followed by non-letters only).
std::vector<std::size_t> hyphenation_offsets(std::string_view language_tag,
                                             std::string_view segment);

}  // namespace tavro::text

#endif  // TAVRO_TEXT_LINE_LINE_BREAKER_H_
