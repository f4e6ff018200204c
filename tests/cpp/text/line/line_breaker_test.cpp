// Tests of src/text/line/line_breaker.cpp.
#include "text/line/line_breaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "text/support/fixed_line_fonts.h"

namespace tavro::text {
namespace line_breaker_test {

using testing::fixed_run;
using testing::FixedLineFonts;

// At the default size a piece's width is five times its character count, which is how the expected
// widths in this file are worked out.
RichTextItem text(std::string_view s, double size = 10) { return rich_item::Text{fixed_run(s, size)}; }
// The language tag is what allows a split inside a word; runs from text() carry none, so
// "Unbreakable" overflows where "Silbentrennung" is divided.
RichTextItem german(std::string_view s) { return rich_item::LanguageText{fixed_run(s), "de-DE"}; }

// Everything else keeps its default, so a test sets only the options it is about.
ParagraphLineOptions width(double w) {
  ParagraphLineOptions o;
  o.width = w;
  return o;
}

// Each line as "text|text|tab(26)" plus its width, then "!" when final.
std::string dump(const std::vector<LayoutLine>& lines) {
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out += " / ";
    std::string items;
    for (const auto& item : line.items) {
      // The bar depends on text already written, so an empty run shows only when something
      // precedes it, as in "[ab|]".
      if (!items.empty()) items += "|";
      if (auto* t = std::get_if<line_item::Text>(&item)) {
        items += t->run.text;
      } else if (auto* tab = std::get_if<line_item::Tab>(&item)) {
        items += str_cat({"tab(", std::to_string(static_cast<int>(tab->width)), ")"});
      } else if (auto* label = std::get_if<line_item::ListLabel>(&item)) {
        // The "#" tells a label from a text run with the same characters.
        items += str_cat({"#", label->run.text});
      } else {
        items += "?";
      }
    }
    // The cast drops fractions, so cases compared through this string use whole-number widths;
    // fractional results are checked directly in other tests.
    out += str_cat({"[", items, "] ", std::to_string(static_cast<int>(line.width)),
                    line.final_line ? "!" : ""});
  }
  return out;
}

struct Case {
  const char* name;
  std::vector<RichTextItem> items;
  double width;
  const char* lines;
};

// Each case's items broken at its width give its lines.
void expect_lines(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    FixedLineFonts fonts;
    auto lines = break_text_into_lines(c.items, width(c.width), fonts);
    // A fatal failure returns from this helper only: the remaining cases of the table are skipped,
    // but the calling test goes on.
    ASSERT_TRUE(lines.ok()) << c.name;
    EXPECT_EQ(dump(*lines), c.lines) << c.name;
  }
}

