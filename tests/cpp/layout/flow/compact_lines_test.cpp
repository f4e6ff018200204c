#include "layout/flow/detail/compact_lines.h"

#include <gtest/gtest.h>

namespace compact_lines_test {

using namespace tavro::text;

LineItem piece(const std::string& text, FontId font = 0) {
  ShapedRun run;
  run.text = text;
  run.glyph_ids.assign(text.size(), 3);
  run.advances.assign(text.size(), 5);
  run.width = 5.0 * static_cast<double>(text.size());
  run.font_id = font;
  run.char_range = {{0, 0}};
  return line_item::Text{run};
}

TEST(CompactLines, JoinsPiecesOfOneStyle) {
  LayoutLine line;
  line.items = {piece("ab "), piece("cd"), piece("x", 1), line_item::Tab{7, std::nullopt}, piece("e"), piece("f")};
  std::vector<LayoutLine> lines = {line};
  tavro::layout::detail::compact_lines(lines);
  ASSERT_EQ(lines[0].items.size(), 4u);
  const ShapedRun& first = std::get<line_item::Text>(lines[0].items[0]).run;
  EXPECT_EQ(first.text, "ab cd");
  EXPECT_EQ(first.glyph_ids.size(), 5u);
  EXPECT_DOUBLE_EQ(first.width, 25);
  EXPECT_EQ(std::get<line_item::Text>(lines[0].items[1]).run.text, "x");
  EXPECT_TRUE(std::holds_alternative<line_item::Tab>(lines[0].items[2]));
  EXPECT_EQ(std::get<line_item::Text>(lines[0].items[3]).run.text, "ef");
}

// Former fault: the words of a right-to-left line, which stand in drawing order, were
// joined into one run whose text read the words backwards.
TEST(CompactLines, KeepsRightToLeftPiecesApart) {
  const std::string shalom = "\u05E9\u05DC\u05D5\u05DD ";
  const std::string olam = "\u05E2\u05D5\u05DC\u05DD";
  LayoutLine line;
  line.items = {piece(olam), piece(shalom), piece("ab "), piece("cd")};
  std::vector<LayoutLine> lines = {line};
  tavro::layout::detail::compact_lines(lines);
  ASSERT_EQ(lines[0].items.size(), 3u);
  EXPECT_EQ(std::get<line_item::Text>(lines[0].items[0]).run.text, olam);
  EXPECT_EQ(std::get<line_item::Text>(lines[0].items[1]).run.text, shalom);
  EXPECT_EQ(std::get<line_item::Text>(lines[0].items[2]).run.text, "ab cd");
}

}  // namespace compact_lines_test
