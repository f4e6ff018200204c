// The nice-number axis scale and the finiteness check of chart values, which chart
// drawing and the chart model's linear axis scale share. Tested by
// tests/cpp/chart/axis_scale_test.cpp.
//
// The scale rounds the bounds that are not fixed outwards to multiples of a step of 1,
// 2, 5 or 10 times a power of ten, aiming at six ticks. It never holds more than
// kMaxScaleTicks ticks, whatever the ratio of range to step.
//
//   compute_nice_axis_scale(0, 37, {}, {}) -> ticks 0 10 20 30 40, axis 0 to 40
#ifndef TAVRO_CHART_AXIS_SCALE_H_
#define TAVRO_CHART_AXIS_SCALE_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "chart/chart_error.h"
#include "core/result.h"

namespace tavro::chart {

// 1025 candidate ticks (1024 steps) and the two overflow ends.
inline constexpr size_t kMaxScaleCandidates = 1025;
inline constexpr size_t kMaxScaleTicks = kMaxScaleCandidates + 2;

struct AxisScale {
  std::vector<double> ticks;  // increasing, within [minimum, maximum]
  double minimum = 0;
  double maximum = 0;
  friend bool operator==(const AxisScale&, const AxisScale&) = default;
};

struct ValueDomain {
  double minimum = 0;
  double maximum = 0;
  friend bool operator==(const ValueDomain&, const ValueDomain&) = default;
};

// Success when every value is finite; else "ChartML {name} has invalid value: {x}"
// for the first that is not ("NaN", "inf", "-inf").
[[nodiscard]] Result<void, ChartError> check_chart_values_finite(std::span<const double> values,
                                                                 std::string_view name);
// A domain of positive width around a constant value: -1 to 1 for zero, x ± |x|/2
// otherwise, else x to 0 (or 0 to x). Errors: "ChartML chart axis scale has invalid
// value: constant value {x} has no finite renderable extent".
[[nodiscard]] Result<ValueDomain, ChartError> widen_constant_domain(double x);
// The scale over data from `low` to `high` (either order) with optional fixed bounds.
// Errors (all InvalidChartValue): "chart axis scale" with "scale bounds and target tick
// count must be finite and valid", "nice-number bounds are nonfinite or empty", "scale
// cannot produce two increasing finite ticks", "scale step is nonfinite or empty",
// "invalid raw tick step {}", "nice-number step is nonfinite"; "c:scaling" with
// "minimum {} is not less than maximum {}" and "one-sided bound {} leaves no finite
// automatic extent".
[[nodiscard]] Result<AxisScale, ChartError> compute_nice_axis_scale(double low, double high,
                                                                    std::optional<double> fixed_min,
                                                                    std::optional<double> fixed_max);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_AXIS_SCALE_H_
