// Tested by tests/cpp/layout/paragraph/run_formatting_test.cpp.
#include "layout/paragraph/run_formatting.h"

#include <array>
#include <string_view>

#include <unicode/ucasemap.h>
#include <unicode/utypes.h>

#include "layout/paragraph/detail/units.h"
#include "oxml/common/property_values.h"
#include "text/font/font_fallback.h"
#include "text/font/shaping_cache.h"
#include "text/output/color.h"

namespace tavro::layout {

namespace {

using detail::kTwipsPerPoint;

// The scheme names of the theme slots, in oxml::ThemeColorSlot order.
constexpr std::array<std::string_view, 12> kSlotSchemeNames = {
    "dk1", "dk2", "lt1", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink",
};

// Goes from the name to a slot, from the slot to its scheme name, and from that to the input's
// colour. An unknown name, a slot that is not found and a slot without a value all give nothing,
// which lets resolve_run_color fall back to the run's own colour.
std::optional<std::string> theme_slot_colour(const LayoutInput& input, std::string_view name) {
  const std::optional<oxml::ThemeColorSlot> slot = oxml::theme_color_slot_from_name(name);
  if (!slot) return std::nullopt;
  // The slot's number is the index into the table, so a slot added to or moved in the enum needs
  // the same change in kSlotSchemeNames.
  const std::optional<std::string>* value =
      input.theme_colours.slot(kSlotSchemeNames[static_cast<std::size_t>(*slot)]);
  if (value == nullptr || !*value) return std::nullopt;
  return **value;
}

text::UnderlineKind underline_kind(oxml::ST_Underline u) {
  using U = oxml::ST_Underline;
  using K = text::UnderlineKind;
  switch (u) {
    case U::None: return K::None;
    case U::Single: return K::Single;
    case U::Words: return K::Words;
    case U::Double: return K::Double;
    case U::Thick: return K::Thick;
    case U::Dotted: return K::Dotted;
    case U::Dash: return K::Single;  // the page items draw no dashed underline
    case U::DotDash: return K::DotDash;
    case U::DotDotDash: return K::DotDotDash;
    case U::Wave: return K::Wave;
  }
  return K::None;
}

// Unset and off count as the same from here on.
bool on(const std::optional<bool>& toggle) { return toggle.value_or(false); }

}  // namespace

std::optional<std::string> resolve_theme_font_family(const oxml::CT_RPr& r, const LayoutInput& input) {
  if (r.font_ascii) return r.font_ascii;
  if (!r.font_ascii_theme) return std::nullopt;
  const std::string& theme = *r.font_ascii_theme;
  const std::string* face = nullptr;
  // The East Asian and bidi theme names also lead to the Latin typeface of their group, major or
  // minor.
  if (theme == "majorAscii" || theme == "majorHAnsi" || theme == "majorEastAsia" || theme == "majorBidi") {
    face = &input.major_latin_typeface;
  } else if (theme == "minorAscii" || theme == "minorHAnsi" || theme == "minorEastAsia" || theme == "minorBidi") {
    face = &input.minor_latin_typeface;
  }
  // An unrecognised theme name and an empty typeface end the same way, with no family, so callers
  // never get an empty name from the theme.
  if (face == nullptr || face->empty()) return std::nullopt;
  return *face;
}

// Tries the theme colour, then the literal one, then black. A run with a theme colour that has no
// value and color "FF0000" comes out red; with "auto" in place of the hex value it comes out
// black.
text::Color resolve_run_color(const oxml::CT_RPr& r, const LayoutInput& input) {
  if (r.color_theme) {
    if (const auto value = theme_slot_colour(input, *r.color_theme)) return text::color_from_hex(*value);
  }
  if (r.color && *r.color != "auto") return text::color_from_hex(*r.color);
  return text::Color{0, 0, 0, 1};
}

// Channels run from 0 to 1, so the dark shades are rounded fractions of 255: 0.545 is 139/255 and
// 0.663 is 169/255. None gives no colour at all, not a transparent one.
std::optional<text::Color> highlight_color(oxml::ST_HighlightColor value) {
  using H = oxml::ST_HighlightColor;
  switch (value) {
    case H::Black: return text::Color{0, 0, 0, 1};
    case H::Blue: return text::Color{0, 0, 1, 1};
    case H::Cyan: return text::Color{0, 1, 1, 1};
    case H::DarkBlue: return text::Color{0, 0, 0.545, 1};
    case H::DarkCyan: return text::Color{0, 0.545, 0.545, 1};
    case H::DarkGray: return text::Color{0.663, 0.663, 0.663, 1};
    case H::DarkGreen: return text::Color{0, 0.392, 0, 1};
    case H::DarkMagenta: return text::Color{0.545, 0, 0.545, 1};
    case H::DarkRed: return text::Color{0.545, 0, 0, 1};
    case H::DarkYellow: return text::Color{0.545, 0.545, 0, 1};
    case H::Green: return text::Color{0, 1, 0, 1};
    case H::LightGray: return text::Color{0.827, 0.827, 0.827, 1};
    case H::Magenta: return text::Color{1, 0, 1, 1};
    case H::None: return std::nullopt;
    case H::Red: return text::Color{1, 0, 0, 1};
    case H::White: return text::Color{1, 1, 1, 1};
    case H::Yellow: return text::Color{1, 1, 0, 1};
  }
  return std::nullopt;
}

bool kerns_at_size(const std::optional<oxml::HalfPoint>& threshold, double base_size) {
  // The threshold is in half-points, hence the doubling: a threshold of 28 turns kerning on at 14
  // points (28 >= 28) but not at 13.5 (27). A threshold of 0 means off, not "from every size".
  return threshold && threshold->value > 0 && base_size * 2 >= threshold->value;
}

RunFormat run_format(const oxml::CT_RPr& r, const LayoutInput& input, bool inserted, bool deleted) {
  RunFormat f;
  // Half-points to points: 21 becomes 10.5. base_size keeps this value, while size may shrink
  // below.
  f.base_size = r.sz ? r.sz->value / 2.0 : kDefaultRunSize;
  f.size = f.base_size;
  f.bold = on(r.bold);
  f.italic = on(r.italic);
  f.family = resolve_theme_font_family(r, input);
  f.color = resolve_run_color(r, input);
  if (r.highlight) f.highlight = highlight_color(*r.highlight);
  // The mark of an insertion replaces the run's own underline, so an inserted run with a double
  // underline shows a single one.
  f.underline = inserted ? text::UnderlineKind::Single
                         : (r.underline ? underline_kind(*r.underline) : text::UnderlineKind::None);
  f.strike = on(r.strike) || deleted;
  f.double_strike = on(r.dstrike);
  // The shift is a share of the full size, not of the reduced one, so it does not depend on
  // kScriptSizeFactor.
  if (r.vert_align == "superscript") {
    f.baseline_shift = f.base_size * kSuperscriptShiftFactor;
    f.size = f.base_size * kScriptSizeFactor;
  } else if (r.vert_align == "subscript") {
    f.baseline_shift = f.base_size * kSubscriptShiftFactor;
    f.size = f.base_size * kScriptSizeFactor;
  }
  // Added to a superscript or subscript shift, not put in its place, and the size is left alone. A
  // position of 6 adds 3 points.
  if (r.position) f.baseline_shift += *r.position / 2.0;
  f.caps = on(r.caps);
  if (r.spacing) f.character_spacing = r.spacing->value / kTwipsPerPoint;
  // Against w:sz, before a superscript or subscript shrinks it.
  f.kerning = kerns_at_size(r.kern, f.base_size);
  // Stays optional so that styled_run can tell an unset direction from one switched off.
  f.rtl = r.rtl;
  f.language = r.language;
  f.language_east_asia = r.language_east_asia;
  f.language_bidi = r.language_bidi;
  f.hidden = on(r.vanish);
  return f;
}

std::string to_upper_case(std::string_view text) {
  if (text.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  UCaseMap* map = ucasemap_open("", 0, &status);
  if (U_FAILURE(status)) return std::string(text);
  // Upper-casing can lengthen UTF-8: U+0390 takes 2 bytes and becomes three characters of 6 bytes
  // in all. Three times the input plus 16 is meant to make the second call below rare.
  std::string out(text.size() * 3 + 16, '\0');
  status = U_ZERO_ERROR;
  int32_t n = ucasemap_utf8ToUpper(map, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                   static_cast<int32_t>(text.size()), &status);
  // On overflow ICU returns the length it needs, which sizes the second try. The status must be
  // reset first, because ICU functions do nothing when handed a failed status.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<std::size_t>(n), '\0');
    status = U_ZERO_ERROR;
    // The buffer now fits the text exactly, with no room for a terminator. ICU reports that as a
    // warning, which U_FAILURE does not count as a failure.
    n = ucasemap_utf8ToUpper(map, out.data(), n, text.data(), static_cast<int32_t>(text.size()), &status);
  }
  // Closed before the status is looked at, so the map is released on the failure path too; the
  // text then comes back unchanged.
  ucasemap_close(map);
  if (U_FAILURE(status)) return std::string(text);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Picks a font for the text, takes its metrics and shapes, all at the reduced size of a
// superscript or subscript; the first step that fails ends the call with its error. The caps flag
// is not read here, so the text is shaped in the case it arrives in.
Result<text::ShapedRun, document::TextLayoutError> shape_styled_text(text::FontContext& fonts,
                                                                    const RunFormat& format, std::string_view text) {
  TAVRO_ASSIGN_OR_RETURN(const text::FontId id,
                         text::resolve_font_for_text(fonts, requested_family(format), format.bold, format.italic, text));
  TAVRO_ASSIGN_OR_RETURN(const text::FontMetrics metrics, fonts.font_metrics_at_size(id, format.size));
  TAVRO_ASSIGN_OR_RETURN(text::ShapedGlyphs glyphs, text::shape_text_run(fonts, id, text, format.size, format.kerning));
  text::ShapedRun run = styled_run(format, id, metrics);
  run.text = std::string(text);
  run.glyph_ids = std::move(glyphs.glyph_ids);
  run.advances = std::move(glyphs.advances);
  for (double& a : run.advances) a += format.character_spacing;
  // Spacing follows each glyph, the last one included, so the width stays the sum of the advances:
  // 5 glyphs 30 points wide with 1 point of spacing give 35. The count comes from run.advances
  // because glyphs.advances has been moved from.
  run.width = glyphs.width + format.character_spacing * static_cast<double>(run.advances.size());
  return run;
}

// Fills in all that does not depend on the text; the caller adds text, glyphs, advances and width.
// The metrics must be taken at format.size, as shape_styled_text does, or the line height will not
// match the glyphs.
text::ShapedRun styled_run(const RunFormat& format, text::FontId id, const text::FontMetrics& metrics) {
  text::ShapedRun run;
  run.font_size = format.size;
  run.ascent = metrics.ascent;
  run.descent = metrics.descent;
  run.line_gap = metrics.line_gap;
  run.font_id = id;
  run.bold = format.bold;
  run.italic = format.italic;
  run.kerning = format.kerning;
  // With no direction set, both fields keep the defaults of ShapedRun; an explicit false still
  // marks the run left-to-right.
  if (format.rtl) {
    run.embedding_direction = *format.rtl ? text::BaseDirection::RightToLeft : text::BaseDirection::LeftToRight;
    run.direction_mark = *format.rtl ? text::DirectionMark::RightToLeft : text::DirectionMark::LeftToRight;
  }
  run.color = format.color;
  run.baseline_shift = format.baseline_shift;
  run.highlight = format.highlight;
  run.underline = format.underline;
  run.strike = format.strike;
  run.double_strike = format.double_strike;
  return run;
}

}  // namespace tavro::layout
