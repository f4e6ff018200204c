// Tested by tests/cpp/document/edit/formatting_test.cpp.
//
// Reading copies the fields straight from the property records and converts units
// (twips × 635, half-points × 0.5); changing writes the field or the pair of fields that
// one property stands for. The conversions toward the model are where values could be
// lost: they are done in 64 bits or in floating point and narrowed only after a range
// check, so that a value either fits or is refused (checked) or pinned to the nearest
// end (saturated), never wrapped.
#include "document/edit/formatting.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "core/overloaded.h"
#include "document/edit/alignment_codes.h"
#include "document/edit/body_edits.h"

namespace tavro::document {
namespace {

using oxml::ST_Underline;

struct UnderlineCode {
  ST_Underline underline;
  int32_t code;
};
// Both lookups below search this table, and each style and each code appears once, so a listed
// style turned into its code and back stays the same. The codes have gaps: 5 and 8 have no entry,
// so underline_from_code gives nothing for them.
constexpr std::array<UnderlineCode, 10> kUnderlineCodes = {{
    {ST_Underline::None, 0},
    {ST_Underline::Single, 1},
    {ST_Underline::Words, 2},
    {ST_Underline::Double, 3},
    {ST_Underline::Dotted, 4},
    {ST_Underline::Thick, 6},
    {ST_Underline::Dash, 7},
    {ST_Underline::DotDash, 9},
    {ST_Underline::DotDotDash, 10},
    {ST_Underline::Wave, 11},
}};

// Both bounds convert to double without rounding, so the floating-point comparisons below are
// exact at the ends of the range.
constexpr int32_t kTwipsMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kTwipsMin = std::numeric_limits<int32_t>::min();

// A truncated floating-point value as 32 signed bits, or nothing when it does not fit
// (NaN and infinities included).
std::optional<int32_t> truncated_i32(double value) {
  // This test and the range test come before the cast, because casting a double that does not fit
  // the integer type is undefined behaviour.
  if (!std::isfinite(value)) return std::nullopt;
  double whole = std::trunc(value);
  // The comparison uses the truncated value, so 2147483647.9 still fits, while 2147483648.0 is
  // refused.
  if (whole < static_cast<double>(kTwipsMin) || whole > static_cast<double>(kTwipsMax)) return std::nullopt;
  return static_cast<int32_t>(whole);
}

// The counterpart of truncated_i32 that always gives a number. NaN needs its own test, since it
// fails both comparisons and would reach the cast; infinities are pinned to the ends. In between,
// the fraction is cut toward zero, so -1.9 gives -1.
int32_t saturated_i32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(kTwipsMin)) return kTwipsMin;
  if (value >= static_cast<double>(kTwipsMax)) return kTwipsMax;
  return static_cast<int32_t>(value);
}

int32_t saturated_twips(int64_t emu) {
  // Integer division cuts toward zero: at 635 EMU per twip, 1269 gives 1 and -634 gives 0. The
  // quotient stays in 64 bits until both range tests have passed.
  int64_t twips = emu / kEmuPerTwip;
  if (twips < kTwipsMin) return kTwipsMin;
  if (twips > kTwipsMax) return kTwipsMax;
  return static_cast<int32_t>(twips);
}

std::optional<int64_t> emu_of(const std::optional<oxml::Twips>& twips) {
  if (!twips) return std::nullopt;
  // The count is widened before it is multiplied, so a large 32-bit value does not overflow; 720
  // twips give 457200 EMU.
  return int64_t{twips->value} * kEmuPerTwip;
}

// The record a change writes into: the existing one, or a new one when the change sets
// a value. Null when the change only clears and there is nothing to clear.
oxml::CT_RPr* run_properties_to_change(oxml::CT_R& run, bool sets_value) {
  if (run.properties) return &*run.properties;
  if (!sets_value) return nullptr;
  // A new record must come from run_properties_for_edit rather than a plain emplace: it becomes
  // the run's first written child, so the positions of the retained fragments have to move up by
  // one with it.
  return &run_properties_for_edit(run);
}

// Follows the same rule as run_properties_to_change, but a plain emplace is enough: a paragraph's
// fragments are placed by run index, which a new property record does not alter.
oxml::CT_PPr* paragraph_properties_to_change(oxml::CT_P& paragraph, bool sets_value) {
  if (paragraph.properties) return &*paragraph.properties;
  if (!sets_value) return nullptr;
  return &paragraph.properties.emplace();
}

