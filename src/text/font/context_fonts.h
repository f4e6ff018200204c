// ContextLineFonts: the font context behind the line breaker's font interface
// (text/line/line_fonts.h), and line breaking and bidi line layout over a context.
// Tested by tests/cpp/text/font/context_fonts_test.cpp.
//
//   FontContext context(load_builtin_fonts());
//   auto lines = break_text_into_lines(items, options, context);
//
// The adapter holds a reference to the context, which must outlive it, and only reads it.
#ifndef TAVRO_TEXT_FONT_CONTEXT_FONTS_H_
#define TAVRO_TEXT_FONT_CONTEXT_FONTS_H_

#include <span>
#include <vector>

#include "text/base_direction.h"
#include "text/font/font_context.h"
#include "text/layout_line.h"
#include "text/line/line_breaker.h"
#include "text/line/line_fonts.h"
#include "text/rich_text_item.h"

namespace tavro::text {

class ContextLineFonts final : public LineFonts {
 public:
  explicit ContextLineFonts(const FontContext& context) : context_(context) {}
  // shape_text_run through the context's shaping cache.
  Result<ShapedGlyphs, document::TextLayoutError> shape_text_run(FontId id, std::string_view text, double size,
                                                                bool kerning) override;
  Result<ShapedExtent, document::TextLayoutError> shaped_extent(FontId id, std::string_view text, double size,
                                                                bool kerning) override;
  // append_shaped_text through the context's shaping cache.
  Result<double, document::TextLayoutError> append_shaped(FontId id, std::string_view text, double size, bool kerning,
                                                          std::vector<std::uint16_t>& glyph_ids,
                                                          std::vector<double>& advances) override;
  // cached_segment_glyphs of the context's shaping cache.
  bool segment_glyphs(FontId id, std::string_view text, double size, bool kerning, std::span<const std::size_t> ends,
                      std::vector<std::uint16_t>& glyph_ids, std::vector<double>& advances,
                      std::vector<std::size_t>& glyph_ends) override;
  std::optional<FontMetrics> font_metrics_at_size(FontId id, double size) override;

 private:
  const FontContext& context_;
};

// break_text_into_lines and layout_bidi_lines (text/line/) measuring through `context`.
[[nodiscard]] Result<std::vector<LayoutLine>, document::TextLayoutError> break_text_into_lines(
    std::span<const RichTextItem> items, const ParagraphLineOptions& options, const FontContext& context,
    LinePieces pieces = LinePieces::Apart);
[[nodiscard]] Result<std::vector<LayoutLine>, document::TextLayoutError> layout_bidi_lines(
    std::span<const RichTextItem> items, const ParagraphLineOptions& options, const FontContext& context,
    BaseDirection base_direction);

}  // namespace tavro::text

#endif  // TAVRO_TEXT_FONT_CONTEXT_FONTS_H_