// Advances are 5 points a character at size 10.
TEST(LineBreakerTest, FillsLinesGreedily) {
  // "Silbentrennung" can split after 3, 6 and 10 characters, and the added hyphen counts in the
  // fit. At 40, "Silben-" takes 35 while "Silbentren-" would take 55, and the remaining "trennung"
  // fits at exactly 40. At 25, "Silben-" is too wide, so the word goes "Sil-", "ben-", "tren-",
  // "nung". At 10, even "Sil-" needs 20, so the word is placed whole and overflows.
  const std::vector<Case> cases = {
      {"no items", {}, 100, "[] 0!"},
      {"fits on one line", {text("Hello world")}, 100, "[Hello |world] 55!"},
      {"wraps with the space on the first line", {text("Hello world")}, 40,
       "[Hello ] 30 / [world] 25!"},
      {"a word wider than the line overflows", {text("Unbreakable")}, 20, "[Unbreakable] 55!"},
      {"a line may end between two runs of one word", {text("Bo"), text("ld")}, 15,
       "[Bo] 10 / [ld] 10!"},
      {"a line break is not final", {text("ab"), rich_item::LineBreak{}}, 100,
       "[ab] 10 / [] 0!"},
      {"a page break is final", {text("ab"), rich_item::PageBreak{}, text("cd")}, 100,
       "[ab] 10! / [cd] 10!"},
      {"a column break is final", {text("ab"), rich_item::ColumnBreak{}}, 100, "[ab] 10! / [] 0!"},
      {"a tab to the next multiple of 36", {text("ab"), rich_item::Tab{}, text("c")}, 100,
       "[ab|tab(26)|c] 41!"},
      {"an empty run is a group of its own", {text("ab"), text(""), text("cd")}, 12,
       "[ab|] 10 / [cd] 10!"},
      {"a list label sticks to the word after it",
       {rich_item::ListLabel{fixed_run("1.")}, text("ab cd")}, 25, "[#1.|ab ] 25 / [cd] 10!"},
      {"a list label before a space stands alone",
       {rich_item::ListLabel{fixed_run("1.")}, text(" ab")}, 12, "[#1.| ] 15 / [ab] 10!"},
      {"a German word is hyphenated", {german("Silbentrennung")}, 40,
       "[Silben|-] 35 / [trennung] 40!"},
      {"a German word split twice", {german("Silbentrennung")}, 25, "[Sil|-] 20 / [ben|-] 20 / [tren|-] 25 / [nung] 20!"},
      {"split offsets that never fit overflow whole", {german("Silbentrennung")}, 10,
       "[Silbentrennung] 70!"},
  };
  expect_lines(cases);
}

TEST(LineBreakerTest, WrapOffKeepsOneLinePerBreak) {
  FixedLineFonts fonts;
  // Narrower than either German or English word here, so any wrapping or hyphenation would show as
  // extra lines.
  ParagraphLineOptions o = width(10);
  o.wrap = false;
  std::vector<RichTextItem> items = {text("Hello world"), rich_item::LineBreak{}, german("Silbentrennung")};
  auto lines = break_text_into_lines(items, o, fonts);
  ASSERT_TRUE(lines.ok());
  // The text is still cut into segments, "Hello " and "world", though no line may end between
  // them. The first line has no "!" because a line break ended it.
  EXPECT_EQ(dump(*lines), "[Hello |world] 55 / [Silbentrennung] 70!");
}

TEST(LineBreakerTest, TabWidthsAgainstStops) {
  struct TabCase {
    const char* name;
    std::string before;  // 5 points a character
    std::vector<TabStop> stops;
    double tab_width;
  };
  // The pen stands at five points per character before the tab. Four characters reach 20, so the
  // stop at 50 gives 30; twelve reach 60, which passes 50 and leaves 200 - 60 = 140. With no stop
  // ahead, the tab goes to the next multiple of 36.
  const std::vector<TabCase> cases = {
      {"line width 10, no stops", "ab", {}, 26},
      {"line width 20, stops at 50 and 200", "abcd", {{50}, {200}}, 30},
      {"line width 60, stops at 50 and 200", "abcdefghijkl", {{50}, {200}}, 140},
      {"line width 0", "", {}, 36},
      {"line width 36 goes to 72", "abcdefg" "h", {}, 32},  // 40 → 72
      {"past every stop", "abcdefghijkl", {{50}}, 12},       // 60 → 72
  };
  for (const auto& c : cases) {
    FixedLineFonts fonts;
    ParagraphLineOptions o = width(1000);
    o.tab_stops = c.stops;
    std::vector<RichTextItem> items;
    // Without text the tab must be the first item, so no empty run is put before it.
    if (!c.before.empty()) items.push_back(text(c.before));
    items.push_back(rich_item::Tab{});
    auto lines = break_text_into_lines(items, o, fonts);
    ASSERT_TRUE(lines.ok()) << c.name;
    // The tab was added last, so it is the last item of the only line.
    const auto& placed = lines->front().items.back();
    ASSERT_TRUE(std::holds_alternative<line_item::Tab>(placed)) << c.name;
    EXPECT_DOUBLE_EQ(std::get<line_item::Tab>(placed).width, c.tab_width) << c.name;
  }
}

