// What chart drawing takes from a series: the point indices of a cache, the (index,
// value) pairs of a numeric cache and the per-point category texts, numbers formatted
// by the chart number formats. Tested by tests/cpp/chart/series_values_test.cpp.
#ifndef TAVRO_CHART_SERIES_VALUES_H_
#define TAVRO_CHART_SERIES_VALUES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart_error.h"
#include "chart/chart_series.h"
#include "chart/data_reference.h"
#include "chart/number_format.h"
#include "core/result.h"

namespace tavro::chart {

struct PointIndices {
  uint32_t point_count = 0;
  std::vector<uint32_t> indices;
  friend bool operator==(const PointIndices&, const PointIndices&) = default;
};

struct SeriesPoint {
  uint32_t index = 0;
  double value = 0;
  friend bool operator==(const SeriesPoint&, const SeriesPoint&) = default;
};

struct SeriesPoints {
  uint32_t point_count = 0;
  std::vector<SeriesPoint> points;
  friend bool operator==(const SeriesPoints&, const SeriesPoints&) = default;
};

// The recorded count and indices when the reference holds exactly `n` of them; else n
// and 0..n-1. Errors: "ChartML c:ptCount has invalid value: {n}" above 4294967295.
[[nodiscard]] Result<PointIndices, ChartError> series_point_indices(const ChartDataReference& reference, uint64_t n);
// Errors: "ChartML c:numCache has invalid value: {x}" for a value that is not finite.
[[nodiscard]] Result<SeriesPoints, ChartError> series_numeric_cache_points(const ChartDataReference& reference);
// Category texts by point: strings as cached, numbers formatted with `override_format`
// or the cache's own code. Errors: the format-code checks and apply_number_format_code.
[[nodiscard]] Result<std::vector<std::pair<uint32_t, std::string>>, ChartError> series_category_labels(
    const ChartSeries& series, const std::optional<ChartNumberFormat>& override_format);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_SERIES_VALUES_H_
