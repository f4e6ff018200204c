// Tested by tests/cpp/text/font/context_fonts_test.cpp.
#include "text/font/context_fonts.h"

#include "text/font/font_fallback.h"
#include "text/font/shaping_cache.h"

namespace tavro::text {

Result<MeasuredGlyphs, document::TextLayoutError> ContextLineFonts::shape_text_run(FontId id,
                                                                                  std::string_view text,
                                                                                  double size) {
  TAVRO_ASSIGN_OR_RETURN(ShapedGlyphs g, ::tavro::text::shape_text_run(context_, id, text, size));
  return MeasuredGlyphs{std::move(g.glyph_ids), std::move(g.advances), g.width};
}

std::optional<LineFontMetrics> ContextLineFonts::font_metrics_at_size(FontId id, double size) {
  Result<FontMetrics, document::TextLayoutError> m = context_.font_metrics_at_size(id, size);
  if (!m) return std::nullopt;
  return LineFontMetrics{m->ascent, m->descent, m->line_gap};
}

std::optional<ItemizerFace> ContextItemizerFonts::loaded_face(FontId id) {
  const LoadedFont* f = context_.find_loaded(id);
  if (!f) return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(f->data.data());
  return ItemizerFace{std::span<const unsigned char>(bytes, f->data.size()), f->face_index, f->units_per_em,
                      f->ascender, f->descender, f->line_gap};
}

std::vector<char32_t> ContextItemizerFonts::unmapped_characters(FontId id, std::string_view text) {
  const LoadedFont* f = context_.find_loaded(id);
  if (!f) return {};
  return ::tavro::text::unmapped_characters(*f, text);
}

std::optional<FontId> ContextItemizerFonts::find_script_fallback(std::span<const char32_t> characters, bool bold,
                                                                 bool italic) {
  return ::tavro::text::find_script_fallback(context_, characters, bold, italic);
}

}  // namespace tavro::text
