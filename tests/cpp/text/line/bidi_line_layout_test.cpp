// Tests of src/text/line/bidi_line_layout.cpp.
#include "text/line/bidi_line_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "text/font/glyph_run_rules.h"
#include "text/support/fixed_line_fonts.h"

namespace tavro::text {
namespace bidi_line_layout_test {

using testing::fixed_run;
using testing::FixedLineFonts;

// Arabic "salam" and "kitab", Hebrew alef-bet.
constexpr const char* kArabic1 = "\u0633\u0644\u0627\u0645";
constexpr const char* kArabic2 = "\u0643\u062a\u0627\u0628";

// The default Auto leaves the direction to the characters; only the case with a Hebrew run passes
// an explicit one.
RichTextItem text(std::string_view s, BaseDirection embedding = BaseDirection::Auto) {
  ShapedRun run = fixed_run(s);
  run.embedding_direction = embedding;
  return rich_item::Text{run};
}

// One glyph and one cluster per character, clusters in visual order for an odd level.
GlyphRun shaped(std::string_view s, std::uint8_t level) {
  ShapedRun run = fixed_run(s);
  const auto n = static_cast<std::uint32_t>(run.glyph_ids.size());
  std::vector<GlyphCluster> clusters;
  for (std::uint32_t i = 0; i < n; ++i) {
    // Glyph i of an odd-level run covers character n - 1 - i: with two glyphs, glyph 0 covers 1..2
    // and glyph 1 covers 0..1.
    const std::uint32_t c = (level & 1) != 0 ? n - 1 - i : i;
    clusters.push_back({i, i + 1, c, c + 1});
  }
  // Copied out before the call because run is moved in the same argument list, where the order of
  // evaluation is not fixed.
  std::vector<double> advances = run.advances;
  std::vector<double> zeros(n, 0.0);
  auto glyphs = build_glyph_run(std::move(run), 0, std::nullopt, ScriptClass::Zyyy,
                                (level & 1) != 0 ? TextDirection::RightToLeft : TextDirection::LeftToRight,
                                level, advances, zeros, zeros, zeros, clusters, true);
  // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
  EXPECT_TRUE(glyphs.ok());
  return std::move(glyphs).value();
}

// The items of each line, left to right: the text of each, "tab" for a tab.
std::string dump(const std::vector<LayoutLine>& lines) {
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out += " / ";
    std::string items;
    // A flag rather than a test for empty items: two empty runs must give "[|]", and the first of
    // them adds no characters.
    bool first = true;
    for (const auto& item : line.items) {
      if (!first) items += "|";
      first = false;
      if (auto* t = std::get_if<line_item::Text>(&item)) {
        items += t->run.text;
      } else if (auto* s = std::get_if<line_item::Shaped>(&item)) {
        items += str_cat({"<", s->glyphs.run.text, ">"});
      } else if (std::holds_alternative<line_item::Tab>(item)) {
        items += "tab";
      } else {
        items += "?";
      }
    }
    out += str_cat({"[", items, "]"});
  }
  // No lines at all give "", while one line without items gives "[]", so the "no items" case also
  // checks that a line is made.
  return out;
}

struct Case {
  const char* name;
  std::vector<RichTextItem> items;
  BaseDirection base;
  std::string lines;
};

// Pieces are listed left to right, but the text inside each stays in logical order. With a
// right-to-left base, first Arabic word, "abc", second Arabic word comes out as second word, "abc
// ", first word, and each space stays with the word before it.
TEST(BidiLineLayoutTest, ReordersItemsByLevel) {
  const std::string a1 = kArabic1;
  const std::string a2 = kArabic2;
  const std::vector<Case> cases = {
      {"no items", {}, BaseDirection::RightToLeft, "[]"},
      {"only empty runs", {text(""), text("")}, BaseDirection::RightToLeft, "[|]"},
      {"left to right stays", {text("ab cd")}, BaseDirection::LeftToRight, "[ab |cd]"},
      {"a Latin word between Arabic words",
       {text(a1 + " abc " + a2)}, BaseDirection::RightToLeft,
       str_cat({"[", a2, "|abc |", a1, " ]"})},
      {"auto takes the first strong character",
       {text(a1 + " abc")}, BaseDirection::Auto, str_cat({"[abc|", a1, " ]"})},
      {"a tab takes the paragraph level",
       {text("ab"), rich_item::Tab{}, text("cd")}, BaseDirection::RightToLeft, "[cd|tab|ab]"},
      {"a trailing space run takes the paragraph level",
       {text("ab"), text(" ")}, BaseDirection::RightToLeft, "[ |ab]"},
      {"an embedding direction sets the run's level",
       {text("ab "), text("\u05d0\u05d1", BaseDirection::RightToLeft), text(" cd")},
       BaseDirection::LeftToRight, "[ab |\u05d0\u05d1| |cd]"},
      {"a multilingual run keeps its own level",
       {rich_item::Shaped{shaped("ab", 1)}, rich_item::Shaped{shaped("cd", 1)}},
       BaseDirection::LeftToRight, "[<cd>|<ab>]"},
      // Former fault: a paragraph separator in a run's text failed the paragraph.
      {"a paragraph separator inside a run",
       {text(a1 + "\u2029" + a2)}, BaseDirection::RightToLeft, str_cat({"[", a2, "|", a1, "\u2029]"})},
      {"a line feed inside a run",
       {text("ab\ncd")}, BaseDirection::RightToLeft, "[ab\n|cd]"},
      // Former fault: two runs of invalid UTF-8 joined into one Hebrew letter across
      // their boundary, which then counted as right to left.
      {"invalid bytes never join across runs",
       {text("ab "), text("\xd7"), text("\x90"), text(" cd")}, BaseDirection::LeftToRight,
       "[ab |\xd7|\x90| |cd]"},
  };
  for (const auto& c : cases) {
    FixedLineFonts fonts;
    ParagraphLineOptions options;
    // Wide enough that no case wraps, so the expected strings show reordering alone.
    options.width = 1000;
    auto lines = layout_bidi_lines(c.items, options, fonts, c.base);
    // Must come before the dereference below. A failure ends the whole test, so later cases do not
    // run.
    ASSERT_TRUE(lines.ok()) << c.name << ": " << error_text(lines.error());
    EXPECT_EQ(dump(*lines), c.lines) << c.name;
  }
}

TEST(BidiLineLayoutTest, RunAtTheOtherParityReversesItsClusters) {
  // A space-only multilingual run at the end of a right-to-left line takes level 1.
  FixedLineFonts fonts;
  ParagraphLineOptions options;
  options.width = 1000;
  // The spaces are shaped at level 0 with ascending clusters, so the layout has to change both the
  // level and the cluster order.
  std::vector<RichTextItem> items = {text("\u05d0"), rich_item::Shaped{shaped("  ", 0)}};
  auto lines = layout_bidi_lines(items, options, fonts, BaseDirection::RightToLeft);
  ASSERT_TRUE(lines.ok()) << error_text(lines.error());
  // Items are stored left to right, so the last item of a right-to-left paragraph is at the front.
  const auto& placed = lines->front().items.front();
  ASSERT_TRUE(std::holds_alternative<line_item::Shaped>(placed));
  const GlyphRun& run = std::get<line_item::Shaped>(placed).glyphs;
  EXPECT_EQ(run.bidi_level, 1);
  EXPECT_EQ(run.direction, TextDirection::RightToLeft);
  // Built as {0, 1, 0, 1} and {1, 2, 1, 2}: the glyph ranges keep their order while the character
  // ranges swap.
  EXPECT_EQ(run.clusters, (std::vector<GlyphCluster>{{0, 1, 1, 2}, {1, 2, 0, 1}}));
}

TEST(BidiLineLayoutTest, LevelLimits) {
  FixedLineFonts fonts;
  ParagraphLineOptions options;
  options.width = 1000;
  GlyphRun deep = shaped("ab", 1);
  // Set on the finished run, so the value reaches the layout without passing through
  // build_glyph_run. 127 is odd like the level the run was built at, so its descending clusters
  // still suit the parity and only the size of the number is at issue.
  deep.bidi_level = 127;
  std::vector<RichTextItem> items = {rich_item::Shaped{deep}};
  auto lines = layout_bidi_lines(items, options, fonts, BaseDirection::LeftToRight);
  ASSERT_FALSE(lines.ok());
  EXPECT_EQ(error_text(lines.error()), "layout error: rich text carried an invalid bidi level");
  items = {rich_item::Shaped{shaped("ab", 125)}};  // odd: clusters stay descending
  lines = layout_bidi_lines(items, options, fonts, BaseDirection::LeftToRight);
  ASSERT_TRUE(lines.ok());
}

}  // namespace bidi_line_layout_test
}  // namespace tavro::text
