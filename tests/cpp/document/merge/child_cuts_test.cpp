// Tests of src/document/merge/detail/child_cuts.cpp.
#include "document/merge/detail/child_cuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavro::document::detail {
namespace {

TEST(ChildCutsTest, CutsFollowChildrenWhateverTheThreads) {
  std::string body = "<b>";
  std::vector<size_t> ends;  // after each child
  for (int i = 0; i < 3000; ++i) {
    body += i % 3 == 0 ? "<p><r><t>text</t></r><r/></p>" : (i % 3 == 1 ? "<p/>" : "<tbl><tr><tc><p/></tc></tr></tbl>");
    // Offsets are recorded as the body grows, so the list is sorted, as the binary search below
    // requires.
    ends.push_back(body.size());
  }
  // The element after the container must not produce a cut.
  body += "</b><after/>";
  // The first child starts right after the three bytes of the container's opening tag.
  const size_t begin = 3;
  for (size_t chunk : {size_t{0}, size_t{1}, size_t{100}, size_t{4096}}) {
    SCOPED_TRACE(chunk);
    const std::vector<size_t> cuts = find_child_cuts(body, begin, chunk, 1);
    ASSERT_FALSE(cuts.empty());
    for (size_t cut : cuts) ASSERT_TRUE(std::binary_search(ends.begin(), ends.end(), cut)) << cut;
    // The single-threaded cuts are the reference; the thread count may change speed but not the
    // result.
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
  // A target inside a child moves on to that child's end: with 2-byte chunks, the first p takes 3
  // + 9 + 4 = 16 bytes, so the cuts are 16 and 20. The misled cut at 5 lies inside a p, so callers
  // can't take a cut as a proven boundary.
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
