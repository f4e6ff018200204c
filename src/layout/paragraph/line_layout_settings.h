// LineLayoutSettings: what paragraph layout hands the line breaker for one paragraph,
// kept with the laid-out paragraph so that the paginator can break its lines again
// (around floats); LineSpacing, the spacing rule among them; and the codes of the
// paragraph's physical alignment and of its tab stops.
//
// The breaker's own options record (text::ParagraphLineOptions) is the body of the
// settings, so that breaking again needs no conversion:
//   line_spacing                     lines.line_spacing
//   tab_stops                        lines.tab_stops, TabStop::alignment a TabStopKind
//   left_reductions, right_reductions  lines.line_left_insets, lines.line_right_insets
//   available_width                  lines.width
//   left/right/first-line/hanging    lines.left_indent ... lines.hanging_indent
//   the breaker's flag               lines.wrap (paragraph layout sets it)
// plus the alignment, which the breaker does not read and line placement does.
#ifndef TAVRO_LAYOUT_PARAGRAPH_LINE_LAYOUT_SETTINGS_H_
#define TAVRO_LAYOUT_PARAGRAPH_LINE_LAYOUT_SETTINGS_H_

#include <cstdint>
#include <optional>

#include "text/rich_text_item.h"

namespace tavro::layout {

// Kind Single is text::LineSpacingRule::Natural (the value is ignored); Multiple
// holds a factor (240ths of a line / 240), Exact and AtLeast points.
using LineSpacing = text::LineSpacing;

// The physical alignment of a paragraph's lines; the codes are stored.
enum class ParagraphAlignment : std::uint8_t { Left = 0, Center = 1, Right = 2, Both = 3, Distribute = 4 };

// The kind of a tab stop, as TabStop::alignment carries it; the codes are stored.
enum class TabStopKind : std::uint8_t { Left = 0, Center = 1, Right = 2, Decimal = 3, Bar = 4 };

struct LineLayoutSettings {
  text::ParagraphLineOptions lines;             // lengths in points
  std::optional<ParagraphAlignment> alignment;  // absent: the paragraph has no w:jc
  friend bool operator==(const LineLayoutSettings&, const LineLayoutSettings&) = default;
};

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_LINE_LAYOUT_SETTINGS_H_
