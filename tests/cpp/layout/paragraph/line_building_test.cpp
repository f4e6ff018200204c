#include "layout/paragraph/line_building.h"

#include <gtest/gtest.h>

#include "paragraph_fixtures.h"

namespace tavro::layout {
namespace line_building_test {

using paragraph_fixtures::text_item;

TEST(LineBuilding, WhichParagraphsTakeTheMultilingualPath) {
  struct Case {
    std::string text;
    bool multilingual;
  };
  const std::vector<Case> cases = {
      {"Latin only, é and ĳ", false}, {"שלום", true},     {"مرحبا", true},  {"हिन्दी", true},
      {"ไทย", true},                  {"中文", true},      {"カタカナ", true}, {"ﭐ", true},  // U+FB50
      {"Ελληνικά", false},            {"Кириллица", false},
      // The bounds of the byte scan that passes text without a decode: U+058F, the
      // last character before the ranges, shares its first byte with U+0590.
      {"\u058F", false}, {"\u0590", true}, {"\u08FF", true}, {"\u0980", false},
  };
  for (const Case& c : cases) {
    const std::vector<text::RichTextItem> items = {text::rich_item::Tab{}, text_item(c.text)};
    EXPECT_EQ(needs_multilingual_shaping(items), c.multilingual) << c.text;
  }
  // Inside a hyperlink, and in hyphenatable text.
  const std::vector<text::RichTextItem> linked = {
      text::rich_item::Link{"t", 0, Box<text::RichTextItem>(text_item("中"))}};
  EXPECT_TRUE(needs_multilingual_shaping(linked));
  text::ShapedRun run;
  run.text = "עברית";
  const std::vector<text::RichTextItem> hyphenatable = {text::rich_item::LanguageText{run, "he"}};
  EXPECT_TRUE(needs_multilingual_shaping(hyphenatable));
  // A number label is not run text.
  const std::vector<text::RichTextItem> label = {text::rich_item::ListLabel{run}};
  EXPECT_FALSE(needs_multilingual_shaping(label));

  const std::vector<text::RichTextItem> latin = {text_item("abc")};
  EXPECT_FALSE(takes_multilingual_path(LinePathFacts{}, latin));
  EXPECT_TRUE(takes_multilingual_path(LinePathFacts{true, false}, latin));
  EXPECT_TRUE(takes_multilingual_path(LinePathFacts{false, true}, latin));
}

TEST(LineBuilding, EmptyLines) {
  text::LayoutLine line;
  EXPECT_TRUE(is_empty_line(line));
  line.gap = 0.5;
  line.ascent = 0.4;
  EXPECT_TRUE(is_empty_line(line));
  line.descent = 0.2;
  EXPECT_FALSE(is_empty_line(line));
}

}  // namespace line_building_test
}  // namespace tavro::layout
