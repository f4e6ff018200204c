// The font context behind the two small font interfaces of the text primitives:
// LineFonts for line breaking (text/line/line_fonts.h) and ItemizerFonts for
// multilingual shaping (text/font/script_itemizer.h).
// Tested by tests/cpp/text/font/context_fonts_test.cpp.
//
//   FontContext context(load_builtin_fonts());
//   ContextItemizerFonts fonts(context);
//   auto runs = shape_multilingual_text(fonts, std::move(run), std::nullopt, levels, 0);
//
// Each adapter holds a reference to the context, which must outlive it; the item
// interface changes the context (fallback loads faces), the line interface only reads it.
#ifndef TAVRO_TEXT_FONT_CONTEXT_FONTS_H_
#define TAVRO_TEXT_FONT_CONTEXT_FONTS_H_

#include "text/font/font_context.h"
#include "text/font/script_itemizer.h"
#include "text/line/line_fonts.h"

namespace tavro::text {

class ContextLineFonts final : public LineFonts {
 public:
  explicit ContextLineFonts(const FontContext& context) : context_(context) {}
  // shape_text_run through the context's shaping cache.
  Result<MeasuredGlyphs, document::TextLayoutError> shape_text_run(FontId id, std::string_view text,
                                                                  double size) override;
  std::optional<LineFontMetrics> font_metrics_at_size(FontId id, double size) override;

 private:
  const FontContext& context_;
};

class ContextItemizerFonts final : public ItemizerFonts {
 public:
  explicit ContextItemizerFonts(FontContext& context) : context_(context) {}
  // The face's bytes stay valid while the face is loaded in the context.
  std::optional<ItemizerFace> loaded_face(FontId id) override;
  std::vector<char32_t> unmapped_characters(FontId id, std::string_view text) override;
  std::optional<FontId> find_script_fallback(std::span<const char32_t> characters, bool bold,
                                             bool italic) override;

 private:
  FontContext& context_;
};

}  // namespace tavro::text

#endif  // TAVRO_TEXT_FONT_CONTEXT_FONTS_H_
