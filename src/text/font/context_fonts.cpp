// Tested by tests/cpp/text/font/context_fonts_test.cpp.
#include "text/font/context_fonts.h"

#include "text/font/shaping_cache.h"

namespace tavro::text {

Result<ShapedGlyphs, document::TextLayoutError> ContextLineFonts::shape_text_run(FontId id,
                                                                                std::string_view text,
                                                                                double size) {
  return ::tavro::text::shape_text_run(context_, id, text, size);
}

std::optional<FontMetrics> ContextLineFonts::font_metrics_at_size(FontId id, double size) {
  Result<FontMetrics, document::TextLayoutError> m = context_.font_metrics_at_size(id, size);
  if (!m) return std::nullopt;
  return *m;
}

}  // namespace tavro::text
