// Tests of src/xml/markup_count.cpp.
#include "xml/markup_count.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace tavro::xml {
namespace {

// The count mark by mark, as the header states it.
long plain_depth_change(std::string_view s, size_t from, size_t to) {
  long change = 0;
  for (size_t i = from; i < to; ++i) {
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    if (s[i] == '<') change += next == '/' ? -1 : (next == '!' || next == '?') ? 0 : 1;
    if (s[i] == '/' && next == '>') --change;
  }
  return change;
}

TEST(MarkupCount, DepthChangeMatchesTheMarkByMarkCount) {
  // Markup-dense random text, so that marks fall on every lane and across every block
  // edge, counted over ranges that start and end anywhere.
  std::mt19937 rng(7);
  const char alphabet[] = "</>!?ab";
  std::string s(700, ' ');
  for (char& c : s) c = alphabet[rng() % 7];
  for (size_t from = 0; from < 40; ++from)
    for (size_t to = from; to <= s.size(); to += 13)
      ASSERT_EQ(markup_depth_change(s, from, to), plain_depth_change(s, from, to)) << from << " " << to;
  EXPECT_EQ(markup_depth_change(s, 0, s.size()), plain_depth_change(s, 0, s.size()));
  // Long enough for the lane counts to be summed on the way (every 255 blocks).
  std::string long_text(20011, ' ');
  for (char& c : long_text) c = alphabet[rng() % 4];  // "</>!" only
  for (size_t from : {size_t{0}, size_t{5}, size_t{4080}})
    EXPECT_EQ(markup_depth_change(long_text, from, long_text.size()), plain_depth_change(long_text, from, long_text.size()));
  // A mark in every lane of every block: the most a lane ever counts.
  const std::string opens(9001, '<');
  EXPECT_EQ(markup_depth_change(opens, 0, opens.size()), 9001);
}

TEST(MarkupCount, MarksAreTheFirstTwoBytesOfATag) {
  EXPECT_EQ(markup_mark_at('<', 'p'), MarkupMark::Open);
  EXPECT_EQ(markup_mark_at('<', '/'), MarkupMark::Close);
  EXPECT_EQ(markup_mark_at('<', '!'), MarkupMark::None);
  EXPECT_EQ(markup_mark_at('<', '?'), MarkupMark::None);
  EXPECT_EQ(markup_mark_at('/', '>'), MarkupMark::Empty);
  EXPECT_EQ(markup_mark_at('/', 'a'), MarkupMark::None);
  EXPECT_EQ(markup_mark_at('<', '\0'), MarkupMark::Open);
}

}  // namespace
}  // namespace tavro::xml