// Gives a reference into the record, so one function serves both setting and clearing a flag. The
// complex-script twins of bold and italic are not reached here; apply_font_change writes them
// itself.
std::optional<bool>& run_flag_field(oxml::CT_RPr& properties, FontFlag flag) {
  switch (flag) {
    case FontFlag::Bold: return properties.bold;
    case FontFlag::Italic: return properties.italic;
    case FontFlag::Strike: return properties.strike;
  }
  // Reached only by a value that is none of the enumerators; the function still has to return a
  // reference.
  return properties.bold;
}

std::optional<oxml::Twips>& paragraph_length_field(oxml::CT_PPr& properties, ParagraphLength length) {
  switch (length) {
    case ParagraphLength::SpaceBefore: return properties.space_before;
    case ParagraphLength::SpaceAfter: return properties.space_after;
    case ParagraphLength::LeftIndent: return properties.ind_left;
    case ParagraphLength::RightIndent: return properties.ind_right;
  }
  return properties.space_before;
}

std::optional<bool>& paragraph_flag_field(oxml::CT_PPr& properties, ParagraphFlag flag) {
  switch (flag) {
    case ParagraphFlag::KeepWithNext: return properties.keep_next;
    case ParagraphFlag::KeepTogether: return properties.keep_lines;
    case ParagraphFlag::PageBreakBefore: return properties.page_break_before;
    case ParagraphFlag::WidowControl: return properties.widow_control;
  }
  return properties.keep_next;
}

}  // namespace

int32_t underline_code(ST_Underline underline) {
  for (const UnderlineCode& entry : kUnderlineCodes) {
    if (entry.underline == underline) return entry.code;
  }
  // A style without an entry reads as 0, the same code as ST_Underline::None.
  return 0;
}

std::optional<ST_Underline> underline_from_code(int32_t code) {
  for (const UnderlineCode& entry : kUnderlineCodes) {
    if (entry.code == code) return entry.underline;
  }
  return std::nullopt;
}

uint8_t paragraph_alignment_code(oxml::ST_Jc jc) {
  // A justification for which the table has no code falls back to 0, which is left.
  return static_cast<uint8_t>(value_code(kParagraphAlignmentCodes, coded_justification(jc)).value_or(0));
}

// The checked form of saturated_twips: same division, but an empty result in place of a pinned
// one. The range is tested after the division, so a remainder of less than one twip beyond the
// last whole count is dropped and not refused.
std::optional<int32_t> twips_from_emu(int64_t emu) {
  int64_t twips = emu / kEmuPerTwip;
  if (twips < kTwipsMin || twips > kTwipsMax) return std::nullopt;
  return static_cast<int32_t>(twips);
}

std::optional<int32_t> line_from_height(int64_t emu) {
  // Goes from EMU to points and then to twentieths of a point: 152400 EMU are 12 points and give
  // 240. The line height branch of apply_paragraph_format_change repeats this expression, and the
  // two must stay equal for the check to speak for what is stored.
  return truncated_i32(static_cast<double>(emu) / static_cast<double>(kEmuPerPoint) * 20.0);
}

std::optional<int32_t> line_from_multiple(double multiple) { return truncated_i32(multiple * kSingleLine); }

// Any input gives a count, so a font size needs no separate check. 10.5 points give 21; 10.3 give
// 20.6, cut to 20, which reads back as 10. NaN, zero and negative sizes give 0, and positive
// infinity gives the maximum.
uint32_t half_points_from_points(double points) {
  double half_points = points * 2.0;
  if (std::isnan(half_points) || half_points <= 0.0) return 0;
  constexpr double kMax = static_cast<double>(std::numeric_limits<uint32_t>::max());
  if (half_points >= kMax) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(half_points);
}

FontSnapshot font_snapshot(const oxml::CT_R& run) {
  FontSnapshot snapshot;
  if (!run.properties) return snapshot;
  const oxml::CT_RPr& p = *run.properties;
  // Only the ASCII font stands for the name, although a name change writes four fonts; a run whose
  // fonts differ reports just this one.
  snapshot.name = p.font_ascii;
  if (p.sz) snapshot.size = p.sz->value * 0.5;
  snapshot.color = p.color;
  snapshot.bold = p.bold;
  snapshot.italic = p.italic;
  snapshot.strike = p.strike;
  // An absent underline leaves the field empty, which differs from code 0 for an underline
  // explicitly set to none.
  if (p.underline) snapshot.underline = underline_code(*p.underline);
  return snapshot;
}

