// Tests of src/core/compact_string.h.
#include "core/compact_string.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace tavro {
namespace compact_string_test {

TEST(CompactString, HoldsEveryLengthAcrossTheInlineLimit) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{14}, size_t{15}, size_t{16}, size_t{300}}) {
    std::string text(n, 'q');
    // The first byte becomes NUL, so a length found by scanning for a terminator would come out as
    // 0 instead of n, and the size and view checks would fail for every n above 0.
    if (n > 0) text[0] = '\0';  // bytes, not C strings
    const CompactString s(text);
    EXPECT_EQ(s.size(), n);
    EXPECT_EQ(s.view(), text);
    EXPECT_EQ(s.empty(), n == 0);
    CompactString copy = s;
    EXPECT_EQ(copy, s);
    CompactString moved = std::move(copy);
    EXPECT_EQ(moved, text);
    EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from string is empty
    // The string assigned to may hold up to 300 bytes here; nothing of that longer value may
    // remain once it holds the single byte.
    moved = "x";
    EXPECT_EQ(moved, "x");
  }
}

TEST(CompactString, ComparesAndReadsLikeAView) {
  const CompactString name = "w14:paraId";
  EXPECT_TRUE(name == "w14:paraId");
  EXPECT_TRUE(name == std::string("w14:paraId"));
  EXPECT_TRUE(std::string_view("w14:paraId") == name);
  EXPECT_FALSE(name == "w14:paraI");
  EXPECT_EQ(name.find(':'), 3u);
  EXPECT_TRUE(name.starts_with("w14"));
  EXPECT_EQ(name.substr(4), "paraId");
  EXPECT_LT(CompactString("a"), CompactString("b"));
  CompactString self(std::string(20, 'z'));
  // The view covers the last 18 of the 20 bytes held by self, so the assignment has to read them
  // before it overwrites or frees its own storage.
  self = self.substr(2);  // assigning a view of itself
  EXPECT_EQ(self, std::string(18, 'z'));
}

}  // namespace compact_string_test
}  // namespace tavro
