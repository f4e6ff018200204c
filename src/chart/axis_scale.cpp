// Tested by tests/cpp/chart/axis_scale_test.cpp.
//
// The step is computed on values divided by the larger magnitude first, so data near
// the largest doubles does not overflow; bounds that would overflow when rounded out
// fall back to the data bounds and are added as ticks of their own.
#include "chart/axis_scale.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/number_format.h"
#include "core/str_cat.h"

namespace tavro::chart {

namespace {

constexpr double kTinyStep = std::numeric_limits<double>::denorm_min();
constexpr double kStepTicks = 6;     // five intervals for the axis step
constexpr double kExtendTicks = 3;   // two intervals: half the data span
constexpr double kZeroSnap = 1e-12;  // ticks this close to zero (in steps) become 0

std::string num(double x) { return format_double_shortest(x); }

ChartError scale_error(std::string message) { return ChartError::invalid_value("chart axis scale", std::move(message)); }

// Spreads low to high over n - 1 intervals: 0 to 97 with n = 6 gives s = 97, q = 0.2 and a step of
// 19.4. For -1e308 to 1e308 the plain difference would overflow, while the scaled one is 2 and the
// step 4e307.
Result<double, ChartError> raw_tick_step(double n, double low, double high) {
  double s = std::max(std::fabs(low), std::fabs(high));
  // Avoids 0 / 0; two zero bounds then give q = 0 and the error below.
  if (s == 0) s = kTinyStep;
  const double q = (high / s - low / s) / (n - 1);
  const double step = s * q;
  // Written as !(q > 0) so that NaN is refused along with equal or reversed bounds.
  if (!std::isfinite(q) || !(q > 0) || !std::isfinite(step)) return Err(scale_error("scale step is nonfinite or empty"));
  return std::max(step, kTinyStep);
}

// Rounds r up to 1, 2, 5 or 10 times its power of ten: 19.4 gives m = 10, f = 1.94, factor 2 and a
// step of 20.
Result<double, ChartError> nice_tick_step(double r) {
  if (!std::isfinite(r) || !(r > 0)) return Err(scale_error(str_cat({"invalid raw tick step ", num(r)})));
  // For the smallest denormals the power underflows to 0; the floor keeps the division below
  // valid.
  const double m = std::max(std::pow(10.0, std::floor(std::log10(r))), kTinyStep);
  const double f = r / m;
  const double factor = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
  const double step = std::max(m * factor, kTinyStep);
  if (!std::isfinite(step) || !(step > 0)) return Err(scale_error("nice-number step is nonfinite"));
  return step;
}

// Moves b outward by step. If step is lost in rounding, as with b = 1e20 and step = 1, the next
// double is taken; if that is infinite, there is no extent to give.
Result<double, ChartError> extend_one_sided_bound(bool upward, double b, double step) {
  const double c = upward ? b + step : b - step;
  if (std::isfinite(c) && (upward ? c > b : c < b)) return c;
  const double next = std::nextafter(b, upward ? std::numeric_limits<double>::infinity()
                                               : -std::numeric_limits<double>::infinity());
  if (std::isfinite(next) && (upward ? next > b : next < b)) return next;
  return Err(ChartError::invalid_value("c:scaling",
                                       str_cat({"one-sided bound ", num(b), " leaves no finite automatic extent"})));
}

}  // namespace

Result<void, ChartError> check_chart_values_finite(std::span<const double> values, std::string_view name) {
  for (double v : values)
    if (!std::isfinite(v)) return Err(ChartError::invalid_value(std::string(name), num(v)));
  return Ok{};
}

// A value of 8 becomes 4 to 12. Zero has no half to widen by, so it gets a fixed domain. x must be
// finite: an infinite one would come back as a bound, and compute_nice_axis_scale rules it out
// before calling.
Result<ValueDomain, ChartError> widen_constant_domain(double x) {
  if (x == 0) return ValueDomain{-1, 1};
  const double h = std::max(std::fabs(x) / 2, kTinyStep);
  if (std::isfinite(x - h) && std::isfinite(x + h) && x - h < x + h) return ValueDomain{x - h, x + h};
  // Near the largest doubles x + h or x - h overflows, so the domain runs between x and zero
  // instead.
  const ValueDomain d = std::signbit(x) ? ValueDomain{x, 0} : ValueDomain{0, x};
  if (!(d.minimum < d.maximum))
    return Err(scale_error(str_cat({"constant value ", num(x), " has no finite renderable extent"})));
  return d;
}

// Data from 0 to 97 gives step 20, bounds 0 and 100 and six ticks. Reversed low and high are
// accepted; fixed bounds are kept exactly as given.
Result<AxisScale, ChartError> compute_nice_axis_scale(double low, double high, std::optional<double> fixed_min,
                                                      std::optional<double> fixed_max) {
  if (!std::isfinite(low) || !std::isfinite(high) || (fixed_min && !std::isfinite(*fixed_min)) ||
      (fixed_max && !std::isfinite(*fixed_max)))
    return Err(scale_error("scale bounds and target tick count must be finite and valid"));
  double lower = std::min(low, high);
  double upper = std::max(low, high);
  if (lower == upper) {
    TAVRO_ASSIGN_OR_RETURN(ValueDomain d, widen_constant_domain(lower));
    lower = d.minimum;
    upper = d.maximum;
  }
  double l = lower;
  if (fixed_min) {
    l = *fixed_min;
  } else if (fixed_max && lower >= *fixed_max) {
    // The fixed maximum lies at or below all data, so the minimum is set half the data span under
    // it: data 10 to 20 with maximum 5 gives 0 to 5. The branch for a fixed minimum mirrors this.
    TAVRO_ASSIGN_OR_RETURN(double half, raw_tick_step(kExtendTicks, lower, upper));
    TAVRO_ASSIGN_OR_RETURN(l, extend_one_sided_bound(false, *fixed_max, half));
  }
  double u = upper;
  if (fixed_max) {
    u = *fixed_max;
  } else if (fixed_min && upper <= *fixed_min) {
    TAVRO_ASSIGN_OR_RETURN(double half, raw_tick_step(kExtendTicks, lower, upper));
    TAVRO_ASSIGN_OR_RETURN(u, extend_one_sided_bound(true, *fixed_min, half));
  }
  // Only two fixed bounds can fail here, as a single one has been given room above.
  if (l >= u)
    return Err(ChartError::invalid_value("c:scaling",
                                         str_cat({"minimum ", num(l), " is not less than maximum ", num(u)})));
  TAVRO_ASSIGN_OR_RETURN(double raw, raw_tick_step(kStepTicks, l, u));
  TAVRO_ASSIGN_OR_RETURN(double step, nice_tick_step(raw));
  const double h = step * std::floor(l / step);
  const double i = step * std::ceil(u / step);
  const double m = fixed_min ? *fixed_min : std::isfinite(h) ? h : l;
  const double o = fixed_max ? *fixed_max : std::isfinite(i) ? i : u;
  if (!std::isfinite(m) || !std::isfinite(o) || !(m < o)) return Err(scale_error("nice-number bounds are nonfinite or empty"));
  AxisScale scale;
  scale.minimum = m;
  scale.maximum = o;
  // Ticks are the multiples of step within the bounds. Fixed bounds 3 and 97 give k0 = 1 and k1 =
  // 4, so 20, 40, 60 and 80, with none on the bounds.
  const double k0 = std::ceil(m / step);
  const double k1 = std::floor(o / step);
  if (k1 >= k0) {
    // Capped while still a double, since casting a value too large for size_t is undefined.
    const double span = std::min(k1 - k0, static_cast<double>(kMaxScaleCandidates - 1));
    const size_t count = static_cast<size_t>(span) + 1;
    for (size_t n = 0; n < count; ++n) {
      // Multiplied out each time, so rounding errors do not add up along the axis.
      double t = step * (k0 + static_cast<double>(n));
      if (!std::isfinite(t) || t < m || t > o) continue;
      if (std::fabs(t) <= std::fabs(step) * kZeroSnap) t = 0.0;
      scale.ticks.push_back(t);
    }
  }
  // Applies only when rounding out overflowed and m fell back to the data bound, which need not be
  // a multiple of step.
  if (!fixed_min && !std::isfinite(h) && (scale.ticks.empty() || scale.ticks.front() > m))
    scale.ticks.insert(scale.ticks.begin(), m);
  if (!fixed_max && !std::isfinite(i) && (scale.ticks.empty() || scale.ticks.back() < o)) scale.ticks.push_back(o);
  // A bound that is already a tick is now in the list twice; sorting puts the copies side by side
  // for std::unique to drop.
  if (scale.ticks.size() < 2) {
    scale.ticks.push_back(m);
    scale.ticks.push_back(o);
    std::sort(scale.ticks.begin(), scale.ticks.end());
  }
  scale.ticks.erase(std::unique(scale.ticks.begin(), scale.ticks.end()), scale.ticks.end());
  bool increasing = scale.ticks.size() >= 2;
  // Guarantees callers at least two strictly increasing ticks, or an error.
  for (size_t n = 1; n < scale.ticks.size(); ++n) increasing = increasing && scale.ticks[n - 1] < scale.ticks[n];
  if (!increasing) return Err(scale_error("scale cannot produce two increasing finite ticks"));
  return scale;
}

}  // namespace tavro::chart
