// Paragraph geometry and line spacing: from a paragraph's resolved properties and its
// items, the paragraph direction, the physical indents and alignment, the tab stops
// and the line spacing that the line breaker is given, the shading, and after
// breaking the height of every line. Lengths in points (the model's twips / 20).
// Tested by tests/cpp/layout/paragraph/paragraph_geometry_test.cpp.
//
//   const auto direction = paragraph_direction(ppr, items);
//   LineLayoutSettings settings = line_layout_settings(ppr, direction, width);
//   ... break the lines ...
//   apply_line_spacing_rule(lines, ppr);
//
// Everything here is a pure function of its arguments and linear in them.
#ifndef TAVRO_LAYOUT_PARAGRAPH_PARAGRAPH_GEOMETRY_H_
#define TAVRO_LAYOUT_PARAGRAPH_PARAGRAPH_GEOMETRY_H_

#include <optional>
#include <span>
#include <vector>

#include "layout/paragraph/line_layout_settings.h"
#include "oxml/properties/paragraph_properties.h"
#include "text/base_direction.h"
#include "text/layout_line.h"
#include "text/paint.h"
#include "text/rich_text_item.h"

namespace tavro::layout {

// RightToLeft or LeftToRight, never Auto: the bidi switch when set; otherwise the first
// deciding character of the text items (plain, hyphenatable and the number label):
// U+200E and U+200F, or a letter (ASCII, or Alphabetic from U+00AA up), right-to-left
// in the Hebrew, Arabic and presentation-form ranges; left to right when none decides.
text::BaseDirection paragraph_direction(const oxml::CT_PPr& ppr, std::span<const text::RichTextItem> items);

struct PhysicalIndents {
  double left = 0;
  double right = 0;
  double first_line = 0;
  double hanging = 0;
};
// w:left/w:right win over w:start/w:end, which swap sides in a right-to-left paragraph.
PhysicalIndents physical_indents(const oxml::CT_PPr& ppr, text::BaseDirection direction);

// start and end follow the direction; absent stays absent.
std::optional<ParagraphAlignment> physical_alignment(std::optional<oxml::ST_Jc> jc, text::BaseDirection direction);

// The resolved tab list in positions ascending (equal positions keep their order);
// clear stops dropped, start/end read as left/right, num as decimal.
std::vector<text::TabStop> layout_tab_stops(const std::optional<oxml::CT_Tabs>& tabs);

// The spacing handed to the breaker: Single without a w:line value, Exact and AtLeast
// in points for exactly "exact" and "atLeast", Multiple (w:line / 240) otherwise.
LineSpacing breaker_line_spacing(const oxml::CT_PPr& ppr);

// The height of a line of natural height `natural` (text::natural_line_height: ascent,
// descent and line gap, 12 for an empty line) under the paragraph's rule.
double spaced_line_height(const oxml::CT_PPr& ppr, double natural);

// Sets every line's height by spaced_line_height.
void apply_line_spacing_rule(std::vector<text::LayoutLine>& lines, const oxml::CT_PPr& ppr);

// The colour of a w:shd fill other than "auto"; the pattern and its colour are not used.
std::optional<text::Color> paragraph_shading(const oxml::CT_PPr& ppr);

// The settings of one paragraph: spacing, tab stops, no reductions, `available_width`,
// the physical indents, wrapping on and the physical alignment.
LineLayoutSettings line_layout_settings(const oxml::CT_PPr& ppr, text::BaseDirection direction,
                                        double available_width);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_PARAGRAPH_GEOMETRY_H_
