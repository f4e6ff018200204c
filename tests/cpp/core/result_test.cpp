/*
 * Checks how a result carries a value or an error, and how a failed step ends its caller early.
 * half fails on odd input with Inner; quarter and check_even return that failure as Outer, whose
 * constructor adds 100, so a code shows that the error was converted once.
 */
#include "core/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavro {
namespace result_test {

struct Inner { int code; };
struct Outer {
  int code;
  Outer(Inner i) : code(i.code + 100) {}  // NOLINT: implicit wrap is the point
};

Result<int, Inner> half(int x) {
  if (x % 2) return Err(Inner{x});
  return x / 2;
}

Result<int, Outer> quarter(int x) {
  TAVRO_ASSIGN_OR_RETURN(int h, half(x));
  TAVRO_ASSIGN_OR_RETURN(int q, half(h));
  return q;
}

Result<void, Outer> check_even(int x) {
  TAVRO_TRY(half(x));
  return Ok{};
}

// 12 halves to 6 and then to 3. For 6 the second half gets 3 and fails with code 3, which leaves
// quarter as 103.
TEST(Result, ValueErrorAndWrapping) {
  EXPECT_EQ(*quarter(12), 3);
  auto r = quarter(6);  // 6 -> 3 -> odd
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, 103);
  EXPECT_TRUE(check_even(4).ok());
  EXPECT_EQ(check_even(5).error().code, 105);
}

TEST(Result, MoveOnlyValues) {
  Result<std::unique_ptr<int>, std::string> r = std::make_unique<int>(7);
  std::unique_ptr<int> p = std::move(r).value();
  EXPECT_EQ(*p, 7);
  Result<std::unique_ptr<int>, std::string> e = Err(std::string("bad"));
  EXPECT_EQ(e.error(), "bad");
}

TEST(Result, SameTypeForValueAndError) {
  // A text result whose error is also a text must not be ambiguous.
  Result<std::string, std::string> ok = std::string("v");
  Result<std::string, std::string> err = Err(std::string("e"));
  EXPECT_TRUE(ok.ok());
  EXPECT_FALSE(err.ok());
  EXPECT_EQ(err.error(), "e");
}

}  // namespace result_test
}  // namespace tavro