ParagraphFormatSnapshot paragraph_format_snapshot(const oxml::CT_P& paragraph) {
  ParagraphFormatSnapshot snapshot;
  if (!paragraph.properties) return snapshot;
  const oxml::CT_PPr& p = *paragraph.properties;
  snapshot.space_before = emu_of(p.space_before);
  snapshot.space_after = emu_of(p.space_after);
  snapshot.left_indent = emu_of(p.ind_left);
  snapshot.right_indent = emu_of(p.ind_right);
  // When both indents are present the first-line one wins. A hanging indent is stored as a
  // positive count and reads as a negative first line: 360 twips give -228600 EMU.
  if (p.ind_first_line) {
    snapshot.first_line_indent = emu_of(p.ind_first_line);
  } else if (p.ind_hanging) {
    // The negation of the smallest 32-bit count reads as the largest, as it is written.
    int32_t hanging = p.ind_hanging->value;
    int64_t first_line = hanging == kTwipsMin ? kTwipsMax : -int64_t{hanging};
    snapshot.first_line_indent = first_line * kEmuPerTwip;
  }
  if (p.line_spacing) {
    // A missing rule counts as "auto", where the value is a multiple of a single line. "exact" and
    // "atLeast" both read as a height, and with any other rule neither field is filled.
    if (!p.line_rule || *p.line_rule == "auto") {
      snapshot.line_multiple = p.line_spacing->value / kSingleLine;
    } else if (*p.line_rule == "exact" || *p.line_rule == "atLeast") {
      snapshot.line_height = emu_of(p.line_spacing);
    }
  }
  snapshot.keep_with_next = p.keep_next;
  snapshot.keep_together = p.keep_lines;
  snapshot.page_break_before = p.page_break_before;
  snapshot.widow_control = p.widow_control;
  if (p.jc) snapshot.alignment = paragraph_alignment_code(*p.jc);
  return snapshot;
}

// Runs the conversions of apply_paragraph_format_change without touching a paragraph. The apply
// step pins what does not fit, so a caller that wants such a value refused has to ask here first.
// Changes that clear a value pass.
std::optional<FormatValueProblem> check_paragraph_format_change(const ParagraphFormatChange& change) {
  auto length_fits = [](const std::optional<int64_t>& emu) -> std::optional<FormatValueProblem> {
    if (emu && !twips_from_emu(*emu)) return FormatValueProblem::LengthOutOfRange;
    return std::nullopt;
  };
  return std::visit(
      Overloaded{
          [](const AlignmentChange&) -> std::optional<FormatValueProblem> { return std::nullopt; },
          [&](const ParagraphLengthChange& c) { return length_fits(c.emu); },
          [&](const FirstLineIndentChange& c) { return length_fits(c.emu); },
          [](const LineHeightChange& c) -> std::optional<FormatValueProblem> {
            if (c.emu && !line_from_height(*c.emu)) return FormatValueProblem::LineSpacingOutOfRange;
            return std::nullopt;
          },
          [](const LineMultipleChange& c) -> std::optional<FormatValueProblem> {
            // Tested before the range, since line_from_multiple also gives nothing for NaN and
            // infinities and they would then be reported as out of range.
            if (!std::isfinite(c.multiple)) return FormatValueProblem::LineSpacingNotFinite;
            if (!line_from_multiple(c.multiple)) return FormatValueProblem::LineSpacingOutOfRange;
            return std::nullopt;
          },
          [](const ParagraphFlagChange&) -> std::optional<FormatValueProblem> { return std::nullopt; },
      },
      change);
}

