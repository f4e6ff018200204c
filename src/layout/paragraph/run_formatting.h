// Run formatting: what a run's resolved properties make of its text for the line
// breaker, in the simple path (one face per run): size, face, colour, highlight,
// decorations, baseline shift, capitals and character spacing, and the styled text
// runs shaped from them.
// Tested by tests/cpp/layout/paragraph/run_formatting_test.cpp.
//
//   RunFormat format = run_format(resolved_rpr, input);
//   TAVRO_ASSIGN_OR_RETURN(text::ShapedRun run, shape_styled_text(fonts, format, "Hello"));
#ifndef TAVRO_LAYOUT_PARAGRAPH_RUN_FORMATTING_H_
#define TAVRO_LAYOUT_PARAGRAPH_RUN_FORMATTING_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/input/layout_input.h"
#include "oxml/properties/run_properties.h"
#include "text/font/font_context.h"
#include "text/paint.h"
#include "text/shaped_run.h"

namespace tavro::layout {

// The size a run has without w:sz, in points.
inline constexpr double kDefaultRunSize = 11.0;
// Superscript and subscript text, and note reference marks, are this much of the size...
inline constexpr double kScriptSizeFactor = 0.58;
// ... raised by this much of it (superscript) or lowered by this (subscript).
inline constexpr double kSuperscriptShiftFactor = 0.33;
inline constexpr double kSubscriptShiftFactor = -0.14;

// The values a run's items take from its resolved properties.
struct RunFormat {
  std::optional<std::string> family;  // none: the default family
  double size = kDefaultRunSize;      // points, after superscript or subscript
  double base_size = kDefaultRunSize; // points, before them
  bool bold = false;
  bool italic = false;
  text::Color color;
  std::optional<text::Color> highlight;
  text::UnderlineKind underline = text::UnderlineKind::None;
  bool strike = false;
  bool double_strike = false;
  double baseline_shift = 0;          // points, positive raises
  bool caps = false;
  double character_spacing = 0;       // points added to every glyph's advance
  bool kerning = false;               // pair kerning: w:kern reached (kerns_at_size)
  std::optional<bool> rtl;
  std::optional<std::string> language;
  std::optional<std::string> language_east_asia;
  std::optional<std::string> language_bidi;
  bool hidden = false;                // w:vanish: the run makes no items
};

// Whether a run of w:sz `base_size` points is pair-kerned under w:kern `threshold`:
// kerning applies at and above the threshold's size, so a run smaller than it is set
// unkerned. A threshold of 0 turns kerning off, as a style that overrides an inherited
// threshold writes it; no w:kern at all means no kerning.
bool kerns_at_size(const std::optional<oxml::HalfPoint>& threshold, double base_size);

// `inserted` and `deleted` are the marks of the inline-item listing: an inserted run
// is underlined single, a deleted one struck through.
RunFormat run_format(const oxml::CT_RPr& resolved, const LayoutInput& input, bool inserted = false,
                     bool deleted = false);

// w:rFonts w:ascii, else the theme's major or minor Latin typeface for the major* and
// minor* values of w:asciiTheme; nothing otherwise.
std::optional<std::string> resolve_theme_font_family(const oxml::CT_RPr& resolved, const LayoutInput& input);

// The theme colour of w:themeColor when the theme has that slot, else w:color unless it
// is "auto", else opaque black.
text::Color resolve_run_color(const oxml::CT_RPr& resolved, const LayoutInput& input);

// The colour of a w:highlight value; nothing for none.
std::optional<text::Color> highlight_color(oxml::ST_HighlightColor value);

// Upper case by the full Unicode mapping (a sharp s becomes "SS"), root locale.
std::string to_upper_case(std::string_view text);

// The family a format asks for, as the font context takes it.
inline std::optional<std::string_view> requested_family(const RunFormat& format) {
  return format.family ? std::optional<std::string_view>(*format.family) : std::nullopt;
}

// A run without glyphs in face `id` (whose metrics at the format's size are
// `metrics`), with the format's size, metrics and style attributes.
text::ShapedRun styled_run(const RunFormat& format, text::FontId id, const text::FontMetrics& metrics);

// `text` (already in capitals where the run asks for them) shaped in the run's face at
// its size, with its character spacing and metrics and its style attributes; source
// fields are the caller's. Errors: those of resolve_font_for_text, font_metrics_at_size
// (FontNotFound "FontId({}) not loaded") and shape_text_run.
[[nodiscard]] Result<text::ShapedRun, document::TextLayoutError> shape_styled_text(text::FontContext& fonts,
                                                                                 const RunFormat& format,
                                                                                 std::string_view text);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_RUN_FORMATTING_H_
