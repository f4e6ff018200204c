// Tests of src/document/merge/detail/child_cuts.cpp.
#include "document/merge/detail/child_cuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tavro::document::detail {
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

TEST(ChildCutsTest, DepthChangeMatchesTheMarkByMarkCount) {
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

TEST(ChildCutsTest, CutsFollowChildrenWhateverTheThreads) {
  std::string body = "<b>";
  std::vector<size_t> ends;  // after each child
  for (int i = 0; i < 3000; ++i) {
    body += i % 3 == 0 ? "<p><r><t>text</t></r><r/></p>" : (i % 3 == 1 ? "<p/>" : "<tbl><tr><tc><p/></tc></tr></tbl>");
    ends.push_back(body.size());
  }
  body += "</b><after/>";
  const size_t begin = 3;
  for (size_t chunk : {size_t{0}, size_t{1}, size_t{100}, size_t{4096}}) {
    SCOPED_TRACE(chunk);
    const std::vector<size_t> cuts = find_child_cuts(body, begin, chunk, 1);
    ASSERT_FALSE(cuts.empty());
    for (size_t cut : cuts) ASSERT_TRUE(std::binary_search(ends.begin(), ends.end(), cut)) << cut;
    for (unsigned threads : {2u, 4u, 0u}) EXPECT_EQ(find_child_cuts(body, begin, chunk, threads), cuts) << threads;
  }
  // With a target at every byte, every child's end.
  EXPECT_EQ(find_child_cuts(body, begin, 1, 1), ends);
}

TEST(ChildCutsTest, Cases) {
  struct Case {
    const char* label;
    std::string input;
    size_t chunk_bytes;
    std::vector<size_t> cuts;
  };
  const Case cases[] = {
      {"too short to cut", "<b><p/></b>", 100, {}},
      {"every child", "<p/><p/><p/></b>", 1, {4, 8, 12}},
      {"a child longer than a chunk", "<p>.........</p><p/></b>", 2, {16, 20}},
      {"no cut past the container's end", "<p/></b><p/><p/><p/>", 1, {4}},
      {"a comment misleads the count", "<!-- <x> --><p/><p/><p/></b>", 1, {}},
      {"text holding \"/>\" misleads the count", "<p>/></p><p/><p/></b>", 1, {5}},
      {"empty input", "", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(find_child_cuts(c.input, 0, c.chunk_bytes, 1), c.cuts);
  }
}

}  // namespace
}  // namespace tavro::document::detail
