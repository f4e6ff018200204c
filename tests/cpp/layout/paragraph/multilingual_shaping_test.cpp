// The multilingual path's spans and shaping: run text split by script class, the
// language each span is shaped in, and what replaces the items.
#include "layout/paragraph/multilingual_shaping.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "text/font/builtin_fonts.h"

namespace tavro::layout {
namespace multilingual_shaping_test {

TEST(MultilingualShaping, SpansByScriptClass) {
  struct Case {
    std::string text;
    std::vector<ScriptSpan> spans;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"a b.", {{0, 4, 0}}},
      // Three Latin letters, then Hebrew: two spans.
      {"abc\u05e9\u05dc\u05d5\u05dd", {{0, 3, 0}, {3, 11, 2}}},
      // Leading digits join the first span (class 0); Arabic opens class 2.
      {"12\u0645\u0631", {{0, 2, 0}, {2, 6, 2}}},
      {"\u0645\u0631 12", {{0, 7, 2}}},
      // CJK, then Latin; a space between them joins the CJK span.
      {"\u4e2d\u6587 abc", {{0, 7, 1}, {7, 10, 0}}},
      // Devanagari and Thai are class 0 with Latin.
      {"a\u0928\u0e2a", {{0, 7, 0}}},
      // Presentation forms are right to left.
      {"x\ufefb", {{0, 1, 0}, {1, 4, 2}}},
      // A byte that is not UTF-8 joins the span it stands in.
      {"a\xff\u05e9", {{0, 2, 0}, {2, 4, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_script_spans(c.text), c.spans) << c.text;
}

TEST(MultilingualShaping, SpanLanguages) {
  RunScriptFacts facts{"en-US", "zh-CN", "he-IL", 0};
  EXPECT_EQ(span_language(facts, 0), "en-US");
  EXPECT_EQ(span_language(facts, 1), "zh-CN");
  EXPECT_EQ(span_language(facts, 2), "he-IL");
  facts.language_east_asia.reset();
  facts.language_bidi.reset();
  EXPECT_EQ(span_language(facts, 1), "en-US");
  EXPECT_EQ(span_language(facts, 2), "en-US");
}

// Run text becomes glyph runs in its run's style, its character spacing added to every
// advance; items without facts (a number label, a page number, a tab) stay as they are.
TEST(MultilingualShaping, RunTextBecomesGlyphRuns) {
  text::FontContext fonts{text::load_builtin_fonts()};
  const text::FontId sans = *fonts.resolve_font_family("Liberation Sans", false, false, false);
  const auto run_of = [&](std::string t) {
    text::ShapedRun run;
    run.text = std::move(t);
    run.font_id = sans;
    run.font_size = 10;
    run.color = text::Color{0, 0, 1, 1};
    run.source = 7;
    run.source_start = 10;
    run.source_end = 10;
    for (const char c : run.text) run.source_end += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return run;
  };
  text::ShapedRun page = run_of("99");
  page.dynamic_number = text::DynamicNumber{text::CurrentPage{}};
  std::vector<text::RichTextItem> items = {text::rich_item::ListLabel{run_of("1.")}, text::rich_item::Tab{},
                                           text::rich_item::Text{run_of("ab \u05e9\u05dc")},
                                           text::rich_item::Text{page}};
  std::vector<std::optional<RunScriptFacts>> facts(items.size());
  facts[2] = RunScriptFacts{"en-US", std::nullopt, "he-IL", 1.5};
  facts[3] = facts[2];
  const std::vector<text::RichTextItem> before = items;
  ASSERT_TRUE(shape_multilingual_items(items, facts, text::BaseDirection::RightToLeft, fonts));
  ASSERT_GE(items.size(), 5u);
  EXPECT_EQ(items.front(), before[0]);
  EXPECT_EQ(items[1], before[1]);
  EXPECT_EQ(items.back(), before[3]);
  std::string joined;
  std::uint64_t index = 0;
  for (std::size_t i = 2; i + 1 < items.size(); ++i) {
    const auto* shaped = std::get_if<text::rich_item::Shaped>(&items[i]);
    ASSERT_NE(shaped, nullptr);
    const text::GlyphRun& g = shaped->glyphs;
    joined += g.run.text;
    EXPECT_EQ(g.glyph_run_index, index++);
    EXPECT_EQ(g.run.color, (text::Color{0, 0, 1, 1}));
    const bool hebrew = g.run.text.find('\xd7') != std::string::npos;
    EXPECT_EQ(g.language, hebrew ? "he-IL" : "en-US") << g.run.text;
    // The space between the Latin and the Hebrew takes the paragraph's direction.
    EXPECT_EQ(g.bidi_level % 2, hebrew || g.run.text == " " ? 1 : 0) << g.run.text;
    double sum = 0;
    for (const double a : g.x_advances) sum += a;
    EXPECT_NEAR(g.run.width, sum, 1e-9);
    ASSERT_TRUE(g.run.char_range);
    EXPECT_EQ(g.run.source_start, g.run.char_range->first);
    EXPECT_GE(g.run.source_start, 10u);
    EXPECT_LE(g.run.source_end, 15u);
  }
  EXPECT_EQ(joined, "ab \u05e9\u05dc");
  // The spacing: "a" alone is wider than shaped by the face by 1.5.
  const auto* a = std::get_if<text::rich_item::Shaped>(&items[2]);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->glyphs.run.text, "ab");
  std::vector<text::RichTextItem> plain = {text::rich_item::Text{run_of("ab")}};
  std::vector<std::optional<RunScriptFacts>> no_spacing = {RunScriptFacts{}};
  ASSERT_TRUE(shape_multilingual_items(plain, no_spacing, text::BaseDirection::LeftToRight, fonts));
  const auto& unspaced = std::get<text::rich_item::Shaped>(plain.at(0)).glyphs;
  EXPECT_NEAR(a->glyphs.run.width, unspaced.run.width + 2 * 1.5, 1e-9);
}

}  // namespace multilingual_shaping_test
}  // namespace tavro::layout
