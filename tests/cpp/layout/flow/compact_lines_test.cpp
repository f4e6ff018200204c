#include "layout/flow/detail/compact_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/line/line_breaker.h"
#include "text/support/fixed_line_fonts.h"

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

// A joined run spans its pieces' character ranges, or has none when a piece has none;
// its arrays hold every piece's glyphs and advances in order.
TEST(CompactLines, JoinedRunKeepsRangesAndGlyphsInOrder) {
  struct Case {
    std::vector<std::optional<std::pair<std::uint32_t, std::uint32_t>>> ranges;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> joined;
  };
  const Case cases[] = {
      {{{{4, 7}}, {{7, 9}}, {{9, 12}}}, {{4, 12}}},
      {{{{4, 7}}, std::nullopt, {{9, 12}}}, std::nullopt},
      {{std::nullopt, {{7, 9}}}, std::nullopt},
  };
  for (const Case& c : cases) {
    LayoutLine line;
    for (std::size_t k = 0; k < c.ranges.size(); ++k) {
      LineItem item = piece(std::string(k + 1, static_cast<char>('a' + k)));
      ShapedRun& run = std::get<line_item::Text>(item).run;
      run.char_range = c.ranges[k];
      run.glyph_ids.assign(k + 1, static_cast<std::uint16_t>(k + 10));
      line.items.push_back(std::move(item));
    }
    std::vector<LayoutLine> lines = {line};
    tavro::layout::detail::compact_lines(lines);
    ASSERT_EQ(lines[0].items.size(), 1u);
    const ShapedRun& joined = std::get<line_item::Text>(lines[0].items[0]).run;
    EXPECT_EQ(joined.char_range, c.joined);
    EXPECT_EQ(joined.text.substr(0, 3), "abb");
    EXPECT_EQ(joined.glyph_ids.front(), 10);
    EXPECT_EQ(joined.glyph_ids.back(), static_cast<std::uint16_t>(9 + c.ranges.size()));
    EXPECT_EQ(joined.advances.size(), joined.text.size());
    EXPECT_EQ(lines[0].items.capacity(), 1u);
  }
}

// The breaker's joined pieces are what compacting its pieces apart gives, for runs
// that join (a second run of the same style, letter spacing), that must not (a note
// reference, right-to-left words), and around items that end a piece (a tab).
TEST(CompactLines, JoinedPiecesFromTheBreakerCompactAlike) {
  using tavro::text::testing::fixed_run;
  using tavro::text::testing::FixedLineFonts;
  ShapedRun noted = fixed_run("see the note here ");
  noted.note_reference = NoteReference{};
  ShapedRun spaced = fixed_run("letters set wide apart ", 10, 0, 0.5);
  spaced.char_range = {{40, 63}};
  ShapedRun first = fixed_run("the quick brown fox jumps ");
  first.char_range = {{0, 26}};
  const std::vector<RichTextItem> items = {
      rich_item::Text{first},
      rich_item::Text{fixed_run("over the lazy dog ")},
      rich_item::Tab{},
      rich_item::Text{spaced},
      rich_item::Text{noted},
      rich_item::Text{fixed_run("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD and more ")},
  };
  for (const double width : {40.0, 90.0, 400.0}) {
    ParagraphLineOptions options;
    options.width = width;
    FixedLineFonts fonts;
    auto apart = break_text_into_lines(items, options, fonts, LinePieces::Apart);
    auto joined = break_text_into_lines(items, options, fonts, LinePieces::Joined);
    ASSERT_TRUE(apart && joined);
    ASSERT_EQ(apart->size(), joined->size());
    tavro::layout::detail::compact_lines(*apart);
    tavro::layout::detail::compact_lines(*joined);
    EXPECT_EQ(*joined, *apart) << width;
  }
}

}  // namespace compact_lines_test
