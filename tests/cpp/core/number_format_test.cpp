/*
 * Checks the text made from a double: plain decimal digits with no exponent even for 1e21 or 1e-7,
 * and enough of them to read the same value back.
 */
#include "core/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavro {
namespace number_format_test {

TEST(FormatDoubleShortest, Table) {
  const struct { double v; const char* text; } cases[] = {
      {1.5, "1.5"},   {2.0, "2"},      {-0.0, "-0"},   {0.0, "0"},
      {1e21, "1000000000000000000000"}, {1e-7, "0.0000001"}, {1.5e-7, "0.00000015"},
      {100, "100"},   {0.1, "0.1"},    {-12.25, "-12.25"}, {5400000, "5400000"},
      {123456.789, "123456.789"}, {0.30000000000000004, "0.30000000000000004"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_double_shortest(c.v), c.text) << c.text;
}

TEST(FormatDoubleShortest, ReadsBack) {
  // The smallest subnormal, the largest finite and the smallest normal double, then a fraction
  // that is rounded in binary; the comparison is exact, with no tolerance.
  for (double v : {5e-324, 1.7976931348623157e308, 2.2250738585072014e-308, 1.0 / 3}) {
    EXPECT_EQ(std::strtod(format_double_shortest(v).c_str(), nullptr), v);
  }
}

}  // namespace number_format_test
}  // namespace tavro
