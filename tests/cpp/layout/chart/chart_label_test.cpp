/*
 * Checks how one line of chart text is shaped, how its face, size, weight and slant come from a
 * chart's text properties, and what is drawn in place of a chart with no typed plot area. The
 * style cases feed small c:txPr fragments through the real reader, so they cover parsing and style
 * choice together. The shaping tests load the built-in fonts, which lets them compare real glyph
 * counts and widths. Nothing is shared between tests; each builds its own font context.
 */
#include "layout/chart/chart_label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/chart_space.h"
#include "chart/drawingml_fragment.h"
#include "chart/reading_frame.h"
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
  // Empty text is a success with no glyphs, not an error, so a caller needs no special case for
  // it.
  auto empty = shape_chart_label(fonts, "", 0, 0);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->glyph_ids.empty());
}

TEST(ChartPlaceholder, RefusedChartsShowTheirPlaceholderInTheBox) {
  text::FontContext fonts{text::load_builtin_fonts()};
  const chart::ChartSpace opaque;  // no typed plot area
  struct Case {
    // The expected baseline is half the box height, but not less than 9: a height of 100 gives 50,
    // while a height of 10 gives 9 rather than 5. A zero or NaN width leaves no box to draw in, so
    // no item is expected.
    double width, height;
    bool placeholder;
    double baseline;
  } cases[] = {{200, 100, true, 50}, {200, 10, true, 9}, {0, 100, false, 0}, {NAN, 100, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    std::vector<std::string> diagnostics;
    const auto items = draw_chart_or_placeholder(opaque, "rId2", c.width, c.height, &fonts, &diagnostics);
    // One diagnostic is expected in every case, whether or not a placeholder could be drawn.
    EXPECT_EQ(diagnostics.size(), 1u);
    ASSERT_EQ(items.size(), c.placeholder ? 1u : 0u);
    if (!c.placeholder) continue;
    const auto& group = std::get<text::TransformedGroup>(items[0].variant());
    // The group must carry a clip, because the text may be larger than a box such as the one 10
    // high.
    ASSERT_TRUE(group.clip.has_value());
    const auto& text = std::get<text::PlainText>(group.children.at(0).variant());
    EXPECT_EQ(text.text, "Unsupported chart");
    EXPECT_EQ(text.x, 4);
    EXPECT_EQ(text.baseline, c.baseline);
  }
}

// Puts the given a:defRPr into the first paragraph's a:pPr and reads the result. The function
// returns a value, so it can't use ASSERT_TRUE; a failed read is recorded by EXPECT_TRUE and
// default properties are returned, so the caller carries on without dereferencing an error.
chart::ChartTextProperties label_properties(const std::string& def_rpr) {
  const std::string raw = "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr>" + def_rpr +
                          "</a:pPr><a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>";
  auto read = chart::read_chart_text_properties(raw, chart::chart_default_namespace_scope());
  EXPECT_TRUE(read) << read.error().to_string();
  return read ? std::move(*read) : chart::ChartTextProperties{};
}

TEST(ChartLabelStyle, FirstParagraphDefaultRunProperties) {
  // The sz attribute counts hundredths of a point, so 1450 becomes 14.5. Whatever a case leaves
  // out falls back to the default style: Carlito, 9 points, neither bold nor italic.
  struct Case {
    std::string name, def_rpr;
    ChartLabelStyle style;
  } cases[] = {
      {"no run properties", "", {}},
      {"size, bold and a face", "<a:defRPr sz=\"1200\" b=\"1\"><a:latin typeface=\"Liberation Serif\"/></a:defRPr>",
       {"Liberation Serif", 12, true, false}},
      {"size alone", "<a:defRPr sz=\"1450\"/>", {"Carlito", 14.5, false, false}},
      {"italic, bold off", "<a:defRPr b=\"0\" i=\"1\"/>", {"Carlito", 9, false, true}},
      // Labels are black whatever the fill.
      {"direct colour",
       "<a:defRPr><a:solidFill><a:srgbClr val=\"0000FF\"><a:alpha val=\"50000\"/></a:srgbClr></a:solidFill></a:defRPr>",
       {}},
      {"scheme colour", "<a:defRPr><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></a:defRPr>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const chart::ChartTextProperties properties = label_properties(c.def_rpr);
    EXPECT_EQ(chart_label_style(&properties), c.style);
  }
  // A null pointer stands for a chart without text properties and gives the default style.
  EXPECT_EQ(chart_label_style(nullptr), ChartLabelStyle{});
}

TEST(ShapeChartLabel, TextPropertiesChooseTheFace) {
  text::FontContext fonts{text::load_builtin_fonts()};
  const chart::ChartTextProperties serif =
      label_properties("<a:defRPr sz=\"1200\" b=\"1\"><a:latin typeface=\"Liberation Serif\"/></a:defRPr>");
  auto bold = shape_chart_label(fonts, "Qtr 1", &serif, 10, 20);
  auto plain = shape_chart_label(fonts, "Qtr 1", 10, 20);
  ASSERT_TRUE(bold && plain);
  EXPECT_EQ(bold->size, 12);
  EXPECT_EQ(bold->bold, 1);
  // The same text is shaped with and without properties, so a different font and a greater width
  // show that the properties reached the shaping and not just the stored fields.
  EXPECT_NE(bold->font, plain->font);
  EXPECT_GT(chart_label_width(*bold), chart_label_width(*plain));
  EXPECT_EQ(bold->x, 10);
  EXPECT_EQ(bold->baseline, 20);
}

}  // namespace chart_label_test
}  // namespace tavro::layout
