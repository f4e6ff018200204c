// The numbers chart drawing places: one point list per series, the category count,
// zeros for blank categories, stacked and percent-stacked bands, and the value domain an
// axis spans before scaling. Tested by tests/cpp/chart/series_stacking_test.cpp.
//
// Every operation is a pure function of the model, linear in the number of cached
// points (the blank filling and the stacking keep one map entry per point index).
// The first failure ends an operation; nothing partial comes back.
//
//   stack_series_values({{2, {{0, 1}}}, {2, {{0, 3}}}}, true, false)
//     -> {{0, 0..1}}, {{0, 1..4}}
#ifndef TAVRO_CHART_SERIES_STACKING_H_
#define TAVRO_CHART_SERIES_STACKING_H_

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "chart/axis_scale.h"
#include "chart/chart_error.h"
#include "chart/chart_series.h"
#include "chart/chart_space.h"
#include "chart/plot_family.h"
#include "chart/series_values.h"
#include "core/result.h"

namespace tavro::chart {

// The chart's c:dispBlanksAs is the blanks mode; only Zero changes the values drawn.
using BlanksMode = ST_DispBlanksAs;

struct StackedPoint {
  uint32_t index = 0;
  double base = 0;  // the band runs from base to top; unstacked, base is 0
  double top = 0;
  friend bool operator==(const StackedPoint&, const StackedPoint&) = default;
};

struct ScatterPoint {
  uint32_t index = 0;
  double x = 0;
  double y = 0;
  friend bool operator==(const ScatterPoint&, const ScatterPoint&) = default;
};

struct ScatterDomains {
  ValueDomain x;
  ValueDomain y;
  friend bool operator==(const ScatterDomains&, const ScatterDomains&) = default;
};

// One entry per series, also for series without points. Errors: those of
// series_numeric_cache_points.
[[nodiscard]] Result<std::vector<SeriesPoints>, ChartError> collect_series_points(std::span<const ChartSeries> series);
// The largest point count of any values or category reference. Errors: "ChartML c:ser
// has invalid value: cached series contain no points" when that is 0; the c:ptCount
// limit.
[[nodiscard]] Result<uint32_t, ChartError> chart_category_count(std::span<const ChartSeries> series);
// Zeros at the blank categories next to a point and at both ends of 0..n-1; each
// series' point count is kept. Cannot fail.
std::vector<SeriesPoints> fill_blank_points_with_zero(std::span<const SeriesPoints> lists, uint32_t n);
// Positive and negative values stack apart from zero, in series order; with `percent`
// each value is first divided by the total of its sign at its index. Errors: "ChartML
// chart geometry aggregate has invalid value: stacked percentage total is nonfinite" /
// "... stacked value total is nonfinite".
[[nodiscard]] Result<std::vector<std::vector<StackedPoint>>, ChartError> stack_series_values(
    std::span<const SeriesPoints> lists, bool stacked, bool percent);
// Always includes 0; 0 to 1 when everything is 0. Errors: "ChartML chart geometry domain
// has invalid value: aggregate produced a nonfinite value".
[[nodiscard]] Result<ValueDomain, ChartError> stacked_value_domain(std::span<const std::vector<StackedPoint>> lists);
// Errors: "chart geometry cache" with the first non-finite value; "c:numCache" with
// "cached series contain no points" for an empty list; widen_constant_domain's.
[[nodiscard]] Result<ValueDomain, ChartError> chart_value_domain(std::span<const double> values, bool include_zero);
// The domain of the plot's values; none for pie, doughnut and scatter plots. Errors: those
// of the operations above.
[[nodiscard]] Result<std::optional<ValueDomain>, ChartError> plot_value_domain(const PlotFamily& plot,
                                                                              BlanksMode blanks);
// The points of one scatter series that have both an x and a y value, ascending by
// index; with BlanksMode::Zero every index next to a point or at an end, the missing
// coordinate 0. Errors: "ChartML c:xVal has invalid value: scatter series requires
// numeric cached x values"; "c:xVal/c:numCache" with a non-finite x; the cache errors.
[[nodiscard]] Result<std::vector<ScatterPoint>, ChartError> scatter_series_points(const ChartSeries& series,
                                                                                BlanksMode blanks);
// Errors: "unexpected ChartML element: non-scatter plot"; those of scatter_series_points
// and chart_value_domain.
[[nodiscard]] Result<ScatterDomains, ChartError> scatter_value_domains(const PlotFamily& plot, BlanksMode blanks);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_SERIES_STACKING_H_
