// Tests of src/text/font/glyph_run_rules.cpp.
#include "text/font/glyph_run_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tavro::text {
namespace glyph_run_rules_test {

// Each cluster is written as first glyph, end glyph, first character, end character, with the ends
// exclusive. The glyphs and chars fields are the totals the clusters have to cover. A row is
// judged twice, once for each reading direction, so it carries two expected answers.
struct ClusterCase {
  const char* name;
  std::vector<GlyphCluster> clusters;
  std::uint32_t glyphs;
  std::uint32_t chars;
  bool ltr_valid;
  bool rtl_valid;
};

TEST(GlyphRunRulesTest, ClustersCoverText) {
  // Glyph ranges have to run upwards from 0 without a gap in both directions; only the character
  // ranges turn round. In "descending characters", glyph 0 stands for character 2 and glyphs 1 and
  // 2 for characters 0 and 1: right to left this covers 3 down to 0, while left to right it fails
  // at once, since the first cluster does not start at character 0. A single cluster over
  // everything reads the same both ways, and so does the empty run.
  const std::vector<ClusterCase> cases = {
      {"nothing at all", {}, 0, 0, true, true},
      {"no glyphs but text", {}, 0, 3, false, false},
      {"glyphs without clusters", {}, 2, 2, false, false},
      {"one cluster over everything", {{0, 3, 0, 2}}, 3, 2, true, true},
      {"descending characters", {{0, 1, 2, 3}, {1, 3, 0, 2}}, 3, 3, false, true},
      {"ascending characters", {{0, 1, 0, 1}, {1, 3, 1, 3}}, 3, 3, true, false},
      {"cluster without glyphs", {{0, 0, 0, 1}, {0, 2, 1, 2}}, 2, 2, false, false},
      {"cluster without characters", {{0, 1, 0, 0}, {1, 2, 0, 2}}, 2, 2, false, false},
      {"gap in glyphs", {{0, 1, 0, 1}, {2, 3, 1, 2}}, 3, 2, false, false},
      {"overlap in characters", {{0, 1, 0, 2}, {1, 2, 1, 2}}, 2, 2, false, false},
      {"gap in characters", {{0, 1, 0, 1}, {1, 2, 2, 3}}, 2, 3, false, false},
      {"glyphs left over", {{0, 1, 0, 2}}, 2, 2, false, false},
      {"past the characters", {{0, 1, 0, 3}}, 1, 2, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clusters_cover_text(c.clusters, c.glyphs, c.chars, false), c.ltr_valid) << c.name;
    EXPECT_EQ(clusters_cover_text(c.clusters, c.glyphs, c.chars, true), c.rtl_valid) << c.name;
  }
}

// Builds a run whose parts agree: three glyphs and a width of 6, the sum of the advances 1, 2 and
// 3. Each test then spoils one input. Callers pass a text of three characters, because the
// clusters they use end at character 3.
ShapedRun three_glyphs(const char* text) {
  ShapedRun run;
  run.text = text;
  run.glyph_ids = {1, 2, 3};
  run.advances = {1, 2, 3};
  run.width = 6;
  return run;
}

// Holds only what varies between calls. The ok field tells whether a run is built or an error
// comes back.
struct BuildCase {
  const char* name;
  std::uint8_t level;
  std::vector<double> x_advances;
  std::vector<GlyphCluster> clusters;
  bool ok;
};

// The direction argument stays LeftToRight for each row, yet level 125 accepts descending clusters
// and level 1 refuses ascending ones. So the parity of the level decides the expected cluster
// order, not the direction argument.
TEST(GlyphRunRulesTest, BuildGlyphRunChecksLevelsPositionsAndClusters) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<GlyphCluster> ltr = {{0, 1, 0, 1}, {1, 3, 1, 3}};
  const std::vector<GlyphCluster> rtl = {{0, 1, 2, 3}, {1, 3, 0, 2}};
  // Level 126 is the highest accepted. The row for 127 uses descending clusters, which suit an odd
  // level, so the level itself is what gets refused.
  const std::vector<BuildCase> cases = {
      {"level 0", 0, {1, 2, 3}, ltr, true},
      {"level 126, even", 126, {1, 2, 3}, ltr, true},
      {"level 125, odd, descending", 125, {1, 2, 3}, rtl, true},
      {"level 127", 127, {1, 2, 3}, rtl, false},
      {"level 255", 255, {1, 2, 3}, rtl, false},
      {"odd level, ascending clusters", 1, {1, 2, 3}, ltr, false},
      {"short position array", 0, {1, 2}, ltr, false},
      {"infinite advance", 0, {1, inf, 3}, ltr, false},
      {"NaN advance", 0, {nan, 2, 3}, ltr, false},
  };
  for (const auto& c : cases) {
    // The other three position arrays hold three zeros each, one per glyph, so a failure comes
    // from the level, the x advances or the clusters.
    auto run = build_glyph_run(three_glyphs("abc"), 7, std::string("en"), ScriptClass::Latn,
                               TextDirection::LeftToRight, c.level, c.x_advances,
                               {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, c.clusters, true);
    // This must stop the test on a mismatch, because the branches below read either the run or its
    // error.
    ASSERT_EQ(run.ok(), c.ok) << c.name;
    if (run.ok()) {
      EXPECT_EQ(run->glyph_run_index, 7u);
      EXPECT_EQ(run->bidi_level, c.level);
    } else {
      // Bad levels, short arrays, non-finite advances and wrong clusters all give this same
      // message, so callers can't tell them apart by it.
      EXPECT_EQ(error_text(run.error()),
                "layout error: invalid multilingual glyph positioning or cluster range")
          << c.name;
    }
  }
  // A run with no glyphs and no text is valid with no clusters.
  EXPECT_TRUE(build_glyph_run(ShapedRun{}, 0, std::nullopt, ScriptClass::Zyyy,
                              TextDirection::LeftToRight, 0, {}, {}, {}, {}, {}, false)
                  .ok());
  // An infinite width fails even when the advances are finite.
  ShapedRun wide = three_glyphs("abc");
  wide.width = inf;
  // The same advances and clusters pass at level 0 in the table, which leaves the width as the
  // only reason to fail.
  EXPECT_FALSE(build_glyph_run(wide, 0, std::nullopt, ScriptClass::Latn,
                               TextDirection::LeftToRight, 0, {1, 2, 3}, {0, 0, 0}, {0, 0, 0},
                               {0, 0, 0}, ltr, false)
                   .ok());
}

// The same kind of rules applied to a finished page item instead of the inputs of a run. Each
// variant is a copy of the valid item with one field changed, so the item itself has to pass
// first.
TEST(GlyphRunRulesTest, PageItemConsistency) {
  RichText item;
  item.text = "abc";
  item.glyph_ids = {1, 2, 3};
  item.x_advances = {1, 2, 3};
  item.y_advances = item.x_offsets = item.y_offsets = {0, 0, 0};
  item.clusters = {{0, 1, 0, 1}, {1, 3, 1, 3}};
  EXPECT_TRUE(glyph_run_is_consistent(item));
  RichText deep = item;
  deep.bidi_level = 127;
  EXPECT_FALSE(glyph_run_is_consistent(deep));
  RichText short_advances = item;
  // Leaves two x advances for three glyphs.
  short_advances.x_advances.pop_back();
  EXPECT_FALSE(glyph_run_is_consistent(short_advances));
  RichText overflowing = item;
  overflowing.x_advances = {std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::max(), 0};
  EXPECT_FALSE(glyph_run_is_consistent(overflowing));  // each is finite, the sum is not
}

}  // namespace glyph_run_rules_test
}  // namespace tavro::text
