#include "text/font/context_fonts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/font/builtin_fonts.h"
#include "text/font/shaping_cache.h"

namespace tavro::text {
namespace context_fonts_test {

TEST(ContextLineFonts, AnswersAsTheContextDoes) {
  FontContext context(load_builtin_fonts());
  const FontId id = *context.resolve_font_family("Calibri", false, false, false);
  ContextLineFonts fonts(context);
  for (const bool kerning : {false, true}) {
    EXPECT_EQ(*fonts.shape_text_run(id, "AWAY", 11, kerning), *shape_text_run(context, id, "AWAY", 11, kerning));
  }
  const FontMetrics metrics = *fonts.font_metrics_at_size(id, 11);
  EXPECT_EQ(metrics, *context.font_metrics_at_size(id, 11));
  EXPECT_DOUBLE_EQ(metrics.ascent + metrics.descent + metrics.line_gap, 11.0 * 2500 / 2048);
  EXPECT_EQ(fonts.font_metrics_at_size(99, 11), std::nullopt);
  EXPECT_FALSE(fonts.shape_text_run(99, "x", 11, false));
  // The extent, shaped or from the cache, is that of the glyphs, kerned or not; an
  // unknown face fails alike.
  for (const bool kerning : {false, true}) {
    for (const char* text : {"Hello", "affine flow", "AWAY To"}) {
      const ShapedGlyphs g = *shape_text_run(context, id, text, 11, kerning);
      for (int pass = 0; pass < 2; ++pass) {
        FontContext fresh(load_builtin_fonts());
        const FontId fresh_id = *fresh.resolve_font_family("Calibri", false, false, false);
        ContextLineFonts measured(pass == 0 ? fresh : context);
        const ShapedExtent e = *measured.shaped_extent(pass == 0 ? fresh_id : id, text, 11, kerning);
        EXPECT_EQ(e.glyphs, g.glyph_ids.size()) << text << pass << kerning;
        EXPECT_EQ(e.width, g.width) << text << pass << kerning;
      }
    }
  }
  ASSERT_FALSE(fonts.shaped_extent(99, "x", 11, false));
  EXPECT_EQ(document::error_text(fonts.shaped_extent(99, "x", 11, false).error()),
            document::error_text(fonts.shape_text_run(99, "x", 11, false).error()));
}

// Lines of real Carlito text measured through the context: each piece is reshaped in
// its face, and a line's natural height keeps Carlito's line gap (1.2207 em, not the
// 1.0 em of ascent and descent alone).
TEST(ContextLineFonts, BreaksCarlitoTextThroughTheContext) {
  FontContext context(load_builtin_fonts());
  const FontId id = *context.resolve_font_family("Calibri", false, false, false);
  ShapedRun run;
  run.text = "Hello world";
  run.font_size = 11;
  run.font_id = id;
  const ShapedGlyphs whole = *shape_text_run(context, id, run.text, 11);
  run.glyph_ids = whole.glyph_ids;
  run.advances = whole.advances;
  run.width = whole.width;
  const FontMetrics m = *context.font_metrics_at_size(id, 11);
  run.ascent = m.ascent;
  run.descent = m.descent;
  run.line_gap = m.line_gap;
  const std::vector<RichTextItem> items = {rich_item::Text{run}};
  ParagraphLineOptions options;
  options.width = whole.width - 1;  // "Hello world" does not fit, "Hello " does
  auto lines = break_text_into_lines(items, options, context);
  ASSERT_TRUE(lines) << document::error_text(lines.error());
  ASSERT_EQ(lines->size(), 2u);
  EXPECT_DOUBLE_EQ((*lines)[0].width, shape_text_run(context, id, "Hello ", 11)->width);
  EXPECT_DOUBLE_EQ((*lines)[1].width, shape_text_run(context, id, "world", 11)->width);
  for (const LayoutLine& line : *lines) EXPECT_NEAR(line.height, 11.0 * 2500 / 2048, 1e-9);
  auto bidi = layout_bidi_lines(items, options, context, BaseDirection::LeftToRight);
  ASSERT_TRUE(bidi) << document::error_text(bidi.error());
  EXPECT_EQ(*bidi, *lines);
}

// A kerned run is cut into kerned pieces: each line is as wide as its text shaped
// kerned, narrower than unkerned.
TEST(ContextLineFonts, KernedRunsBreakIntoKernedPieces) {
  FontContext context(load_builtin_fonts());
  const FontId id = *context.resolve_font_family("Calibri", false, false, false);
  ShapedRun run;
  run.text = "AVATAR WAVY";
  run.font_size = 11;
  run.font_id = id;
  run.kerning = true;
  const ShapedGlyphs whole = *shape_text_run(context, id, run.text, 11, true);
  run.glyph_ids = whole.glyph_ids;
  run.advances = whole.advances;
  run.width = whole.width;
  const std::vector<RichTextItem> items = {rich_item::Text{run}};
  ParagraphLineOptions options;
  options.width = whole.width - 1;
  auto lines = break_text_into_lines(items, options, context);
  ASSERT_TRUE(lines) << document::error_text(lines.error());
  ASSERT_EQ(lines->size(), 2u);
  EXPECT_DOUBLE_EQ((*lines)[0].width, shape_text_run(context, id, "AVATAR ", 11, true)->width);
  EXPECT_DOUBLE_EQ((*lines)[1].width, shape_text_run(context, id, "WAVY", 11, true)->width);
  EXPECT_LT((*lines)[1].width, shape_text_run(context, id, "WAVY", 11)->width);
}

// The context's font interface without the cut shaping: every segment is shaped on
// its own, the way the cut must match.
class SegmentByShaping final : public LineFonts {
 public:
  explicit SegmentByShaping(const FontContext& context) : fonts_(context) {}
  Result<ShapedGlyphs, document::TextLayoutError> shape_text_run(FontId id, std::string_view text, double size,
                                                                bool kerning) override {
    return fonts_.shape_text_run(id, text, size, kerning);
  }
  std::optional<FontMetrics> font_metrics_at_size(FontId id, double size) override {
    return fonts_.font_metrics_at_size(id, size);
  }

