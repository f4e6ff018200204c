#include "layout/chart/chart_label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/chart_space.h"
#include "layout/chart/chart_drawing.h"
#include "text/font/builtin_fonts.h"

namespace tavro::layout {
namespace chart_label_test {

TEST(ShapeChartLabel, DefaultsAndOrigin) {
  text::FontContext fonts{text::load_builtin_fonts()};
  auto label = shape_chart_label(fonts, "Unsupported chart", 4, 9);
  ASSERT_TRUE(label) << label.error().to_string();
  EXPECT_EQ(label->text, "Unsupported chart");
  EXPECT_EQ(label->glyph_ids.size(), label->advances.size());
  EXPECT_FALSE(label->glyph_ids.empty());
  EXPECT_EQ(label->x, 4);
  EXPECT_EQ(label->baseline, 9);
  EXPECT_EQ(label->size, 9);
  EXPECT_EQ(label->color, (text::Color{0, 0, 0, 1}));
  auto empty = shape_chart_label(fonts, "", 0, 0);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->glyph_ids.empty());
}

TEST(ChartPlaceholder, RefusedChartsShowTheirPlaceholderInTheBox) {
  text::FontContext fonts{text::load_builtin_fonts()};
  const chart::ChartSpace opaque;  // no typed plot area
  struct Case {
    double width, height;
    bool placeholder;
    double baseline;
  } cases[] = {{200, 100, true, 50}, {200, 10, true, 9}, {0, 100, false, 0}, {NAN, 100, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    std::vector<std::string> diagnostics;
    const auto items = draw_chart_or_placeholder(opaque, "rId2", c.width, c.height, &fonts, &diagnostics);
    EXPECT_EQ(diagnostics.size(), 1u);
    ASSERT_EQ(items.size(), c.placeholder ? 1u : 0u);
    if (!c.placeholder) continue;
    const auto& group = std::get<text::TransformedGroup>(items[0].variant());
    ASSERT_TRUE(group.clip.has_value());
    const auto& text = std::get<text::PlainText>(group.children.at(0).variant());
    EXPECT_EQ(text.text, "Unsupported chart");
    EXPECT_EQ(text.x, 4);
    EXPECT_EQ(text.baseline, c.baseline);
  }
}

}  // namespace chart_label_test
}  // namespace tavro::layout
