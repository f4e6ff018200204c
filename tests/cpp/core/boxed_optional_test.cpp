// Tests of src/core/boxed_optional.h.
#include "core/boxed_optional.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavro {
namespace boxed_optional_test {

struct Item {
  BoxedOptional<std::string> properties;
  int index = 0;
  friend bool operator==(const Item&, const Item&) = default;
};

TEST(BoxedOptional, BehavesAsAnOptionalValue) {
  BoxedOptional<std::string> a;
  EXPECT_FALSE(a.has_value());
  EXPECT_TRUE(a == std::nullopt);
  a = std::string("x");
  ASSERT_TRUE(a);
  BoxedOptional<std::string> b = a;
  *b += "y";
  EXPECT_EQ(*a, "x");
  EXPECT_EQ(b.value(), "xy");
  EXPECT_EQ(b->size(), 2u);
  b = a;
  EXPECT_EQ(*b, "x");
  const BoxedOptional<std::string>& same = b;
  b = same;  // self-assignment keeps the value
  EXPECT_EQ(*b, "x");
  b = std::nullopt;
  EXPECT_FALSE(b);
  EXPECT_EQ(b.value_or("none"), "none");
  EXPECT_THROW((void)b.value(), std::bad_optional_access);
  EXPECT_EQ(b.emplace(3, 'z'), "zzz");
  BoxedOptional<std::string> moved(std::move(b));
  EXPECT_EQ(*moved, "zzz");
  moved.reset();
  EXPECT_FALSE(moved);
}

// Equality as std::optional's: two empty ones are equal, an empty one equals no value.
TEST(BoxedOptional, ComparesLikeAnOptional) {
  const BoxedOptional<std::string> empty;
  const BoxedOptional<std::string> x(std::string("x"));
  EXPECT_TRUE(empty == BoxedOptional<std::string>());
  EXPECT_FALSE(empty == x);
  EXPECT_FALSE(x == empty);
  EXPECT_TRUE(x == BoxedOptional<std::string>(std::string("x")));
  EXPECT_TRUE(x == std::string("x"));
  EXPECT_FALSE(empty == std::string());
  EXPECT_EQ((Item{x, 1}), (Item{x, 1}));
  EXPECT_NE((Item{x, 1}), (Item{empty, 1}));
}

// Every non-const access gives the box its own value before it can change: a copy
// taken before never sees the change, and copies share until then.
TEST(BoxedOptional, CopiesShareUntilOneChanges) {
  using Box = BoxedOptional<std::string>;
  struct Case {
    const char* name;
    void (*change)(Box&);
    std::string expected;  // the changed box's value afterwards
  };
  const Case cases[] = {
      {"operator*", [](Box& b) { *b += "y"; }, "xy"},
      {"operator->", [](Box& b) { b->push_back('y'); }, "xy"},
      {"value()", [](Box& b) { b.value() += "y"; }, "xy"},
      {"rvalue operator*", [](Box& b) { std::string taken = *std::move(b); b = taken + "!"; }, "x!"},
      {"rvalue value()", [](Box& b) { std::string taken = std::move(b).value(); b = taken + "?"; }, "x?"},
      {"emplace", [](Box& b) { b.emplace("e"); }, "e"},
      {"assign a value", [](Box& b) { b = std::string("v"); }, "v"},
      {"assign from its own value", [](Box& b) { b = *std::as_const(b) + "z"; }, "xz"},
      {"swap", [](Box& b) { Box other(std::string("s")); b.swap(other); }, "s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Box original(std::string("x"));
    Box copy = original;
    EXPECT_TRUE(copy.shares_value_with(original));
    c.change(copy);
    EXPECT_EQ(*original, "x");
    EXPECT_EQ(*copy, c.expected);
    EXPECT_FALSE(copy.shares_value_with(original));
    // The other way round: the original changes, the copy keeps what it was given.
    Box second = original;
    c.change(original);
    EXPECT_EQ(*second, "x");
    EXPECT_EQ(*original, c.expected);
  }
}

TEST(BoxedOptional, ConstAccessAndCopiesKeepSharing) {
  BoxedOptional<std::string> a(std::string("x"));
  BoxedOptional<std::string> b = a;
  const BoxedOptional<std::string>& cb = b;
  EXPECT_EQ(*cb, "x");
  EXPECT_EQ(cb->size(), 1u);
  EXPECT_EQ(cb.value(), "x");
  EXPECT_EQ(cb.value_or("none"), "x");
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(b.shares_value_with(a));
  BoxedOptional<std::string> c;
  c = b;  // assignment shares too
  EXPECT_TRUE(c.shares_value_with(a));
  BoxedOptional<std::string> moved = std::move(c);
  EXPECT_TRUE(moved.shares_value_with(a));
  EXPECT_FALSE(c);  // NOLINT: a moved-from box is empty
  moved.reset();
  b = std::nullopt;
  EXPECT_EQ(*a, "x");  // the last owner still holds the value
  // An equal value held apart compares equal without being shared.
  const BoxedOptional<std::string> apart(std::string("x"));
  EXPECT_TRUE(apart == a);
  EXPECT_FALSE(apart.shares_value_with(a));
}

// A reference taken before a copy aliases the copy (the documented hazard); taking it
// again after the copy does not.
TEST(BoxedOptional, ReferenceTakenAfterCopyChangesOnlyItsBox) {
  BoxedOptional<std::string> a(std::string("x"));
  const BoxedOptional<std::string> saved = a;
  std::string& mine = *a;
  mine += "y";
  EXPECT_EQ(*saved, "x");
  EXPECT_EQ(*a, "xy");
}

// Copies on other threads: each thread copies, reads and changes its own copies while
// the others do the same; the shared value is never changed and freed once.
TEST(BoxedOptional, CopiesOnSeveralThreads) {
  const BoxedOptional<std::string> shared(std::string(64, 'x'));
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        BoxedOptional<std::string> mine = shared;
        if (*std::as_const(mine) != std::string(64, 'x')) ++wrong;
        if (i % 3 == t % 3) mine->push_back('y');
        BoxedOptional<std::string> again = mine;
        if (again != mine) ++wrong;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(*shared, std::string(64, 'x'));
}

}  // namespace boxed_optional_test
}  // namespace tavro
