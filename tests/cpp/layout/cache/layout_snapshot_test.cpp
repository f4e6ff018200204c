/*
 * Pins down when a retained layout snapshot still matches a new input, and how much text it may
 * hold. The first test builds one snapshot, then compares it with freshly built inputs that each
 * carry a single edit, asking separately about the inputs and the stories. The second feeds lists
 * of text pairs to the snapshot builder and checks that the kept ones are an unbroken prefix,
 * limited by count and by estimated bytes.
 */
#include "layout/cache/layout_snapshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace layout_snapshot_test {

using namespace tavro;
using namespace tavro::layout;

// The first paragraph carries section properties and the second has none, so a test can add a
// section break by overwriting the last paragraph with the first. The body's final section is set
// apart from both.
LayoutInput snapshot_base_input() {
  LayoutInput input;
  oxml::CT_P first;
  first.properties.emplace().sect_pr.emplace();
  input.body.body.items.emplace_back(first);
  input.body.body.items.emplace_back(oxml::CT_P{});
  input.body.body.section_properties.emplace();
  return input;
}

TEST(LayoutSnapshot, WhatCountsAsAChange) {
  struct Case {
    const char* name;
    std::function<void(LayoutInput&)> edit;
    // The two answers are independent: footnotes alter only the stories, while a header alters
    // only the inputs.
    bool inputs_match;
    bool stories_match;
  };
  const Case cases[] = {
      {"nothing", [](LayoutInput&) {}, true, true},
      {"a body paragraph without sections", [](LayoutInput& in) { in.body.body.items.emplace_back(oxml::CT_P{}); },
       true, true},
      {"a section break", [](LayoutInput& in) {
         in.body.body.items.back() = in.body.body.items.front();
       }, false, true},
      {"the final section", [](LayoutInput& in) { in.body.body.section_properties.reset(); }, false, true},
      {"hyphenation", [](LayoutInput& in) { in.auto_hyphenation = true; }, false, true},
      {"a header", [](LayoutInput& in) { in.headers["rId1"] = {}; }, false, true},
      {"the background", [](LayoutInput& in) { in.body.background = "<w:background/>"; }, false, true},
      {"a typeface", [](LayoutInput& in) { in.minor_latin_typeface = "Serif"; }, false, true},
      {"the footnotes", [](LayoutInput& in) { in.footnotes.emplace(); }, true, false},
  };
  const LayoutSnapshot snapshot = build_retained_snapshot(snapshot_base_input(), {}, false);
  EXPECT_TRUE(snapshot.input.body.body.items.empty());  // the blocks are never copied
  // Only the paragraph that has section properties is counted here; the final section is not.
  EXPECT_EQ(snapshot.sections.size(), 1u);
  for (const Case& c : cases) {
    // Each case edits a new copy, so edits never add up.
    LayoutInput input = snapshot_base_input();
    c.edit(input);
    EXPECT_EQ(snapshot_inputs_match(snapshot, input, false), c.inputs_match) << c.name;
    // A float that text wraps around, come or gone, is a change of its own.
    EXPECT_FALSE(snapshot_inputs_match(snapshot, input, true)) << c.name;
    EXPECT_EQ(snapshot_stories_match(snapshot, input), c.stories_match) << c.name;
  }
}

// The text pairs are kept from the first on while their count and estimated bytes last;
// the first pair over the bound ends the copy.
TEST(LayoutSnapshot, KeepsTheFirstTextPairsWithinTheirBound) {
  const auto pairs_of = [](std::size_t count, std::string first, std::string second) {
    return std::vector<TextPair>(count, TextPair{std::move(first), std::move(second)});
  };
  // U+0130 lower-cases to "i" and U+0307, a byte longer than itself.
  EXPECT_EQ(retained_pair_estimate({"\xC4\xB0", ""}), 5u);
  // Each string counts once as it is and once lower-cased: 3 + 3 for the first, 2 + 2 for the
  // second.
  EXPECT_EQ(retained_pair_estimate({"AbC", "xy"}), 10u);

  struct Case {
    const char* name;
    std::vector<TextPair> pairs;
    std::size_t kept;
  };
  std::vector<TextPair> large_first = pairs_of(1, std::string(40000, 'a'), "b");
  large_first.emplace_back("c", "d");
  std::vector<TextPair> exact = pairs_of(1, std::string(16384, 'K'), std::string(8192, 'v'));  // 49152
  exact.emplace_back(std::string(4096, 'k'), std::string(4096, 'v'));                          // 16384: 65536
  exact.emplace_back("x", "");                                                                 // 2 more: over
  std::vector<TextPair> one_over = exact;
  // The second pair now costs 16386, giving 49152 + 16386 = 65538. The last pair would still fit
  // in 2 bytes, but copying has already ended, so one pair is kept.
  one_over[1].second.push_back('v');
  const Case cases[] = {
      {"300 short pairs", pairs_of(300, "Name", "text"), 256},
      {"a first pair of 80002 bytes", large_first, 0},
      {"a total of exactly 65536", exact, 2},
      {"a total of 65538", one_over, 1},
      {"none", {}, 0},
  };
  for (const Case& c : cases) {
    const LayoutSnapshot snapshot = build_retained_snapshot(snapshot_base_input(), c.pairs, false);
    // Must stop the test on a mismatch, since the loop below indexes up to the expected count.
    ASSERT_EQ(snapshot.retained_pairs.size(), c.kept) << c.name;
    for (std::size_t i = 0; i < c.kept; ++i) EXPECT_EQ(snapshot.retained_pairs[i], c.pairs[i]) << c.name;
  }
  EXPECT_EQ(retained_pair_estimate(large_first[0]), 80002u);
}

}  // namespace layout_snapshot_test
