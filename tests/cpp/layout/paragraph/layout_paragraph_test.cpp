#include "layout/paragraph/layout_paragraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paragraph_fixtures.h"

namespace tavro::layout {
namespace layout_paragraph_test {

using namespace paragraph_fixtures;

struct Laid {
  LaidOutParagraph paragraph;
  std::uint8_t direction = 0;
};

class LayoutParagraphTest : public ::testing::Test {
 protected:
  Laid lay(const oxml::CT_P& p, double width = 468.0, std::uint32_t source_id = 1,
           const oxml::CT_PPr* base = nullptr) {
    Laid laid;
    auto result = layout_paragraph(p, input, objects, fonts, registry, diagnostics, width, source_id, base,
                                   &laid.direction);
    EXPECT_TRUE(result) << (result ? "" : result.error().message);
    if (result) laid.paragraph = std::move(*result);
    return laid;
  }

  text::FontContext fonts{text::load_builtin_fonts()};
  LayoutInput input = input_with_defaults();
  ObjectLookup objects;
  ParagraphLayoutRegistry registry;
  std::vector<std::string> diagnostics;
};

// Plain text breaks into the lines the widths give; every line has Carlito's natural
// height at 11 points.
TEST_F(LayoutParagraphTest, PlainTextLinesAndHeights) {
  const std::string word = "word ";
  std::string text;
  for (int i = 0; i < 40; ++i) text += word;
  const Laid laid = lay(paragraph_of({text_run(text)}), 200.0);
  const double word_width = text_width(fonts, "Carlito", "word ", 11);
  const int per_line = static_cast<int>((200.0 + 0.01) / word_width);
  const int expected_lines = (40 + per_line - 1) / per_line;
  ASSERT_EQ(static_cast<int>(laid.paragraph.lines.size()), expected_lines);
  for (const auto& line : laid.paragraph.lines) EXPECT_NEAR(line.height, 11 * kCarlitoLineEm, 1e-9);
  EXPECT_EQ(laid.direction, 1);
  EXPECT_TRUE(laid.paragraph.widow_control);
  EXPECT_FALSE(laid.paragraph.keep_next);
}

}  // namespace layout_paragraph_test
}  // namespace tavro::layout