 private:
  ContextLineFonts fonts_;
};

// Lines whose segments are cut from the run's shaping are those of segments shaped one
// by one, to the bit: pieces apart and joined, kerned or not, with letter spacing, over
// texts whose segments end where shaping pieces do not (after a hyphen), hold no
// letter in a Latin run, or hold characters shaped whole (not put together).
TEST(ContextLineFonts, CutSegmentsAreTheSegmentsShapedAlone) {
  FontContext context(load_builtin_fonts());
  const FontId id = *context.resolve_font_family("Calibri", false, false, false);
  const FontMetrics m = *context.font_metrics_at_size(id, 11);
  const char* texts[] = {
      "Hello world, this is text that fills a few lines of a narrow column",
      "a well-known, state-of-the-art office affine flow",
      "figures 123 456 and 7,890 stand between words",
      "  leading and  doubled  spaces   ",
      "caf\xC3\xA9 na\xC3\xAFve r\xC3\xA9sum\xC3\xA9 words with accents",
  };
  for (const char* text : texts) {
    for (const bool kerning : {false, true}) {
      for (const double spacing : {0.0, 0.75}) {
        ShapedRun run;
        run.text = text;
        run.font_size = 11;
        run.font_id = id;
        run.kerning = kerning;
        run.ascent = m.ascent;
        run.descent = m.descent;
        run.line_gap = m.line_gap;
        run.char_range = {{4, 4 + static_cast<std::uint32_t>(run.text.size())}};
        const ShapedGlyphs whole = *shape_text_run(context, id, run.text, 11, kerning);
        run.glyph_ids = whole.glyph_ids;
        run.advances = whole.advances;
        for (double& a : run.advances) a += spacing;
        run.width = whole.width + spacing * static_cast<double>(run.advances.size());
        const std::vector<RichTextItem> items = {rich_item::Text{run}};
        for (const double width : {60.0, 110.0, 1000.0}) {
          ParagraphLineOptions options;
          options.width = width;
          for (const LinePieces pieces : {LinePieces::Apart, LinePieces::Joined}) {
            ContextLineFonts cut(context);
            SegmentByShaping shaped(context);
            auto expected = break_text_into_lines(items, options, shaped, pieces);
            auto lines = break_text_into_lines(items, options, cut, pieces);
            ASSERT_TRUE(expected && lines);
            EXPECT_EQ(*lines, *expected) << text << kerning << spacing << width;
          }
        }
      }
    }
  }
}

}  // namespace context_fonts_test
}  // namespace tavro::text
