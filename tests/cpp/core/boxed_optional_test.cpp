// Tests of src/core/boxed_optional.h.
#include "core/boxed_optional.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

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

}  // namespace boxed_optional_test
}  // namespace tavro
