// The direct formatting of one run or paragraph as the Python Font and ParagraphFormat
// properties see it: a snapshot read from the run's CT_RPr or the paragraph's CT_PPr,
// and the single changes their setters make. Nothing here looks at styles, document
// defaults or inheritance: a value the element does not set itself is absent.
// Tested by tests/cpp/document/edit/formatting_test.cpp.
//
// Units. Snapshots and changes carry lengths in EMU (635 per twip, 12700 per point) and
// font sizes in points; the model keeps twips in 32 signed bits and half-points in 32
// unsigned bits. A length whose twips do not fit 32 bits, or a line value that does not,
// is refused by check_paragraph_format_change before anything is changed, instead of
// wrapping to another value (a huge indent would otherwise become a negative one).
//
//   ParagraphFormatChange change = FirstLineIndentChange{-457200};
//   if (!check_paragraph_format_change(change)) apply_paragraph_format_change(paragraph, change);
//   // paragraph now has a hanging indent of 720 twips
//
// Every operation is constant time, apart from copying the font name and colour texts.
#ifndef TAVRO_DOCUMENT_EDIT_FORMATTING_H_
#define TAVRO_DOCUMENT_EDIT_FORMATTING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/units.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/properties/run_properties.h"

namespace tavro::document {

inline constexpr int64_t kEmuPerPoint = 12700;
inline constexpr double kSingleLine = 240.0;  // the line value of single spacing

// A run's own formatting.
struct FontSnapshot {
  std::optional<std::string> name;       // w:rFonts w:ascii
  std::optional<double> size;            // points (half-points × 0.5)
  std::optional<std::string> color;      // w:color w:val as stored ("auto" included)
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> strike;
  std::optional<int32_t> underline;      // the underline integer (underline_code)

  friend bool operator==(const FontSnapshot&, const FontSnapshot&) = default;
};

// A paragraph's own formatting. At most one of line_height and line_multiple is set.
struct ParagraphFormatSnapshot {
  std::optional<int64_t> space_before;       // EMU
  std::optional<int64_t> space_after;        // EMU
  std::optional<int64_t> left_indent;        // EMU, from w:left only (not w:start)
  std::optional<int64_t> right_indent;       // EMU, from w:right only (not w:end)
  std::optional<int64_t> first_line_indent;  // EMU; a hanging indent reads negative
  std::optional<int64_t> line_height;        // EMU, rule "exact" or "atLeast"
  std::optional<double> line_multiple;       // line ÷ 240, rule "auto" or absent
  std::optional<bool> keep_with_next;
  std::optional<bool> keep_together;
  std::optional<bool> page_break_before;
  std::optional<bool> widow_control;
  std::optional<uint8_t> alignment;          // 0 left/start, 1 center, 2 right/end, 3 both/distribute

  friend bool operator==(const ParagraphFormatSnapshot&, const ParagraphFormatSnapshot&) = default;
};

// Font changes. An absent value clears what the change writes.
struct FontNameChange {
  std::optional<std::string> name;  // the ascii, hAnsi, eastAsia and cs fonts (themes stay)
};
struct FontSizeChange {
  std::optional<double> points;  // sz and sz_cs: points × 2, saturated to 0..2^32-1 (NaN gives 0)
};
struct FontColorChange {
  std::optional<std::string> color;  // w:color w:val as given (the theme colour stays)
};
enum class FontFlag : uint8_t { Bold, Italic, Strike };
struct FontFlagChange {
  FontFlag flag;              // Bold and Italic write their complex-script twin too
  std::optional<bool> value;
};
struct FontUnderlineChange {
  std::optional<int32_t> code;  // an underline integer; one outside the table changes nothing
};
using FontChange = std::variant<FontNameChange, FontSizeChange, FontColorChange, FontFlagChange, FontUnderlineChange>;

// Paragraph changes. An absent value clears what the change writes.
inline constexpr uint8_t kClearAlignment = 0xFF;  // any code above 3 clears w:jc
struct AlignmentChange {
  uint8_t code;  // 0 left, 1 center, 2 right, 3 both; any other clears
};
enum class ParagraphLength : uint8_t { SpaceBefore, SpaceAfter, LeftIndent, RightIndent };
struct ParagraphLengthChange {
  ParagraphLength length;
  std::optional<int64_t> emu;
};
struct FirstLineIndentChange {
  std::optional<int64_t> emu;  // negative: a hanging indent; absent clears both
};
struct LineHeightChange {
  std::optional<int64_t> emu;  // an exact line height; absent clears line and rule
};
struct LineMultipleChange {
  double multiple;  // of single spacing, rule "auto"
};
enum class ParagraphFlag : uint8_t { KeepWithNext, KeepTogether, PageBreakBefore, WidowControl };
struct ParagraphFlagChange {
  ParagraphFlag flag;
  std::optional<bool> value;
};
using ParagraphFormatChange = std::variant<AlignmentChange, ParagraphLengthChange, FirstLineIndentChange,
                                           LineHeightChange, LineMultipleChange, ParagraphFlagChange>;

// The underline integers: none 0, single 1, words 2, double 3, dotted 4, thick 6, dash 7,
// dotDash 9, dotDotDash 10, wave 11. Nothing for the other integers.
[[nodiscard]] int32_t underline_code(oxml::ST_Underline underline);
[[nodiscard]] std::optional<oxml::ST_Underline> underline_from_code(int32_t code);

// The paragraph alignment integer of a justification: start and left 0, center 1, end
// and right 2, both and distribute 3.
[[nodiscard]] uint8_t paragraph_alignment_code(oxml::ST_Jc jc);

// EMU to twips truncated toward zero; nothing when the twips do not fit 32 signed bits.
[[nodiscard]] std::optional<int32_t> twips_from_emu(int64_t emu);
// The line value of an exact height, (EMU ÷ 12700) × 20 truncated; nothing when it does
// not fit 32 signed bits.
[[nodiscard]] std::optional<int32_t> line_from_height(int64_t emu);
// The line value of a multiple, multiple × 240 truncated; nothing when the multiple is
// not finite or the value does not fit 32 signed bits.
[[nodiscard]] std::optional<int32_t> line_from_multiple(double multiple);
// Half-points of a size in points, saturated to 0..2^32-1; NaN gives 0.
[[nodiscard]] uint32_t half_points_from_points(double points);

[[nodiscard]] FontSnapshot font_snapshot(const oxml::CT_R& run);
[[nodiscard]] ParagraphFormatSnapshot paragraph_format_snapshot(const oxml::CT_P& paragraph);

// What would keep a paragraph change from being applied; checked before any change.
enum class FormatValueProblem : uint8_t {
  LengthOutOfRange,      // twips of a length do not fit 32 signed bits
  LineSpacingNotFinite,  // a multiple that is infinite or NaN
  LineSpacingOutOfRange, // the line value of a height or multiple does not fit 32 signed bits
};
[[nodiscard]] std::optional<FormatValueProblem> check_paragraph_format_change(const ParagraphFormatChange& change);

// Apply one change. A change that writes a value creates the property record when the
// element has none (a run's through run_properties_for_edit, which keeps its retained
// children in place); one that only clears leaves an element without properties as it
// is. apply_paragraph_format_change wants a change that check_paragraph_format_change
// accepts (values it would refuse are saturated, never wrapped).
void apply_font_change(oxml::CT_R& run, const FontChange& change);
void apply_paragraph_format_change(oxml::CT_P& paragraph, const ParagraphFormatChange& change);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_EDIT_FORMATTING_H_
