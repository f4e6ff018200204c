#include "text/font/context_fonts.h"

#include <gtest/gtest.h>

#include "text/font/builtin_fonts.h"
#include "text/font/shaping_cache.h"

namespace tavro::text {
namespace context_fonts_test {

TEST(ContextLineFonts, AnswersAsTheContextDoes) {
  FontContext context(load_builtin_fonts());
  const FontId id = *context.resolve_font_family("Calibri", false, false, false);
  ContextLineFonts fonts(context);
  EXPECT_EQ(*fonts.shape_text_run(id, "Hello", 11), *shape_text_run(context, id, "Hello", 11));
  const FontMetrics metrics = *fonts.font_metrics_at_size(id, 11);
  EXPECT_EQ(metrics, *context.font_metrics_at_size(id, 11));
  EXPECT_DOUBLE_EQ(metrics.ascent + metrics.descent + metrics.line_gap, 11.0 * 2500 / 2048);
  EXPECT_EQ(fonts.font_metrics_at_size(99, 11), std::nullopt);
  EXPECT_FALSE(fonts.shape_text_run(99, "x", 11));
}

}  // namespace context_fonts_test
}  // namespace tavro::text
