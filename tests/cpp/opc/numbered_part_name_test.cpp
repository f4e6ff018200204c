/*
 * Checks how part names are numbered: each case copies a start state, allocates one name, and
 * compares both that name and the number the next search starts from.
 */
#include "opc/numbered_part_name.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavro::opc {
namespace numbered_part_name_test {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

TEST(NumberedPartName, Allocates) {
  const struct {
    NumberedPartNameAllocator before;
    const char* extension;
    const char* name;
    // With 1 and 2 used, a start at 1 gives 3 and leaves 4. A search that passes the largest
    // number goes on at 1, not at 0.
    uint64_t next_after;
  } cases[] = {
      {{"/word/media", "image", {1, 2}, 1}, "png", "/word/media/image3.png", 4},
      {{"/", "item", {}, 1}, "xml", "/item1.xml", 2},
      {{"/word/media", "image", {kMax - 1, kMax}, kMax - 1}, "png", "/word/media/image1.png", 2},
      {{"/d", "p", {}, kMax}, "bin", "/d/p18446744073709551615.bin", 1},
      {{"/d", "p", {5}, 4}, "x", "/d/p4.x", 5},
  };
  for (const auto& c : cases) {
    NumberedPartNameAllocator a = c.before;
    EXPECT_EQ(allocate_numbered_part_name(a, c.extension), c.name);
    EXPECT_EQ(a.next_number, c.next_after) << c.name;
  }
  NumberedPartNameAllocator a{"/d", "p", {}, 1};
  EXPECT_EQ(allocate_numbered_part_name(a, "x"), "/d/p1.x");
  EXPECT_EQ(allocate_numbered_part_name(a, "x"), "/d/p2.x");
  EXPECT_EQ(a.used_numbers.size(), 2u);
}

}  // namespace numbered_part_name_test
}  // namespace tavro::opc
