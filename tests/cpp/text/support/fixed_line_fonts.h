// A LineFonts for tests: every character shapes to one glyph (its code point) whose
// advance is half the font size, so widths are easy to count. Face kMissingFont is
// not loaded.
#ifndef TAVRO_TESTS_TEXT_SUPPORT_FIXED_LINE_FONTS_H_
#define TAVRO_TESTS_TEXT_SUPPORT_FIXED_LINE_FONTS_H_

#include <string>
#include <string_view>

#include "core/str_cat.h"
#include "core/utf8.h"
#include "text/line/line_fonts.h"
#include "text/shaped_run.h"

namespace tavro::text::testing {

inline constexpr FontId kMissingFont = 99;

class FixedLineFonts : public LineFonts {
 public:
  Result<ShapedGlyphs, document::TextLayoutError> shape_text_run(FontId id, std::string_view text, double size,
                                                                   bool /*kerning*/) override {
    ++shape_calls;
    ShapedGlyphs out;
    if (text.empty()) return out;
    if (id == kMissingFont) {
      return Err(document::TextLayoutError{document::TextLayoutErrorKind::FontNotFound,
                                           str_cat({"FontId(", std::to_string(id), ") not loaded"})});
    }
    size_t pos = 0;
    while (pos < text.size()) {
      auto c = decode_utf8(text, pos);
      if (!c) ++pos;
      out.glyph_ids.push_back(static_cast<std::uint16_t>(c ? *c : 0xFFFD));
      out.advances.push_back(size / 2);
      out.width += size / 2;
    }
    return out;
  }
  std::optional<FontMetrics> font_metrics_at_size(FontId id, double size) override {
    if (id == kMissingFont) return std::nullopt;
    return FontMetrics{0.8 * size, 0.2 * size, 0.1 * size, 1000};
  }
  int shape_calls = 0;
};

// A run of `text` at `size` in face `font`, shaped by FixedLineFonts, with `extra`
// points of character spacing on every glyph; ascent, descent and line gap 0.8, 0.2
// and 0.1 of the size.
inline ShapedRun fixed_run(std::string_view text, double size = 10, FontId font = 0,
                           double extra = 0) {
  FixedLineFonts fonts;
  auto shaped = fonts.shape_text_run(0, text, size, false);
  ShapedRun run;
  run.text = std::string(text);
  run.glyph_ids = shaped->glyph_ids;
  run.advances = shaped->advances;
  for (double& a : run.advances) a += extra;
  run.width = shaped->width + extra * static_cast<double>(run.advances.size());
  run.font_size = size;
  run.font_id = font;
  run.ascent = 0.8 * size;
  run.descent = 0.2 * size;
  run.line_gap = 0.1 * size;
  return run;
}

}  // namespace tavro::text::testing

#endif  // TAVRO_TESTS_TEXT_SUPPORT_FIXED_LINE_FONTS_H_
