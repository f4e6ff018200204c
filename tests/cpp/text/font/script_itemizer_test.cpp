// Tests of src/text/font/script_itemizer.cpp.
#include "text/font/script_itemizer.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/str_cat.h"
#include "core/utf8.h"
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

// An ItemizerFonts over faces read from the system's font folder; tests that need one
// skip when it is absent.
class FileFonts : public ItemizerFonts {
 public:
  bool add(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    faces_.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
  }
  std::optional<ItemizerFace> loaded_face(FontId id) override {
    if (id >= faces_.size()) return std::nullopt;
    hb_blob_t* blob = hb_blob_create(faces_[id].data(), static_cast<unsigned>(faces_[id].size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    ItemizerFace out{{reinterpret_cast<const unsigned char*>(faces_[id].data()), faces_[id].size()},
                     0, static_cast<std::uint16_t>(hb_face_get_upem(face)), 1900, -500, 0};
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return out;
  }
  std::vector<char32_t> unmapped_characters(FontId id, std::string_view text) override {
    std::vector<char32_t> out;
    hb_blob_t* blob = hb_blob_create(faces_[id].data(), static_cast<unsigned>(faces_[id].size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    std::size_t pos = 0;
    while (pos < text.size()) {
      auto c = decode_utf8(text, pos);
      if (!c) break;
      hb_codepoint_t glyph = 0;
      if (!hb_font_get_nominal_glyph(font, *c, &glyph)) out.push_back(*c);
    }
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return out;
  }
  std::optional<FontId> find_script_fallback(std::span<const char32_t>, bool, bool) override {
    ++fallback_queries;
    return fallback;
  }
  std::optional<FontId> fallback;
  int fallback_queries = 0;

 private:
  std::vector<std::string> faces_;
};

ShapedRun run_of(std::string_view text) {
  ShapedRun run;
  run.text = std::string(text);
  run.font_size = 10;
  run.char_range = std::make_pair(20u, 20u + count_chars(text));
  return run;
}

TEST(ScriptItemizerTest, ShapesEachItem) {
  FileFonts fonts;
  if (!fonts.add("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) GTEST_SKIP() << "no DejaVu Sans";
  const std::vector<std::uint8_t> levels(11, 0);
  auto runs = shape_multilingual_text(fonts, run_of("Hello world"), std::string("en"), levels, 4);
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
  }
  EXPECT_EQ((*runs)[2].run.char_range, std::make_pair(26u, 31u));

  // Right to left: clusters in visual order, character ranges descending.
  const std::string hebrew = "\u05d0\u05d1\u05d2";
  runs = shape_multilingual_text(fonts, run_of(hebrew), std::nullopt,
                                 std::vector<std::uint8_t>(hebrew.size(), 1), 0);
  ASSERT_TRUE(runs.ok()) << error_text(runs.error());
  ASSERT_EQ(runs->size(), 1u);
  EXPECT_EQ(runs->front().direction, TextDirection::RightToLeft);
  EXPECT_EQ(runs->front().clusters.front().char_end, 3u);
  EXPECT_EQ(runs->front().clusters.back().char_start, 0u);
  EXPECT_FALSE(runs->front().language.has_value());

  // An empty tag is carried as given.
  runs = shape_multilingual_text(fonts, run_of("ab"), std::string(), std::vector<std::uint8_t>(2, 0), 0);
  ASSERT_TRUE(runs.ok());
  EXPECT_EQ(runs->front().language, std::optional<std::string>(""));
}

TEST(ScriptItemizerTest, FallbackFacesAndMissingFaces) {
  FileFonts fonts;
  if (!fonts.add("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf") ||
      !fonts.add("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
    GTEST_SKIP() << "no Liberation Sans or DejaVu Sans";
  }
  // Liberation Sans has no Devanagari; the fallback face takes that cluster only.
  fonts.fallback = 1;
  const std::string text = "ab\u0915";
  auto runs = shape_multilingual_text(fonts, run_of(text), std::nullopt,
                                      std::vector<std::uint8_t>(text.size(), 0), 0);
  ASSERT_TRUE(runs.ok()) << error_text(runs.error());
  ASSERT_EQ(runs->size(), 2u);
  EXPECT_EQ((*runs)[0].run.font_id, 0u);
  EXPECT_EQ((*runs)[1].run.font_id, 1u);
  EXPECT_EQ(fonts.fallback_queries, 1);

  fonts.fallback = 7;  // a face that is not loaded
  runs = shape_multilingual_text(fonts, run_of(text), std::nullopt,
                                 std::vector<std::uint8_t>(text.size(), 0), 0);
  ASSERT_FALSE(runs.ok());
  EXPECT_EQ(error_text(runs.error()), "font not found: FontId(7) not loaded");
}

}  // namespace script_itemizer_test
}  // namespace tavro::text
