// Tested by tests/cpp/text/font/context_fonts_test.cpp.
#include "text/font/context_fonts.h"

#include "text/font/shaping_cache.h"
#include "text/line/bidi_line_layout.h"
#include "text/line/line_breaker.h"

namespace tavro::text {

// Lets line breaking and bidi layout measure text through a FontContext. The adapter's overrides
// forward to the context or to the shaping cache functions that take it, and hold no state besides
// the reference. The two free functions at the end build an adapter on the stack for one call and
// hand it to the overloads that work on a LineFonts.
Result<ShapedGlyphs, document::TextLayoutError> ContextLineFonts::shape_text_run(FontId id, std::string_view text,
                                                                                double size, bool kerning) {
  // The full qualification is needed: inside the class the bare name finds this member, which
  // hides the namespace function that takes a context.
  return ::tavro::text::shape_text_run(context_, id, text, size, kerning);
}

Result<ShapedExtent, document::TextLayoutError> ContextLineFonts::shaped_extent(FontId id, std::string_view text,
                                                                              double size, bool kerning) {
  // An extent the cache already knows is answered without building glyph and advance vectors;
  // otherwise the text is shaped and only its glyph count and width are kept.
  if (std::optional<ShapedExtent> known = cached_text_extent(context_, id, text, size, kerning)) return *known;
  TAVRO_ASSIGN_OR_RETURN(ShapedGlyphs shaped, ::tavro::text::shape_text_run(context_, id, text, size, kerning));
  return ShapedExtent{shaped.glyph_ids.size(), shaped.width};
}

Result<double, document::TextLayoutError> ContextLineFonts::append_shaped(FontId id, std::string_view text, double size,
                                                                         bool kerning,
                                                                         std::vector<std::uint16_t>& glyph_ids,
                                                                         std::vector<double>& advances) {
  return append_shaped_text(context_, id, text, size, kerning, glyph_ids, advances);
}

bool ContextLineFonts::segment_glyphs(FontId id, std::string_view text, double size, bool kerning,
                                      std::span<const std::size_t> ends, std::vector<std::uint16_t>& glyph_ids,
                                      std::vector<double>& advances, std::vector<std::size_t>& glyph_ends) {
  return cached_segment_glyphs(context_, id, text, size, kerning, ends, glyph_ids, advances, glyph_ends);
}

std::optional<FontMetrics> ContextLineFonts::font_metrics_at_size(FontId id, double size) {
  Result<FontMetrics, document::TextLayoutError> m = context_.font_metrics_at_size(id, size);
  // The interface has no room for an error here, so the reason for a failure is dropped and the
  // caller sees only that there are no metrics.
  if (!m) return std::nullopt;
  return *m;
}

Result<std::vector<LayoutLine>, document::TextLayoutError> break_text_into_lines(
    std::span<const RichTextItem> items, const ParagraphLineOptions& options, const FontContext& context,
    LinePieces pieces) {
  ContextLineFonts fonts(context);
  // The cast selects the overload taking a LineFonts, so the call does not come back to this
  // function.
  return break_text_into_lines(items, options, static_cast<LineFonts&>(fonts), pieces);
}

Result<std::vector<LayoutLine>, document::TextLayoutError> layout_bidi_lines(
    std::span<const RichTextItem> items, const ParagraphLineOptions& options, const FontContext& context,
    BaseDirection base_direction) {
  ContextLineFonts fonts(context);
  return layout_bidi_lines(items, options, static_cast<LineFonts&>(fonts), base_direction);
}

}  // namespace tavro::text
