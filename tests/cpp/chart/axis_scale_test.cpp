/*
 * Checks the computation of chart axis bounds and ticks, and the check that chart values are
 * finite. Scale results, errors included, are flattened by one helper into a line of text, so a
 * table row can state a whole outcome as a string. The tick limit is tested apart, on the result
 * itself.
 */
#include "chart/axis_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "chart_fixtures.h"

namespace tavro::chart {
namespace axis_scale_test {

// The stream keeps its default six significant digits, so tiny rounding differences in bounds and
// ticks do not show in the comparison.
std::string scale(double low, double high, std::optional<double> fmin = {}, std::optional<double> fmax = {}) {
  auto r = compute_nice_axis_scale(low, high, fmin, fmax);
  if (!r) return "error: " + r.error().to_string();
  std::ostringstream out;
  out << r->minimum << ".." << r->maximum << ":";
  for (double t : r->ticks) out << " " << t;
  return out.str();
}

// Reversed bounds are accepted: 48 and -12.5 give -20..60. A fixed bound is kept even off the tick
// grid, so a maximum of 35 leaves 30 as the last tick. Near the top of the double range the
// maximum stays 1.7e308, since the next step, 1.8e308, is not representable.
TEST(ComputeNiceAxisScale, Table) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double low, high;
    std::optional<double> fmin, fmax;
    const char* want;
  } cases[] = {
      {0, 37, {}, {}, "0..40: 0 10 20 30 40"},
      {3, 97, {}, {}, "0..100: 0 20 40 60 80 100"},
      {48, -12.5, {}, {}, "-20..60: -20 0 20 40 60"},
      {0.001, 0.0042, {}, {}, "0.001..0.005: 0.001 0.002 0.003 0.004 0.005"},
      {0, 0, {}, {}, "-1..1: -1 -0.5 0 0.5 1"},
      {5, 5, {}, {}, "2..8: 2 4 6 8"},
      {-5, -5, {}, {}, "-8..-2: -8 -6 -4 -2"},
      {0, 37, 10, {}, "10..40: 10 20 30 40"},
      {0, 37, {}, 30, "0..30: 0 10 20 30"},
      {0, 37, {}, 35, "0..35: 0 10 20 30"},
      {20, 30, {}, 10, "4..10: 4 6 8 10"},
      {20, 30, 40, {}, "40..46: 40 42 44 46"},
      {1e308, 1.7e308, {}, {}, "1e+308..1.7e+308: 1e+308 1.2e+308 1.4e+308 1.6e+308 1.7e+308"},
      {0, 1, 40, 35, "error: ChartML c:scaling has invalid value: minimum 40 is not less than maximum 35"},
      {nan, 1, {}, {}, "error: ChartML chart axis scale has invalid value: scale bounds and target tick count must be finite and valid"},
      {0, 1, inf, {}, "error: ChartML chart axis scale has invalid value: scale bounds and target tick count must be finite and valid"},
  };
  for (const auto& c : cases) EXPECT_EQ(scale(c.low, c.high, c.fmin, c.fmax), c.want) << c.low << " " << c.high;
}

TEST(ComputeNiceAxisScale, TickCountIsBounded) {
  auto r = compute_nice_axis_scale(0, 1, 0, 1e300);
  ASSERT_TRUE(r);
  EXPECT_LE(r->ticks.size(), kMaxScaleTicks);
  auto tiny = compute_nice_axis_scale(-1e-300, 1e300, {}, {});
  ASSERT_TRUE(tiny);
  EXPECT_LE(tiny->ticks.size(), kMaxScaleTicks);
}

// The first offender in order is reported, here -inf and not the later NaN.
TEST(CheckChartValuesFinite, FirstNonFinite) {
  const double values[] = {1, -std::numeric_limits<double>::infinity(), std::nan("")};
  EXPECT_EQ(testing::outcome(check_chart_values_finite(values, "c:val/c:numCache")),
            "error: ChartML c:val/c:numCache has invalid value: -inf");
  // Empty input passes.
  EXPECT_EQ(testing::outcome(check_chart_values_finite({}, "x")), "ok");
}

}  // namespace axis_scale_test
}  // namespace tavro::chart
