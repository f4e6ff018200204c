#include "text/font/context_fonts.h"

#include <gtest/gtest.h>

#include "text/font/builtin_fonts.h"
#include "text/font/font_fallback.h"

namespace tavro::text {
namespace context_fonts_test {

// One styled run in Calibri holding Latin, Devanagari and Arabic: multilingual shaping
// through the context gives each script its built-in face, loaded on demand.
TEST(ContextItemizerFonts, EachScriptGetsItsBuiltinFace) {
  FontContext context(load_builtin_fonts());
  ShapedRun run;
  run.text = "ab \xE0\xA4\x95 \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";
  run.font_size = 11;
  run.font_id = *context.resolve_font_family("Calibri", false, false, false);
  ContextItemizerFonts fonts(context);
  auto runs = shape_multilingual_text(fonts, run, std::nullopt, std::vector<std::uint8_t>(run.text.size(), 0), 0);
  ASSERT_TRUE(runs) << document::error_text(runs.error());
  std::string faces;
  for (const GlyphRun& g : *runs) {
    const FaceId face = context.find_loaded(g.run.font_id)->face_id;
    if (g.run.text.find("ab") != std::string::npos) {
      EXPECT_EQ(face, 0u);
    }
    if (g.run.text.find("\xE0\xA4\x95") != std::string::npos) {
      EXPECT_EQ(face, 21u);
    }
    if (g.run.text.find("\xD9\x85") != std::string::npos) {
      EXPECT_EQ(face, 20u);
    }
    faces += std::to_string(face) + " ";
  }
  EXPECT_NE(faces.find("21"), std::string::npos) << faces;
  EXPECT_NE(faces.find("20"), std::string::npos) << faces;
  EXPECT_EQ(context.loaded_fonts().size(), 3u);
}

TEST(ContextLineFonts, AnswersAsTheContextDoes) {
  FontContext context(load_builtin_fonts());
  const FontId id = *context.resolve_font_family("Calibri", false, false, false);
  ContextLineFonts fonts(context);
  const MeasuredGlyphs m = *fonts.shape_text_run(id, "Hello", 11);
  const ShapedGlyphs g = *shape_text_run(context, id, "Hello", 11);
  EXPECT_EQ(m.glyph_ids, g.glyph_ids);
  EXPECT_EQ(m.advances, g.advances);
  EXPECT_EQ(m.width, g.width);
  const LineFontMetrics metrics = *fonts.font_metrics_at_size(id, 11);
  EXPECT_DOUBLE_EQ(metrics.ascent + metrics.descent + metrics.line_gap, 11.0 * 2500 / 2048);
  EXPECT_EQ(fonts.font_metrics_at_size(99, 11), std::nullopt);
  EXPECT_FALSE(fonts.shape_text_run(99, "x", 11));
}

}  // namespace context_fonts_test
}  // namespace tavro::text