// Stops and the default grid are measured from the paragraph's left edge, where a
// line's x is 0, so a tab reaches the same place on an indented line. Former bug:
// they were measured from each line's start, shifted by its indent.
TEST(LineBreakerTest, TabsOnIndentedLines) {
  struct IndentCase {
    const char* name;
    double left_indent;
    double first_line_indent;
    double hanging_indent;
    std::vector<TabStop> stops;
    std::vector<double> tab_widths;  // of the tab on each line, "ab" before it
  };
  const std::vector<IndentCase> cases = {
      // Line 0 starts at 30, line 1 at 20; "ab" is 10 wide: the pen is at 40 and 30.
      {"a stop from the paragraph's edge", 20, 10, 0, {{100}}, {60, 70}},
      {"the default grid from the edge", 20, 10, 0, {}, {32, 6}},
      // Line 0 starts at 15 under a hanging indent of 15: the pen at 25.
      {"a hanging first line", 30, 0, 15, {{50}}, {25, 10}},
      {"a stop behind the pen goes to the next", 50, 0, 0, {{40}, {90}}, {30, 30}},
  };
  for (const auto& c : cases) {
    FixedLineFonts fonts;
    ParagraphLineOptions o = width(1000);
    o.left_indent = c.left_indent;
    o.first_line_indent = c.first_line_indent;
    o.hanging_indent = c.hanging_indent;
    o.tab_stops = c.stops;
    std::vector<RichTextItem> items = {text("ab"), rich_item::Tab{}, text("c"), rich_item::LineBreak{},
                                       text("ab"), rich_item::Tab{}, text("c")};
    auto lines = break_text_into_lines(items, o, fonts);
    ASSERT_TRUE(lines.ok()) << c.name;
    ASSERT_EQ(lines->size(), 2u) << c.name;
    for (std::size_t i = 0; i < 2; ++i) {
      // "ab" is a single segment, so the tab is item 1 on both lines; std::get throws if another
      // kind of item is there.
      const auto& tab = std::get<line_item::Tab>((*lines)[i].items[1]);
      EXPECT_DOUBLE_EQ(tab.width, c.tab_widths[i]) << c.name << " line " << i;
    }
  }
}

// White space that ends a word hangs past the line's end: it does not count in the fit
// test, while the line's width still includes it. Former bug: a word that fitted
// without its space went to the next line.
TEST(LineBreakerTest, TrailingSpacesDoNotCountAgainstTheWidth) {
  // In the first case "ab " and "cd" take 15 + 10 = 25, an exact fit, and the hanging space brings
  // the reported width to 30. "cde" would need 15 + 15 = 30 against 29, so it moves down. The
  // no-break space counts in full: "cd" with it needs 15, which makes 30 against 25, where "cd"
  // alone would have fitted. The same rule holds after a split, where "trennung" fits at 40 and
  // its space makes 45.
  const std::vector<Case> cases = {
      {"the space after the last word hangs", {text("ab cd ef")}, 25, "[ab |cd ] 30 / [ef] 10!"},
      {"several spaces hang", {text("ab cd   ef")}, 25, "[ab |cd   ] 40 / [ef] 10!"},
      {"the word itself must fit", {text("ab cde ef")}, 29, "[ab ] 15 / [cde ] 20 / [ef] 10!"},
      {"a no-break space does not hang", {text("ab cd\u00A0"), text("x")}, 25, "[ab ] 15 / [cd\u00A0|x] 20!"},
      {"a space-only segment on a full line", {text("abcde"), text(" x")}, 25, "[abcde| ] 30 / [x] 5!"},
      {"a hyphenatable word with its space", {german("ab Silben x")}, 45, "[ab |Silben ] 50 / [x] 5!"},
      {"the rest of a split word keeps its hanging space", {german("Silbentrennung ")}, 40,
       "[Silben|-] 35 / [trennung ] 45!"},
  };
  expect_lines(cases);
}

