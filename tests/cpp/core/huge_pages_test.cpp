// Tests of src/core/huge_pages.h: the hint never changes a byte or fails, whatever the
// range; whether the kernel takes it depends on the machine, so it is not asked.
#include "core/huge_pages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "core/shared_bytes.h"

namespace tavro {
namespace huge_pages_test {

constexpr size_t kMiB = size_t{1} << 20;

TEST(HugePages, AdviceLeavesEveryRangeAsItWas) {
  std::vector<char> buffer(9 * kMiB);
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<char>(i * 7);
  // Around the two-page floor, aligned to the buffer and not, up to the whole of it.
  const std::pair<size_t, size_t> ranges[] = {{0, 0},           {1, 100},         {0, 4 * kMiB - 1},
                                              {0, 4 * kMiB},    {12345, 6 * kMiB}, {kMiB - 1, 5 * kMiB + 3},
                                              {0, buffer.size()}};
  for (const auto& [offset, size] : ranges) advise_huge_pages(buffer.data() + offset, size);
  advise_huge_pages(nullptr, 8 * kMiB);
  for (size_t i = 0; i < buffer.size(); i += 4093) ASSERT_EQ(buffer[i], static_cast<char>(i * 7)) << i;
  buffer.back() = 'z';
  EXPECT_EQ(buffer.back(), 'z');
}

// A buffer grown by megabytes (which asks for the hint) keeps its bytes and takes the new
// ones; shrunk, it keeps its first.
TEST(HugePages, GrownBuffersKeepTheirBytes) {
  GrowableBytes bytes;
  ASSERT_TRUE(bytes.resize(100));
  for (size_t i = 0; i < 100; ++i) bytes.data()[i] = static_cast<char>('a' + i % 26);
  ASSERT_TRUE(bytes.resize(12 * kMiB));
  for (size_t i = 0; i < 100; ++i) ASSERT_EQ(bytes.data()[i], static_cast<char>('a' + i % 26));
  for (size_t i = 100; i < bytes.size(); i += 4096) bytes.data()[i] = 'q';
  EXPECT_EQ(bytes.data()[100 + 4096 * 100], 'q');
  ASSERT_TRUE(bytes.resize(50));
  EXPECT_EQ(bytes.view(), std::string_view("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwx"));
}

}  // namespace huge_pages_test
}  // namespace tavro
