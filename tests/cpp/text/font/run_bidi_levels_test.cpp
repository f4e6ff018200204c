// Tests of src/text/font/run_bidi_levels.cpp and src/text/detail/bidi_text.cpp.
#include "text/font/run_bidi_levels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/detail/bidi_text.h"

namespace tavro::text {
namespace run_bidi_levels_test {

using Levels = std::vector<std::uint8_t>;

// The levels hold one entry per byte of text, not per character, so a two-byte alef contributes
// two equal values.
struct Case {
  const char* name;
  std::string text;
  BaseDirection direction;
  std::uint8_t embedding;
  Levels levels;  // empty: the call must fail
};

// "\u05d0" is Hebrew alef, two bytes in UTF-8.
TEST(RunBidiLevelsTest, LevelsPerByteAndTheLimit) {
  // The embedding is the level around the run, and the run takes the next level above it of its
  // own parity, even for left to right and odd for right to left. Left to right inside 1 gives 2;
  // right to left inside 124 gives 125, with Latin one higher at 126. Left to right inside 125
  // gives 126, so Hebrew there would need 127 and the call fails.
  const std::vector<Case> cases = {
      {"latin ltr in rtl paragraph", "ab", BaseDirection::LeftToRight, 1, {2, 2}},
      {"latin and hebrew in rtl run", "a\u05d0", BaseDirection::RightToLeft, 0, {2, 1, 1}},
      {"auto counts as ltr", "a\u05d0", BaseDirection::Auto, 0, {0, 1, 1}},
      {"rtl at 124 reaches 126", "a\u05d0", BaseDirection::RightToLeft, 124, {126, 125, 125}},
      {"ltr at 125 latin only", "ab", BaseDirection::LeftToRight, 125, {126, 126}},
      {"ltr at 125 with hebrew", "a\u05d0", BaseDirection::LeftToRight, 125, {}},
      {"four-byte character", "\U0001F600", BaseDirection::LeftToRight, 0, {0, 0, 0, 0}},
      // Former fault: paragraph separators split the run into bidi paragraphs.
      {"paragraph separator inside", "\u05d0\u2029\u05d0", BaseDirection::RightToLeft, 0,
       {1, 1, 1, 1, 1, 1, 1}},
      {"line feed inside", "a\nb", BaseDirection::RightToLeft, 0, {2, 2, 2}},
      {"empty text", "", BaseDirection::RightToLeft, 0, {}},
  };
  for (const auto& c : cases) {
    auto levels = resolve_run_bidi_levels(c.text, c.direction, c.embedding);
    // The text must be checked too: for the empty text an empty list is the correct successful
    // result, not a sign of failure.
    if (c.levels.empty() && !c.text.empty()) {
      ASSERT_FALSE(levels.ok()) << c.name;
      EXPECT_EQ(error_text(levels.error()),
                "layout error: run direction exceeded the Unicode bidi level limit");
    } else {
      ASSERT_TRUE(levels.ok()) << c.name;
      EXPECT_EQ(*levels, c.levels) << c.name;
    }
  }
}

TEST(RunBidiLevelsTest, SeparatorsMakeOneParagraph) {
  // The literals are split after the hex escapes because "b" is itself a hex digit and would
  // otherwise be read as part of the escape.
  for (const char* text : {"a\nb", "a\rb", "a\x1c" "b", "a\x1d" "b", "a\x1e" "b", "a\u0085b",
                           "a\u2029b", "a\r\nb"}) {
    auto p = detail::BidiParagraph::analyse(text, std::nullopt);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->paragraph_count(), 1) << text;
  }
}

// 0xff cannot occur in UTF-8 and 0xc3 lacks its second byte. Only the count is checked, so the
// levels given to malformed bytes are left open.
TEST(RunBidiLevelsTest, InvalidUtf8GetsALevelPerByte) {
  auto levels = resolve_run_bidi_levels("a\xff\xc3", BaseDirection::RightToLeft, 0);
  ASSERT_TRUE(levels.ok());
  EXPECT_EQ(levels->size(), 3u);
}

}  // namespace run_bidi_levels_test
}  // namespace tavro::text