TEST(LineBreakerTest, TabLeaders) {
  FixedLineFonts fonts;
  ParagraphLineOptions o = width(1000);
  o.tab_stops = {{50, 1}};  // dot leader
  std::vector<RichTextItem> items = {text("ab"), rich_item::Tab{}};
  auto lines = break_text_into_lines(items, o, fonts);
  ASSERT_TRUE(lines.ok());
  const auto& tab = std::get<line_item::Tab>(lines->front().items.back());
  ASSERT_TRUE(tab.leader.has_value());
  // width 40, a = 5, g = 2.5, s = 7.5: floor(37.5 / 7.5) = 5 dots.
  EXPECT_EQ(tab.leader->text, ".....");
  // Every dot but the last carries the gap. The advances add up to 35, while the leader's width
  // below is the full 40 of the tab.
  EXPECT_EQ(tab.leader->advances, (std::vector<double>{7.5, 7.5, 7.5, 7.5, 5}));
  EXPECT_DOUBLE_EQ(tab.leader->width, 40);
  EXPECT_DOUBLE_EQ(tab.leader->ascent, 8);
  EXPECT_EQ(tab.leader->embedding_direction, BaseDirection::Auto);

  // A leader font that is not loaded: no leader, no error.
  items = {rich_item::Text{fixed_run("ab", 10, testing::kMissingFont)}, rich_item::Tab{}};
  // The options still hold the stop with a leader. "ab" is a single segment and needs no
  // reshaping, so the missing font matters only for the leader.
  lines = break_text_into_lines(items, o, fonts);
  ASSERT_TRUE(lines.ok());
  EXPECT_FALSE(std::get<line_item::Tab>(lines->front().items.back()).leader.has_value());
}

struct HeightCase {
  const char* name;
  LineSpacing spacing;
  std::vector<RichTextItem> items;
  double height;
};

TEST(LineBreakerTest, LineHeightsBySpacingRule) {
  // 12 pt text: ascent 9.6, descent 2.4, gap 1.2, natural 13.2; 11 pt text: 12.1.
  RichTextItem picture = rich_item::InlineImage{10, 20, 1};
  // Multiple scales 11, not the natural 12.1: 1.5 × 11 = 16.5, where counting the gap would give
  // 18.15. AtLeast takes the larger of its value and the natural height. In the last case the
  // picture's 20 replaces the text's ascent of 8 and the descent of 2 is added, giving 22; the
  // text's gap of 1 does not add to it.
  const std::vector<HeightCase> cases = {
      {"empty, natural", {LineSpacingRule::Natural, 0}, {}, 12},
      {"empty, multiple", {LineSpacingRule::Multiple, 2}, {}, 24},
      {"empty, exact", {LineSpacingRule::Exact, 7}, {}, 7},
      {"empty, at least below", {LineSpacingRule::AtLeast, 10}, {}, 12},
      {"natural includes the line gap", {LineSpacingRule::Natural, 0}, {text("ab", 12)}, 13.2},
      {"multiple ignores pictures", {LineSpacingRule::Multiple, 1.5}, {text("ab", 11), picture}, 16.5},
      {"at least, natural larger", {LineSpacingRule::AtLeast, 10}, {text("ab", 12)}, 13.2},
      {"at least, value larger", {LineSpacingRule::AtLeast, 20}, {text("ab", 12)}, 20},
      {"exact whatever the content", {LineSpacingRule::Exact, 10}, {text("ab", 12), picture}, 10},
      {"a picture taller than the text", {LineSpacingRule::Natural, 0}, {text("ab", 10), picture}, 22},
  };
  for (const auto& c : cases) {
    FixedLineFonts fonts;
    ParagraphLineOptions o = width(1000);
    o.line_spacing = c.spacing;
    auto lines = break_text_into_lines(c.items, o, fonts);
    ASSERT_TRUE(lines.ok()) << c.name;
    ASSERT_EQ(lines->size(), 1u) << c.name;
    // Sums such as 9.6 + 2.4 + 1.2 are not exact in binary, hence a tolerance.
    EXPECT_NEAR(lines->front().height, c.height, 1e-9) << c.name;
  }
}