// Each branch first tells run_properties_to_change whether it sets a value, so clearing something
// on a run without properties leaves it without a record and its fragment positions unmoved.
void apply_font_change(oxml::CT_R& run, const FontChange& change) {
  std::visit(Overloaded{
                 [&](const FontNameChange& c) {
                   oxml::CT_RPr* p = run_properties_to_change(run, c.name.has_value());
                   if (p == nullptr) return;
                   // All four script slots take the same name, or are all cleared, so that no
                   // script keeps the previous font.
                   p->font_ascii = c.name;
                   p->font_hansi = c.name;
                   p->font_east_asia = c.name;
                   p->font_cs = c.name;
                 },
                 [&](const FontSizeChange& c) {
                   oxml::CT_RPr* p = run_properties_to_change(run, c.points.has_value());
                   if (p == nullptr) return;
                   if (c.points) {
                     p->sz = oxml::HalfPoint{half_points_from_points(*c.points)};
                     p->sz_cs = p->sz;
                   } else {
                     p->sz.reset();
                     p->sz_cs.reset();
                   }
                 },
                 [&](const FontColorChange& c) {
                   oxml::CT_RPr* p = run_properties_to_change(run, c.color.has_value());
                   if (p != nullptr) p->color = c.color;
                 },
                 [&](const FontFlagChange& c) {
                   oxml::CT_RPr* p = run_properties_to_change(run, c.value.has_value());
                   if (p == nullptr) return;
                   run_flag_field(*p, c.flag) = c.value;
                   // Bold and italic have a complex-script twin that must change with them; strike
                   // has none here.
                   if (c.flag == FontFlag::Bold) p->bold_cs = c.value;
                   if (c.flag == FontFlag::Italic) p->italic_cs = c.value;
                 },
                 [&](const FontUnderlineChange& c) {
                   std::optional<ST_Underline> underline;
                   if (c.code) {
                     underline = underline_from_code(*c.code);
                     // An unknown code leaves before a record is requested, so the run stays
                     // exactly as it was. An empty code goes on and clears the underline.
                     if (!underline) return;
                   }
                   oxml::CT_RPr* p = run_properties_to_change(run, underline.has_value());
                   if (p == nullptr) return;
                   p->underline = underline;
                   // A style kept as written stands for the w:u value; the new one replaces it.
                   p->underline_token.reset();
                 },
             },
             change);
}

void apply_paragraph_format_change(oxml::CT_P& paragraph, const ParagraphFormatChange& change) {
  std::visit(Overloaded{
                 [&](const AlignmentChange& c) { set_paragraph_alignment(paragraph, c.code); },
                 [&](const ParagraphLengthChange& c) {
                   oxml::CT_PPr* p = paragraph_properties_to_change(paragraph, c.emu.has_value());
                   if (p == nullptr) return;
                   paragraph_length_field(*p, c.length) =
                       c.emu ? std::optional<oxml::Twips>(oxml::Twips{saturated_twips(*c.emu)}) : std::nullopt;
                 },
                 [&](const FirstLineIndentChange& c) {
                   oxml::CT_PPr* p = paragraph_properties_to_change(paragraph, c.emu.has_value());
                   if (p == nullptr) return;
                   // Both fields are cleared before one is written. A first-line value left behind
                   // would win over a new hanging one when paragraph_format_snapshot reads them.
                   p->ind_first_line.reset();
                   p->ind_hanging.reset();
                   if (!c.emu) return;
                   int32_t twips = saturated_twips(*c.emu);
                   if (twips >= 0) {
                     p->ind_first_line = oxml::Twips{twips};
                   } else {
                     // The sign picks the field: -228600 EMU are -360 twips, stored as hanging
                     // 360. The smallest count has no positive counterpart in 32 bits, so it
                     // becomes the largest instead of overflowing in the negation.
                     p->ind_hanging = oxml::Twips{twips == kTwipsMin ? kTwipsMax : -twips};
                   }
                 },
                 [&](const LineHeightChange& c) {
                   oxml::CT_PPr* p = paragraph_properties_to_change(paragraph, c.emu.has_value());
                   if (p == nullptr) return;
                   if (!c.emu) {
                     // The value and its rule are cleared together, because a rule left alone
                     // would change the meaning of the next value read.
                     p->line_spacing.reset();
                     p->line_rule.reset();
                     return;
                   }
                   double line = static_cast<double>(*c.emu) / static_cast<double>(kEmuPerPoint) * 20.0;
                   p->line_spacing = oxml::Twips{saturated_i32(line)};
                   // A height is stored as "exact" even where the paragraph had "atLeast" before.
                   p->line_rule = "exact";
                 },
                 [&](const LineMultipleChange& c) {
                   // A multiple has no cleared form, so a value is always set and the helper never
                   // returns null here.
                   oxml::CT_PPr& p = *paragraph_properties_to_change(paragraph, true);
                   p.line_spacing = oxml::Twips{saturated_i32(c.multiple * kSingleLine)};
                   p.line_rule = "auto";
                 },
                 [&](const ParagraphFlagChange& c) {
                   oxml::CT_PPr* p = paragraph_properties_to_change(paragraph, c.value.has_value());
                   if (p != nullptr) paragraph_flag_field(*p, c.flag) = c.value;
                 },
             },
             change);
}

}  // namespace tavro::document
