#include "text/font/shaping_cache.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <cmath>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "text/font/builtin_fonts.h"
#include "text/font/font_context.h"

namespace tavro::text {
namespace shaping_cache_test {

struct Fixture {
  FontContext context{load_builtin_fonts()};
  FontId carlito = *context.resolve_font_family("Carlito", false, false, false);
  FontId arabic = *context.resolve_font_family("Noto Sans Arabic", false, false, false);
  const ShapingCache& cache() const { return context.shaping_cache(); }
};

TEST(ShapeTextRun, EmptyTextAndUnknownIds) {
  Fixture f;
  const auto empty = shape_text_run(f.context, 99, "", 12);  // never loaded, but empty
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, ShapedGlyphs{});
  const auto missing = shape_text_run(f.context, 99, "a", 12);
  ASSERT_FALSE(missing);
  EXPECT_EQ(document::error_text(missing.error()), "font not found: FontId(99) not loaded");
  EXPECT_EQ(f.cache().entry_count(), 0u);  // failures change nothing
}

TEST(ShapeTextRun, AdvancesInPoints) {
  Fixture f;
  // At 2048 pt, one point per font unit of Carlito.
  const ShapedGlyphs g = *shape_text_run(f.context, f.carlito, "Hello", 2048);
  ASSERT_EQ(g.glyph_ids.size(), 5u);
  double sum = 0;
  for (const double a : g.advances) {
    EXPECT_EQ(a, std::floor(a));
    sum += a;
  }
  EXPECT_EQ(g.width, sum);
  const ShapedGlyphs half = *shape_text_run(f.context, f.carlito, "Hello", 1024);
  EXPECT_DOUBLE_EQ(half.width * 2, g.width);
}

// Text is kerned only on request: unkerned, a pair that Carlito kerns measures as its
// two letters apart; kerned, closer, while a pair the face does not kern is the same
// either way. Former bug: the engine's default kerning applied to every run.
TEST(ShapeTextRun, PairsAreKernedOnlyOnRequest) {
  Fixture f;
  for (const char* pair : {"AV", "To", "Yo", "LT"}) {
    const ShapedGlyphs both = *shape_text_run(f.context, f.carlito, pair, 2048);
    const ShapedGlyphs first = *shape_text_run(f.context, f.carlito, std::string_view(pair, 1), 2048);
    const ShapedGlyphs second = *shape_text_run(f.context, f.carlito, std::string_view(pair + 1, 1), 2048);
    EXPECT_EQ(both.width, first.width + second.width) << pair;
    const ShapedGlyphs kerned = *shape_text_run(f.context, f.carlito, pair, 2048, true);
    EXPECT_LT(kerned.width, both.width) << pair;
    EXPECT_EQ(kerned.glyph_ids, both.glyph_ids) << pair;
  }
  EXPECT_EQ(shape_text_run(f.context, f.carlito, "ll", 2048, true)->width,
            shape_text_run(f.context, f.carlito, "ll", 2048)->width);
}

TEST(ShapeTextRun, KeysOfTheCache) {
  Fixture f;
  const FontId carlito_again = *f.context.resolve_font_family("Calibri", false, false, false);
  ASSERT_NE(carlito_again, f.carlito);
  auto shape = [&](FontId id, double size) { ASSERT_TRUE(shape_text_run(f.context, id, "text", size)); };
  shape(f.carlito, 12);
  shape(f.carlito, 12);  // a hit
  EXPECT_EQ(f.cache().entry_count(), 1u);
  EXPECT_EQ(f.cache().hits(), 1u);
  shape(f.carlito, 12.5);   // another size
  shape(carlito_again, 12);  // another id of the same face
  EXPECT_EQ(f.cache().entry_count(), 3u);
  shape(f.carlito, NAN);  // never equal to itself: every call adds an entry
  shape(f.carlito, NAN);
  EXPECT_EQ(f.cache().entry_count(), 5u);
  EXPECT_EQ(f.cache().hits(), 1u);
  // Kerned is another key, and asked again a hit; the unkerned entry still answers.
  ASSERT_TRUE(shape_text_run(f.context, f.carlito, "text", 12, true));
  ASSERT_TRUE(shape_text_run(f.context, f.carlito, "text", 12, true));
  EXPECT_EQ(f.cache().entry_count(), 6u);
  EXPECT_EQ(f.cache().hits(), 2u);
  ASSERT_TRUE(shape_text_run(f.context, f.carlito, "text", 12, false));
  EXPECT_EQ(f.cache().hits(), 3u);
}

TEST(ShapeTextRun, The2049thEntryEvictsTheOldestEvenWhenItWasJustHit) {
  Fixture f;
  for (size_t i = 0; i < kShapingCacheMaxEntries; ++i) {
    ASSERT_TRUE(shape_text_run(f.context, f.carlito, "w" + std::to_string(i), 12));
  }
  ASSERT_TRUE(shape_text_run(f.context, f.carlito, "w0", 12));
  EXPECT_EQ(f.cache().hits(), 1u);
  ASSERT_TRUE(shape_text_run(f.context, f.carlito, "onemore", 12));
  EXPECT_EQ(f.cache().entry_count(), kShapingCacheMaxEntries);
  const uint64_t misses = f.cache().misses();
  ASSERT_TRUE(shape_text_run(f.context, f.carlito, "w1", 12));  // still there
  EXPECT_EQ(f.cache().misses(), misses);
  ASSERT_TRUE(shape_text_run(f.context, f.carlito, "w0", 12));  // evicted
  EXPECT_EQ(f.cache().misses(), misses + 1);
}

TEST(ShapeTextRun, ByteBoundEvictsAndAHugeTextIsNotKept) {
  Fixture f;
  // An entry estimates 11 bytes per character of ASCII text (1 text, 2 glyph, 8 advance).
  const std::string big(kShapingCacheMaxBytes / 8, 'x');  // its entry alone is over the bound
  ASSERT_TRUE(shape_text_run(f.context, f.carlito, big, 12));
  EXPECT_EQ(f.cache().entry_count(), 0u);
  const std::string third(kShapingCacheMaxBytes / 20, 'y');  // two entries do not fit
  ASSERT_TRUE(shape_text_run(f.context, f.carlito, third, 12));
  ASSERT_TRUE(shape_text_run(f.context, f.carlito, third + "z", 12));
  EXPECT_EQ(f.cache().entry_count(), 1u);
  EXPECT_LE(f.cache().total_bytes(), kShapingCacheMaxBytes);
}

// The direction comes from the text's script, as HarfBuzz shapes it when told so.
TEST(ShapeTextRun, DirectionFromTheScript) {
  Fixture f;
  auto direct = [&](std::string_view text, hb_direction_t dir, hb_script_t script) {
    hb_buffer_t* b = hb_buffer_create();
    hb_buffer_add_utf8(b, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(b, dir);
    hb_buffer_set_script(b, script);
    hb_shape(f.context.find_loaded(f.arabic)->shaper_data.get(), b, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(b, &n);
    std::vector<uint16_t> ids;
    for (unsigned i = 0; i < n; ++i) ids.push_back(static_cast<uint16_t>(info[i].codepoint));
    hb_buffer_destroy(b);
    return ids;
  };
  const std::string arabic = "12 \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";  // digits first, then letters
  const ShapedGlyphs g = *shape_text_run(f.context, f.arabic, arabic, 12);
  EXPECT_EQ(g.glyph_ids, direct(arabic, HB_DIRECTION_RTL, HB_SCRIPT_ARABIC));
  EXPECT_NE(g.glyph_ids, direct(arabic, HB_DIRECTION_LTR, HB_SCRIPT_ARABIC));
  const ShapedGlyphs digits = *shape_text_run(f.context, f.arabic, "12 34", 12);
  EXPECT_EQ(digits.glyph_ids, direct("12 34", HB_DIRECTION_LTR, HB_SCRIPT_COMMON));
}

// The measurement without the arrays answers only from the cache, with the numbers
// shaping gives: the line breaker's extra spacing depends on them being the same.
TEST(ShapeTextRun, CachedExtentOnlyOnAHit) {
  Fixture f;
  EXPECT_FALSE(cached_text_extent(f.context, f.carlito, "office\u00A0ffi", 11, false));
  EXPECT_EQ(f.cache().entry_count(), 0u);
  EXPECT_EQ(f.cache().hits() + f.cache().misses(), 0u);
  const std::tuple<FontId, const char*, double> cases[] = {{f.carlito, "office\u00A0ffi", 11.0},
                                                            {f.arabic, "\u0645\u0631\u062d\u0628\u0627", 9.5}};
  for (const auto& [id, text, size] : cases) {
    const ShapedGlyphs g = *shape_text_run(f.context, id, text, size);
    const std::optional<ShapedExtent> e = cached_text_extent(f.context, id, text, size, false);
    ASSERT_TRUE(e) << text;
    EXPECT_EQ(e->glyphs, g.glyph_ids.size()) << text;
    EXPECT_EQ(e->width, g.width) << text;
    EXPECT_FALSE(cached_text_extent(f.context, id, text, size + 1, false)) << text;  // the size is in the key
    EXPECT_FALSE(cached_text_extent(f.context, id, text, size, true)) << text;       // and kerning
  }
  EXPECT_EQ(f.cache().hits(), 2u);
  const std::optional<ShapedExtent> empty = cached_text_extent(f.context, 99, "", 12, false);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->glyphs, 0u);
}

// A cached text is cut into its segments only where each segment shaped alone is
// known to give its span of the whole: segments that end where the text's pieces do
// and take the whole text's script. Every refusal leaves the lists and counters as
// they were.
TEST(ShapeTextRun, CachedSegmentGlyphsOnlyWhereTheyAreTheSegments) {
  Fixture f;
  struct Case {
    const char* text;
    std::vector<size_t> ends;
    bool cut;
  };
  const Case cases[] = {
      {"office affine flow", {7, 14, 18}, true},
      {"the  doubled   spaces ", {5, 15, 22}, true},
      {"one two", {7}, true},
      {"well-known words", {5, 11, 16}, false},    // "well-" ends inside a piece
      {"figures 123 and", {8, 12, 15}, false},     // "123 " holds no letter: another script
      {"office affine flow", {7, 14}, false},      // not up to the text's end
      {"office affine flow", {7, 7, 18}, false},   // an empty segment
      {"caf\xC3\xA9 au lait", {6, 9, 13}, false},  // not put together from pieces
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(shape_text_run(f.context, f.carlito, c.text, 11));
    std::vector<uint16_t> glyph_ids = {7};
    std::vector<double> advances = {1.5};
    std::vector<size_t> glyph_ends;
    const uint64_t hits = f.cache().hits();
    const bool cut =
        cached_segment_glyphs(f.context, f.carlito, c.text, 11, false, c.ends, glyph_ids, advances, glyph_ends);
    EXPECT_EQ(cut, c.cut) << c.text;
    EXPECT_EQ(f.cache().hits(), hits + (cut ? 1 : 0)) << c.text;
    if (!cut) {
      EXPECT_EQ(glyph_ids.size(), 1u) << c.text;
      EXPECT_EQ(advances.size(), 1u) << c.text;
      EXPECT_TRUE(glyph_ends.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(glyph_ends.size(), c.ends.size()) << c.text;
    size_t start = 0;
    size_t glyph = 0;
    for (size_t k = 0; k < c.ends.size(); ++k) {
      const std::string_view segment = std::string_view(c.text).substr(start, c.ends[k] - start);
      const ShapedGlyphs alone = *shape_text_run(f.context, f.carlito, segment, 11);
      const auto from = static_cast<std::ptrdiff_t>(1 + glyph);
      const auto to = static_cast<std::ptrdiff_t>(1 + glyph_ends[k]);
      EXPECT_EQ(std::vector<uint16_t>(glyph_ids.begin() + from, glyph_ids.begin() + to), alone.glyph_ids) << segment;
      EXPECT_EQ(std::vector<double>(advances.begin() + from, advances.begin() + to), alone.advances) << segment;
      start = c.ends[k];
      glyph = glyph_ends[k];
    }
    EXPECT_EQ(glyph_ids.size(), 1 + glyph);
  }
  // A text the cache does not hold is not cut, and is not shaped either.
  std::vector<uint16_t> glyph_ids;
  std::vector<double> advances;
  std::vector<size_t> glyph_ends;
  const size_t entries = f.cache().entry_count();
  const std::vector<size_t> ends = {4, 9};
  EXPECT_FALSE(cached_segment_glyphs(f.context, f.carlito, "not yet", 11, false, ends, glyph_ids, advances,
                                     glyph_ends));
  EXPECT_EQ(f.cache().entry_count(), entries);
}

// Texts put together from several remembered words (runs, lines) are kept apart, so
// that however many of them come, the words stay.
TEST(ShapeTextRun, TextsOfSeveralWordsDoNotPushOutWords) {
  Fixture f;
  for (size_t i = 0; i < kShapingCacheMaxEntries; ++i) {
    ASSERT_TRUE(shape_text_run(f.context, f.carlito, "w" + std::to_string(i), 12));
  }
  const ShapedGlyphs first = *shape_text_run(f.context, f.carlito, "w5 w6 office", 12);
  EXPECT_EQ(f.cache().entry_count(), kShapingCacheMaxEntries + 1);
  const std::optional<ShapedExtent> e = cached_text_extent(f.context, f.carlito, "w5 w6 office", 12, false);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->width, first.width);
  for (size_t i = 0; i < kShapingCacheMaxTexts; ++i) {
    ASSERT_TRUE(shape_text_run(f.context, f.carlito, "x" + std::to_string(i) + " y", 12));
  }
  EXPECT_EQ(f.cache().entry_count(), kShapingCacheMaxEntries + kShapingCacheMaxTexts);
  EXPECT_FALSE(cached_text_extent(f.context, f.carlito, "w5 w6 office", 12, false));  // the oldest apart
  const uint64_t hits = f.cache().hits();
  ASSERT_TRUE(shape_text_run(f.context, f.carlito, "w0", 12));  // the oldest word is still there
  EXPECT_EQ(f.cache().hits(), hits + 1);
  const ShapedGlyphs again = *shape_text_run(f.context, f.carlito, "w5 w6 office", 12);
  EXPECT_EQ(again.glyph_ids, first.glyph_ids);
  EXPECT_EQ(again.advances, first.advances);
  // Words, with their trailing spaces, and texts shaped whole go with the words: each
  // pushes out the oldest word.
  const char* words[] = {"alone", "trailing  ", "caf\u00E9 au lait", "tab\there"};
  for (const char* text : words) {
    ASSERT_TRUE(shape_text_run(f.context, f.carlito, text, 12)) << text;
    EXPECT_TRUE(cached_text_extent(f.context, f.carlito, text, 12, false)) << text;
  }
  EXPECT_EQ(f.cache().entry_count(), kShapingCacheMaxEntries + kShapingCacheMaxTexts);
  EXPECT_FALSE(cached_text_extent(f.context, f.carlito, "w1", 12, false));
  f.context.shaping_cache().clear();
  EXPECT_EQ(f.cache().entry_count(), 0u);
  EXPECT_EQ(f.cache().total_bytes(), 0u);
}

TEST(ShapingCache, RetainFontsAndClear) {
  Fixture f;
  ASSERT_TRUE(shape_text_run(f.context, f.carlito, "a", 12));
  ASSERT_TRUE(shape_text_run(f.context, f.arabic, "a", 12));
  f.context.shaping_cache().retain_fonts([&](FontId id) { return id == f.arabic; });
  EXPECT_EQ(f.cache().entry_count(), 1u);
  f.context.shaping_cache().clear();
  EXPECT_EQ(f.cache().entry_count(), 0u);
  EXPECT_EQ(f.cache().total_bytes(), 0u);
}

}  // namespace shaping_cache_test
}  // namespace tavro::text
