// Tests of src/text/font/script_itemizer.cpp.
#include "text/font/script_itemizer.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/str_cat.h"
#include "core/utf8.h"
#include "text/font/builtin_fonts.h"
#include "text/font/glyph_run_rules.h"

namespace tavro::text {
namespace script_itemizer_test {

// "[start,end)Class level" per item.
std::string dump(std::string_view text, const std::vector<std::uint8_t>& levels) {
  std::string out;
  for (const TextItem& item : itemize_text(text, levels)) {
    if (!out.empty()) out += " ";
    out += str_cat({"[", std::to_string(item.start), ",", std::to_string(item.end), ")",
                    script_tag(item.script), std::to_string(item.level)});
  }
  return out;
}

struct Case {
  const char* name;
  std::string text;
  std::vector<std::uint8_t> levels;  // empty: level 0 throughout
  const char* items;
};

TEST(ScriptItemizerTest, ItemsByClassLevelAndBreak) {
  const std::vector<Case> cases = {
      {"Hello world", "Hello world", {}, "[0,5)Latn0 [5,6)Latn0 [6,11)Latn0"},
      {"brackets glue to the word inside", "abc(def)", {}, "[0,3)Latn0 [3,8)Latn0"},
      {"digits and space are common", "12 abc", {}, "[0,2)Zyyy0 [2,3)Zyyy0 [3,6)Latn0"},
      {"a bracket after Hebrew is Latin", "\u05d0\u05d1[", {1, 1, 1, 1, 1},
       "[0,4)Hebr1 [4,5)Latn1"},
      {"a level change inside a word", "abcd", {0, 0, 2, 2}, "[0,2)Latn0 [2,4)Latn2"},
      {"a combining sequence stays whole", "e\u0301x", {}, "[0,4)Latn0"},
      {"a leading combining mark starts as common", "\u0301a", {}, "[0,2)Zyyy0 [2,3)Latn0"},
      // Thai has no spaces; ICU's dictionary finds the words.
      {"Thai words", "\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22", {},
       "[0,12)Thai0 [12,21)Thai0"},
      // Every ideograph is a line-break opportunity, whatever the words.
      {"Chinese", "\u4e2d\u6587\u5b57", {}, "[0,3)Hani0 [3,6)Hani0 [6,9)Hani0"},
      {"Arabic and Latin", "\u0633\u0644 ab", {1, 1, 1, 1, 1, 0, 0},
       "[0,4)Arab1 [4,5)Arab1 [5,7)Latn0"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> levels = c.levels;
    levels.resize(c.text.size(), levels.empty() ? 0 : levels.back());
    EXPECT_EQ(dump(c.text, levels), c.items) << c.name;
  }
}

TEST(ScriptItemizerTest, BreakPositionsDropBracketEdges) {
  const std::string_view text = "ab (cd) \u300cx\u300d";
  const auto breaks = break_positions(text);
  EXPECT_TRUE(breaks.count(3));   // before "(": a space precedes it
  EXPECT_FALSE(breaks.count(4));  // just after "("
  EXPECT_FALSE(breaks.count(6));  // just before ")"
  EXPECT_FALSE(breaks.count(11));  // just after the corner bracket U+300C
  EXPECT_FALSE(breaks.count(12));  // just before U+300D
  EXPECT_TRUE(breaks.count(text.size()));
}

// The built-in faces by their position in the database.
constexpr FaceId kCarlito = 0;
constexpr FaceId kLiberationSans = 8;
constexpr FaceId kNotoSansArabic = 20;
constexpr FaceId kNotoSansDevanagari = 21;

ShapedRun run_of(std::string_view text, FontId font = 0) {
  ShapedRun run;
  run.font_id = font;
  run.text = std::string(text);
  run.font_size = 10;
  run.char_range = std::make_pair(20u, 20u + count_chars(text));
  return run;
}

// Faces the tests shape with: the 24 built-in faces, so nothing depends on the fonts
// of the machine.
FontContext builtin_context() { return FontContext(load_builtin_fonts()); }

TEST(ScriptItemizerTest, ShapesEachItem) {
  FontContext fonts = builtin_context();
  const FontId sans = *fonts.resolve_font_family("Liberation Sans", false, false, false);
  ASSERT_EQ(fonts.find_loaded(sans)->face_id, kLiberationSans);
  const FontMetrics metrics = *fonts.font_metrics_at_size(sans, 10);
  const std::vector<std::uint8_t> levels(11, 0);
  auto runs = shape_multilingual_text(fonts, run_of("Hello world", sans), std::string("en"), levels, 4);
  ASSERT_TRUE(runs.ok()) << error_text(runs.error());
  ASSERT_EQ(runs->size(), 3u);
  const char* texts[] = {"Hello", " ", "world"};
  for (std::size_t i = 0; i < 3; ++i) {
    const GlyphRun& r = (*runs)[i];
    EXPECT_EQ(r.run.text, texts[i]);
    EXPECT_TRUE(r.break_after);
    EXPECT_EQ(r.glyph_run_index, 4 + i);
    EXPECT_EQ(r.language, std::optional<std::string>("en"));
    EXPECT_EQ(r.script, ScriptClass::Latn);
    EXPECT_GT(r.run.width, 0);
    EXPECT_EQ(r.run.font_id, sans);
    EXPECT_EQ(r.run.ascent, metrics.ascent);
    EXPECT_EQ(r.run.descent, metrics.descent);
    EXPECT_EQ(r.run.line_gap, metrics.line_gap);
  }
  EXPECT_EQ((*runs)[2].run.char_range, std::make_pair(26u, 31u));

  // Right to left: clusters in visual order, character ranges descending.
  const std::string hebrew = "\u05d0\u05d1\u05d2";
  runs = shape_multilingual_text(fonts, run_of(hebrew, sans), std::nullopt,
                                 std::vector<std::uint8_t>(hebrew.size(), 1), 0);
  ASSERT_TRUE(runs.ok()) << error_text(runs.error());
  ASSERT_EQ(runs->size(), 1u);
  EXPECT_EQ(runs->front().direction, TextDirection::RightToLeft);
  EXPECT_EQ(runs->front().clusters.front().char_end, 3u);
  EXPECT_EQ(runs->front().clusters.back().char_start, 0u);
  EXPECT_FALSE(runs->front().language.has_value());

  // An empty tag is carried as given.
  runs = shape_multilingual_text(fonts, run_of("ab", sans), std::string(), std::vector<std::uint8_t>(2, 0), 0);
  ASSERT_TRUE(runs.ok());
  EXPECT_EQ(runs->front().language, std::optional<std::string>(""));
}

TEST(ScriptItemizerTest, FallbackFacesAndMissingFaces) {
  FontContext fonts = builtin_context();
  const FontId carlito = *fonts.resolve_font_family("Calibri", false, false, false);
  ASSERT_EQ(fonts.find_loaded(carlito)->face_id, kCarlito);
  // Carlito has neither Devanagari nor Arabic: those clusters alone take the built-in
  // face of their script, loaded on demand; the Latin word keeps Carlito.
  const std::string text = "ab \u0915 \u0645\u0631\u062d\u0628\u0627";
  fonts.begin_font_usage_log();
  auto runs = shape_multilingual_text(fonts, run_of(text, carlito), std::nullopt,
                                      std::vector<std::uint8_t>(text.size(), 0), 0);
  ASSERT_TRUE(runs.ok()) << error_text(runs.error());
  std::vector<std::pair<std::string, FaceId>> faces;
  for (const GlyphRun& g : *runs) faces.emplace_back(g.run.text, fonts.find_loaded(g.run.font_id)->face_id);
  const std::vector<std::pair<std::string, FaceId>> expected = {
      {"ab", kCarlito}, {" ", kCarlito}, {"\u0915", kNotoSansDevanagari}, {" ", kCarlito},
      {"\u0645\u0631\u062d\u0628\u0627", kNotoSansArabic}};
  EXPECT_EQ(faces, expected);
  EXPECT_EQ(fonts.loaded_fonts().size(), 3u);
  // The fallback records the faces it chose.
  const auto log = fonts.take_font_usage_log();
  ASSERT_TRUE(log.has_value());
  for (const GlyphRun& g : *runs) {
    if (g.run.font_id == carlito) continue;
    EXPECT_NE(std::find(log->begin(), log->end(), g.run.font_id), log->end()) << g.run.text;
  }

  // A run whose face is not loaded fails the whole call, naming the id.
  runs = shape_multilingual_text(fonts, run_of("ab", 7), std::nullopt, std::vector<std::uint8_t>(2, 0), 0);
  ASSERT_FALSE(runs.ok());
  EXPECT_EQ(error_text(runs.error()), "font not found: FontId(7) not loaded");
}

}  // namespace script_itemizer_test
}  // namespace tavro::text
