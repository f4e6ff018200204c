// Tests of src/core/shared_bytes.h.
#include "core/shared_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tavro {
namespace shared_bytes_test {

TEST(SharedBytes, TakesAStringOverAndSharesItBetweenCopies) {
  std::string xml(1000, 'x');
  const char* storage = xml.data();
  SharedBytes a = std::move(xml);
  EXPECT_EQ(a.data(), storage);  // moved in, not copied
  EXPECT_EQ(a.size(), 1000u);
  SharedBytes b = a;
  EXPECT_TRUE(b.shares_bytes_with(a));
  EXPECT_EQ(b.data(), storage);
  SharedBytes c;
  c = b;
  EXPECT_EQ(std::string_view(c).data(), storage);
  SharedBytes d = std::move(c);
  EXPECT_TRUE(c.empty());  // NOLINT: a moved-from value is empty
  EXPECT_TRUE(d.shares_bytes_with(a));
}

TEST(SharedBytes, ComparesItsBytesWithStringsAndOtherValues) {
  const SharedBytes a = std::string("<w:p/>");
  EXPECT_EQ(a, "<w:p/>");
  EXPECT_EQ(a, std::string("<w:p/>"));
  EXPECT_EQ(a, std::string_view("<w:p/>"));
  EXPECT_EQ(std::string("<w:p/>"), a);
  EXPECT_EQ(SharedBytes("<w:p/>"), a);  // equal bytes in other storage
  EXPECT_NE(a, "<w:p />");
  EXPECT_NE(a, SharedBytes());
  // Empty bytes hold no storage, however they were made, and all compare equal.
  EXPECT_EQ(SharedBytes(std::string()), SharedBytes());
  EXPECT_TRUE(SharedBytes("").shares_bytes_with(SharedBytes()));
  EXPECT_EQ(SharedBytes(), "");
  std::ostringstream out;
  out << a;
  EXPECT_EQ(out.str(), "<w:p/>");
}

TEST(SharedBytes, AChangeNeverShowsThroughAnotherCopy) {
  SharedBytes a = std::string("abc");
  SharedBytes b = a;
  b.mutable_bytes() += "d";
  EXPECT_EQ(a, "abc");
  EXPECT_EQ(b, "abcd");
  EXPECT_FALSE(b.shares_bytes_with(a));
  // Bytes nobody else holds are changed in place.
  const char* own = b.data();
  b.mutable_bytes()[0] = 'A';
  EXPECT_EQ(b.data(), own);
  EXPECT_EQ(b, "Abcd");
  SharedBytes empty;
  empty.mutable_bytes() = "new";
  EXPECT_EQ(empty, "new");
}

TEST(SharedBytes, ReleasesItsBytesMovingThemWhenNotShared) {
  SharedBytes a = std::string(100, 'a');
  const char* storage = a.data();
  SharedBytes b = a;
  std::string copied = b.release_bytes();  // shared: copied, `a` keeps its bytes
  EXPECT_TRUE(b.empty());
  EXPECT_NE(copied.data(), storage);
  EXPECT_EQ(copied, a);
  std::string moved = a.release_bytes();
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(moved.data(), storage);
  EXPECT_EQ(SharedBytes().release_bytes(), "");
}

// A producer's buffer, grown in steps and trimmed, becomes shared bytes without a copy;
// a change to those bytes moves them into a string of their own first.
TEST(SharedBytes, TakesAGrowableBufferOver) {
  GrowableBytes buffer;
  ASSERT_TRUE(buffer.resize(3));
  std::memcpy(buffer.data(), "abc", 3);
  ASSERT_TRUE(buffer.resize(size_t{1} << 20));  // the bytes below the old size stay
  EXPECT_EQ(buffer.view().substr(0, 3), "abc");
  ASSERT_TRUE(buffer.resize(3));
  EXPECT_EQ(buffer.view(), "abc");
  const char* storage = buffer.data();
  SharedBytes a(std::move(buffer));
  EXPECT_EQ(buffer.size(), 0u);  // NOLINT: taken over
  EXPECT_EQ(a.data(), storage);
  EXPECT_EQ(a, "abc");
  SharedBytes b = a;
  b.mutable_bytes() += "d";
  EXPECT_EQ(a, "abc");
  EXPECT_EQ(b, "abcd");
  a.mutable_bytes()[0] = 'A';  // the sole owner: moved into a string, then changed
  EXPECT_EQ(a, "Abc");
  GrowableBytes other;
  ASSERT_TRUE(other.resize(2));
  std::memcpy(other.data(), "xy", 2);
  EXPECT_EQ(SharedBytes(std::move(other)).release_bytes(), "xy");
  GrowableBytes empty;
  EXPECT_TRUE(SharedBytes(std::move(empty)).shares_bytes_with(SharedBytes()));
  ASSERT_TRUE(empty.resize(0));
  EXPECT_EQ(empty.data(), nullptr);
}

TEST(SharedBytes, CopiesInAMapShareEveryValue) {
  std::map<std::string, SharedBytes, std::less<>> parts;
  parts["/a.xml"] = std::string(5000, 'a');
  parts["/b.xml"] = "b";
  const auto copy = parts;
  for (const auto& [name, bytes] : copy) EXPECT_TRUE(bytes.shares_bytes_with(parts.at(name))) << name;
  EXPECT_EQ(copy, parts);
}

TEST(SharedBytes, ThreadsEachHoldAndChangeTheirOwnCopies) {
  const SharedBytes original = std::string(64, 'x');
  std::vector<std::thread> threads;
  std::vector<SharedBytes> results(4);
  for (size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        SharedBytes mine = original;
        if (i % 2 == 0) mine.mutable_bytes()[0] = static_cast<char>('a' + t);
        results[t] = std::move(mine);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(original, std::string(64, 'x'));
  for (const SharedBytes& r : results) EXPECT_TRUE(r.shares_bytes_with(original));
}

}  // namespace shared_bytes_test
}  // namespace tavro