// Former fault: a line's natural height was ascent plus descent in one place and
// included the line gap in another; with Carlito's metrics (ascent 0.75 em, descent
// 0.25 em, line gap 0.2207 em) the first loses a sixth of every line.
TEST(LineBreakerTest, NaturalHeightKeepsTheLineGapOfCarlito) {
  FixedLineFonts fonts;
  ShapedRun run = fixed_run("Carlito", 10);
  // The metrics are the em values times the size of 10; they replace those that fixed_run set.
  run.ascent = 7.5;
  run.descent = 2.5;
  run.line_gap = 2.207;
  std::vector<RichTextItem> items = {rich_item::Text{run}};
  auto lines = break_text_into_lines(items, width(1000), fonts);
  ASSERT_TRUE(lines.ok());
  EXPECT_NEAR(lines->front().height, 12.207, 1e-9);
  EXPECT_NEAR(lines->front().gap, 2.207, 1e-9);
  // The shared function must agree with the height the line breaker reports, or the two could
  // drift apart again.
  EXPECT_NEAR(natural_line_height(7.5, 2.5, 2.207), 12.207, 1e-9);
}

TEST(LineBreakerTest, IndentsAndInsets) {
  FixedLineFonts fonts;
  ParagraphLineOptions o = width(100);
  o.left_indent = 10;
  o.right_indent = 5;
  o.first_line_indent = 20;
  o.line_left_insets = {1, 2};
  o.line_right_insets = {3};
  // Each word is 60 wide, 65 with its space. The first fits in 61 only because its space hangs,
  // and two words never fit in 83, so there are three lines, one for each mix of insets.
  std::vector<RichTextItem> items = {text("aaaaaaaaaaaa bbbbbbbbbbbb cccccccccccc")};
  auto lines = break_text_into_lines(items, o, fonts);
  ASSERT_TRUE(lines.ok());
  ASSERT_EQ(lines->size(), 3u);
  // 10 left indent + 20 first-line indent + 1 inset = 31. The available width also loses 5 on the
  // right and the inset of 3: 100 - 31 - 5 - 3 = 61.
  EXPECT_DOUBLE_EQ((*lines)[0].x, 31);
  EXPECT_DOUBLE_EQ((*lines)[0].available_width, 61);
  EXPECT_DOUBLE_EQ((*lines)[1].x, 12);
  // The right insets have no entry for this line, so none is taken off: 100 - 12 - 5 = 83.
  EXPECT_DOUBLE_EQ((*lines)[1].available_width, 83);
  // Past the end of both inset lists and no longer the first line, so only the left indent
  // remains.
  EXPECT_DOUBLE_EQ((*lines)[2].x, 10);
  o.hanging_indent = 8;  // wins over the first-line indent
  lines = break_text_into_lines(items, o, fonts);
  ASSERT_TRUE(lines.ok());
  // 10 left indent - 8 hanging + 1 inset = 3; the first-line indent of 20 is still set but not
  // added.
  EXPECT_DOUBLE_EQ((*lines)[0].x, 3);
}

