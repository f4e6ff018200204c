/*
 * Checks how text becomes an integer of a chosen type or one of four errors. Tables of cases run
 * through one templated helper, which compares either the value or the error. Values too large for
 * the table's signed 64-bit field are checked directly.
 */
#include "core/parse_int.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace tavro {
namespace parse_int_test {

struct Case {
  const char* text;
  // Wide enough for every int32_t and uint8_t result, so one table type serves both. When it is
  // set, the error beside it is not looked at, and rows with a value just carry E.
  std::optional<int64_t> value;     // expected value, or
  ParseIntError error;              // the expected error when value is absent
};

template <class T>
void check(const Case& c) {
  auto r = parse_int<T>(c.text);
  if (c.value) {
    // A failed ASSERT returns from this helper only, before *r is read, so the caller's loop goes
    // on to the next row.
    ASSERT_TRUE(r.ok()) << c.text;
    EXPECT_EQ(static_cast<int64_t>(*r), *c.value) << c.text;
  } else {
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

constexpr auto E = ParseIntError::Empty;
constexpr auto D = ParseIntError::InvalidDigit;
constexpr auto P = ParseIntError::PosOverflow;
constexpr auto N = ParseIntError::NegOverflow;

TEST(ParseInt, Int32) {
  // A sign with no digits after it is an invalid digit, not an empty string. The limits are tried
  // on both sides: 2147483647 fits, one more overflows.
  const Case cases[] = {
      {"0", 0, E},           {"+17", 17, E},          {"-17", -17, E},
      {"007", 7, E},         {"-0", 0, E},            {"2147483647", 2147483647, E},
      {"-2147483648", -2147483648LL, E},
      {"", std::nullopt, E}, {"+", std::nullopt, D},  {"-", std::nullopt, D},
      {" 1", std::nullopt, D}, {"1 ", std::nullopt, D}, {"1.0", std::nullopt, D},
      {"0x10", std::nullopt, D}, {"+-1", std::nullopt, D},
      {"2147483648", std::nullopt, P}, {"-2147483649", std::nullopt, N},
      {"99999999999999999999", std::nullopt, P},
  };
  for (const auto& c : cases) check<int32_t>(c);
}

TEST(ParseInt, Unsigned) {
  // An unsigned type takes a plus sign but no minus, so even "-0" is an invalid digit and not a
  // zero or a negative overflow.
  const Case cases[] = {
      {"255", 255, E}, {"256", std::nullopt, P}, {"-1", std::nullopt, D},
      {"-0", std::nullopt, D}, {"+0", 0, E},
  };
  for (const auto& c : cases) check<uint8_t>(c);
  EXPECT_EQ(*parse_int<uint64_t>("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(parse_int<uint64_t>("18446744073709551616").error(), P);
}

TEST(ParseInt, Texts) {
  EXPECT_EQ(error_text(E), "cannot parse integer from empty string");
  EXPECT_EQ(error_text(D), "invalid digit found in string");
  EXPECT_EQ(error_text(P), "number too large to fit in target type");
  EXPECT_EQ(error_text(N), "number too small to fit in target type");
}

}  // namespace parse_int_test
}  // namespace tavro
