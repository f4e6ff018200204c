// Tested by tests/cpp/layout/paragraph/paragraph_geometry_test.cpp.
#include "layout/paragraph/paragraph_geometry.h"

#include <algorithm>
#include <string_view>
#include <variant>

#include <unicode/uchar.h>

#include "layout/paragraph/detail/code_points.h"
#include "layout/paragraph/detail/linked_item.h"
#include "layout/paragraph/detail/units.h"
#include "text/line/line_breaker.h"
#include "text/output/color.h"

namespace tavro::layout {

namespace {

using text::BaseDirection;

using detail::kAutoLineUnit;
using detail::kTwipsPerPoint;
using detail::points;

// Asked only about a character that text_direction has already found to be deciding, so digits and
// punctuation inside these ranges never reach it. The second range starts at U+FB1D and not at
// U+FB00 because the block opens with Latin and Armenian ligatures, such as U+FB01, which read
// left to right.
bool in_right_to_left_range(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// The direction the first deciding character of `text` gives, if any.
std::optional<BaseDirection> text_direction(std::string_view text) {
  // Digits, spaces and punctuation decide nothing and are passed over: in "1. " followed by U+05E9
  // the search stops at the Hebrew letter, and the result is right-to-left.
  const auto deciding = detail::find_code_point(text, [](char32_t c) {
    // The two direction marks are not Alphabetic, so the letter test below would skip them.
    if (c == 0x200E || c == 0x200F) return true;
    const bool ascii_letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return ascii_letter || (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC));
  });
  // No direction is kept apart from left-to-right, so that paragraph_direction goes on to the next
  // item instead of settling on this one.
  if (!deciding) return std::nullopt;
  if (*deciding == 0x200E) return BaseDirection::LeftToRight;
  if (*deciding == 0x200F) return BaseDirection::RightToLeft;
  return in_right_to_left_range(*deciding) ? BaseDirection::RightToLeft : BaseDirection::LeftToRight;
}

// The text of the items that count for the direction, with hyperlinks looked through.
const std::string* direction_text(const text::RichTextItem& item) {
  // The result points at the string held by the item that was found, without a copy, so it must
  // not outlive the items. Null means the item carries no text that counts, and the caller skips
  // it.
  const text::RichTextItem* current = &detail::linked_item(item);
  if (const auto* t = std::get_if<text::rich_item::Text>(current)) return &t->run.text;
  if (const auto* t = std::get_if<text::rich_item::LanguageText>(current)) return &t->run.text;
  if (const auto* t = std::get_if<text::rich_item::ListLabel>(current)) return &t->run.text;
  return nullptr;
}

// No value means the stop is dropped from the list, which is how layout_tab_stops removes clear
// entries.
std::optional<TabStopKind> tab_kind(oxml::ST_TabJc val) {
  switch (val) {
    case oxml::ST_TabJc::Left: return TabStopKind::Left;
    case oxml::ST_TabJc::Center: return TabStopKind::Center;
    case oxml::ST_TabJc::Right: return TabStopKind::Right;
    case oxml::ST_TabJc::Decimal:
    case oxml::ST_TabJc::Num: return TabStopKind::Decimal;
    case oxml::ST_TabJc::Bar: return TabStopKind::Bar;
    case oxml::ST_TabJc::Clear: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

BaseDirection paragraph_direction(const oxml::CT_PPr& ppr, std::span<const text::RichTextItem> items) {
  // A switch that is present but off also settles the direction: Hebrew text with bidi set to
  // false stays left-to-right.
  if (ppr.bidi) return *ppr.bidi ? BaseDirection::RightToLeft : BaseDirection::LeftToRight;
  for (const text::RichTextItem& item : items) {
    const std::string* t = direction_text(item);
    if (t == nullptr) continue;
    // The first item with a deciding character wins, and a number label is an item like the
    // others: a label "a)" standing before Arabic text makes the paragraph left-to-right, while
    // "1." leaves the choice to the text.
    if (const auto d = text_direction(*t)) return *d;
  }
  return BaseDirection::LeftToRight;
}

PhysicalIndents physical_indents(const oxml::CT_PPr& ppr, BaseDirection direction) {
  const bool rtl = direction == BaseDirection::RightToLeft;
  PhysicalIndents indents;
  const auto& left_logical = rtl ? ppr.ind_end : ppr.ind_start;
  const auto& right_logical = rtl ? ppr.ind_start : ppr.ind_end;
  // Each side is chosen by itself, so left can come from ind_left while right comes from a logical
  // indent. With only ind_start = 720 in a right-to-left paragraph, right becomes 36 points.
  indents.left = ppr.ind_left ? points(ppr.ind_left) : points(left_logical);
  indents.right = ppr.ind_right ? points(ppr.ind_right) : points(right_logical);
  // First-line and hanging indents have no side to swap. Both are handed on as they are, neither
  // being taken off the other here.
  indents.first_line = points(ppr.ind_first_line);
  indents.hanging = points(ppr.ind_hanging);
  return indents;
}

std::optional<ParagraphAlignment> physical_alignment(std::optional<oxml::ST_Jc> jc, BaseDirection direction) {
  if (!jc) return std::nullopt;
  const bool rtl = direction == BaseDirection::RightToLeft;
  switch (*jc) {
    // Only Start and End look at the direction; Left and Right further down are physical already
    // and stay put in a right-to-left paragraph.
    case oxml::ST_Jc::Start: return rtl ? ParagraphAlignment::Right : ParagraphAlignment::Left;
    case oxml::ST_Jc::End: return rtl ? ParagraphAlignment::Left : ParagraphAlignment::Right;
    case oxml::ST_Jc::Center: return ParagraphAlignment::Center;
    case oxml::ST_Jc::Both: return ParagraphAlignment::Both;
    case oxml::ST_Jc::Distribute: return ParagraphAlignment::Distribute;
    case oxml::ST_Jc::Left: return ParagraphAlignment::Left;
    case oxml::ST_Jc::Right: return ParagraphAlignment::Right;
  }
  return std::nullopt;
}

std::vector<text::TabStop> layout_tab_stops(const std::optional<oxml::CT_Tabs>& tabs) {
  std::vector<text::TabStop> stops;
  if (!tabs) return stops;
  for (const oxml::CT_TabStop& tab : tabs->tabs) {
    const std::optional<TabStopKind> kind = tab_kind(tab.val);
    if (!kind) continue;
    text::TabStop stop;
    stop.position = tab.pos.value / kTwipsPerPoint;
    // The breaker's leader codes are ST_TabLeader's in its order.
    stop.leader = static_cast<std::uint8_t>(tab.leader.value_or(oxml::ST_TabLeader::None));
    // The enumerator's number is what travels in the stop, so renumbering TabStopKind changes what
    // the reader of the stop sees.
    stop.alignment = static_cast<std::uint8_t>(*kind);
    stops.push_back(stop);
  }
  // The breaker takes the first stop beyond the pen, so it needs them in order.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const text::TabStop& a, const text::TabStop& b) { return a.position < b.position; });
  return stops;
}

LineSpacing breaker_line_spacing(const oxml::CT_PPr& ppr) {
  // The 0 is a filler: spaced_line_height does not read the value under the Natural rule.
  if (!ppr.line_spacing) return LineSpacing{text::LineSpacingRule::Natural, 0};
  const double value = ppr.line_spacing->value;
  if (ppr.line_rule == "exact") return LineSpacing{text::LineSpacingRule::Exact, value / kTwipsPerPoint};
  if (ppr.line_rule == "atLeast") return LineSpacing{text::LineSpacingRule::AtLeast, value / kTwipsPerPoint};
  // Also taken when line_rule is absent. A line value of 360 gives a factor of 1.5 here, but 18
  // points under "exact" or "atLeast".
  return LineSpacing{text::LineSpacingRule::Multiple, value / kAutoLineUnit};
}

// For a natural height of 14, Multiple 1.5 gives 21, Exact 12 gives 12 even though the content is
// taller, and AtLeast 12 gives 14.
double spaced_line_height(const LineSpacing& spacing, double natural) {
  switch (spacing.rule) {
    case text::LineSpacingRule::Natural: return natural;
    case text::LineSpacingRule::Multiple: return natural * spacing.value;
    case text::LineSpacingRule::Exact: return spacing.value;
    case text::LineSpacingRule::AtLeast: return std::max(natural, spacing.value);
  }
  return natural;
}

void apply_line_spacing_rule(std::vector<text::LayoutLine>& lines, const LineSpacing& spacing) {
  for (text::LayoutLine& line : lines) {
    // Worked out from the line's ascent, descent and gap, not from its previous height, so
    // applying the rule twice does not multiply the spacing twice.
    line.height = spaced_line_height(spacing, text::natural_line_height(line.ascent, line.descent, line.gap));
  }
}

std::optional<text::Color> paragraph_shading(const oxml::CT_PPr& ppr) {
  if (!ppr.shading || !ppr.shading->fill || *ppr.shading->fill == "auto") return std::nullopt;
  return text::color_from_hex(*ppr.shading->fill);
}

// The caller passes one direction, used for both indents and alignment, so the two cannot disagree
// about which side is the start.
LineLayoutSettings line_layout_settings(const oxml::CT_PPr& ppr, BaseDirection direction, double available_width) {
  LineLayoutSettings settings;
  const PhysicalIndents indents = physical_indents(ppr, direction);
  settings.lines.line_spacing = breaker_line_spacing(ppr);
  settings.lines.tab_stops = layout_tab_stops(ppr.tabs);
  // The width goes in whole; the indents are passed beside it and are not subtracted here.
  settings.lines.width = available_width;
  settings.lines.left_indent = indents.left;
  settings.lines.right_indent = indents.right;
  settings.lines.first_line_indent = indents.first_line;
  settings.lines.hanging_indent = indents.hanging;
  settings.lines.wrap = true;
  settings.alignment = physical_alignment(ppr.jc, direction);
  return settings;
}

}  // namespace tavro::layout