TEST(LineBreakerTest, PiecesKeepCharacterSpacingAndRanges) {
  FixedLineFonts fonts;
  ShapedRun run = fixed_run("ab cd", 10, 0, 1.0);  // 1 point of spacing per glyph
  run.char_range = std::make_pair(100u, 105u);
  // Offsets 3 to 5 select "cd": two glyphs of 5 + 1 points make 12, and the range moves with the
  // piece to 100 + 3 and 100 + 5.
  auto piece = slice_text_run(run, 3, 5, 1.0, fonts);
  ASSERT_TRUE(piece.ok());
  EXPECT_EQ(piece->text, "cd");
  EXPECT_DOUBLE_EQ(piece->width, 12);
  EXPECT_EQ(piece->char_range, std::make_pair(103u, 105u));
  std::vector<RichTextItem> items = {rich_item::Text{run}};
  auto lines = break_text_into_lines(items, width(1000), fonts);
  ASSERT_TRUE(lines.ok());
  // The run is cut into "ab " and "cd", 18 + 12 = 30. A piece that lost its character spacing
  // would make the line narrower than the uncut run.
  EXPECT_DOUBLE_EQ(lines->front().width, run.width);
}

TEST(LineBreakerTest, ShapingFailuresEndTheCall) {
  FixedLineFonts fonts;
  // The space makes two segments, so the run has to be reshaped in pieces and its face is looked
  // up.
  std::vector<RichTextItem> items = {rich_item::Text{fixed_run("ab cd", 10, testing::kMissingFont)}};
  auto lines = break_text_into_lines(items, width(1000), fonts);
  ASSERT_FALSE(lines.ok());
  EXPECT_EQ(error_text(lines.error()), "font not found: FontId(99) not loaded");
  // A run that forms a single segment is not reshaped, so its face is never asked for.
  items = {rich_item::Text{fixed_run("abcd", 10, testing::kMissingFont)}};
  EXPECT_TRUE(break_text_into_lines(items, width(1000), fonts).ok());
}

TEST(LineBreakerTest, LanguageTagsThatHyphenate) {
  struct TagCase {
    const char* tag;
    bool hyphenates;
  };
  // Only the part before the first hyphen decides, whatever its case. It must match in full, so
  // "eng" fails; an underscore does not end it, so "en_US" fails; and in "-en" it is empty.
  const std::vector<TagCase> cases = {
      {"en", true}, {"EN-us", true}, {"en-GB", true}, {"fr", true}, {"de-AT", true},
      {"es-419", true}, {"eng", false}, {"en_US", false}, {"", false}, {"it", false},
      {"-en", false},
  };
  for (const auto& c : cases) {
    // One long word is tried from each of several languages, since the patterns of one need not
    // split a word of another. A split in any of them counts as hyphenating.
    const bool splits = !hyphenation_offsets(c.tag, "hyphenation").empty() ||
                        !hyphenation_offsets(c.tag, "Silbentrennung").empty() ||
                        !hyphenation_offsets(c.tag, "constitucional").empty();
    EXPECT_EQ(splits, c.hyphenates) << c.tag;
  }
}

TEST(LineBreakerTest, WhatCountsAsAWord) {
  EXPECT_EQ(hyphenation_offsets("en", "hyphenation"), (std::vector<std::size_t>{2, 6}));
  // Trailing punctuation and spaces are passed over and leave the offsets as they were, while the
  // opening bracket or inner hyphen below rules the whole text out.
  EXPECT_EQ(hyphenation_offsets("en", "hyphenation, "), (std::vector<std::size_t>{2, 6}));
  EXPECT_TRUE(hyphenation_offsets("en", "(hyphenation)").empty());
  EXPECT_TRUE(hyphenation_offsets("en", "hyphen-ation").empty());
  EXPECT_EQ(hyphenation_offsets("en", "hyphenation2"), (std::vector<std::size_t>{2, 6}));  // a digit is no letter
  EXPECT_TRUE(hyphenation_offsets("en", std::string(200, 'a')).empty());
  // Offsets are bytes: "é" takes two.
  EXPECT_EQ(hyphenation_offsets("fr", "élégance"), (std::vector<std::size_t>{5}));
}

}  // namespace line_breaker_test
}  // namespace tavro::text
