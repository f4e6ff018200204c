// Tested by tests/cpp/chart/series_values_test.cpp.
#include "chart/series_values.h"

#include "chart/axis_scale.h"

namespace tavro::chart {

// Reads cached references as pairs of a point index and a value or text. series_point_indices
// settles the index of each entry, and the other functions walk its list in step with the values,
// which works because the list has exactly n entries.
Result<PointIndices, ChartError> series_point_indices(const ChartDataReference& reference, uint64_t n) {
  // Two empty lists match as well, so a cache that declares 5 points but holds none keeps the
  // count 5.
  if (reference.point_indices.size() == n) return PointIndices{reference.point_count, reference.point_indices};
  // Above this limit the 32-bit counter below would wrap before reaching n and the loop would not
  // end.
  if (n > UINT32_MAX) return Err(ChartError::invalid_value("c:ptCount", std::to_string(n)));
  PointIndices out;
  out.point_count = static_cast<uint32_t>(n);
  for (uint32_t i = 0; i < n; ++i) out.indices.push_back(i);
  return out;
}

Result<SeriesPoints, ChartError> series_numeric_cache_points(const ChartDataReference& reference) {
  TAVRO_TRY(check_chart_values_finite(reference.numbers, "c:numCache"));
  TAVRO_ASSIGN_OR_RETURN(PointIndices indices, series_point_indices(reference, reference.numbers.size()));
  SeriesPoints out;
  out.point_count = indices.point_count;
  for (size_t i = 0; i < reference.numbers.size(); ++i) out.points.push_back({indices.indices[i], reference.numbers[i]});
  return out;
}

Result<std::vector<std::pair<uint32_t, std::string>>, ChartError> series_category_labels(
    const ChartSeries& series, const std::optional<ChartNumberFormat>& override_format) {
  std::vector<std::pair<uint32_t, std::string>> out;
  // A series without categories gives an empty list, not an error.
  if (!series.categories) return out;
  const ChartDataReference& ref = series.categories->reference;
  if (ref.kind == ChartReferenceKind::String) {
    TAVRO_ASSIGN_OR_RETURN(PointIndices indices, series_point_indices(ref, ref.texts.size()));
    for (size_t i = 0; i < ref.texts.size(); ++i) out.emplace_back(indices.indices[i], ref.texts[i]);
    return out;
  }
  TAVRO_ASSIGN_OR_RETURN(PointIndices indices, series_point_indices(ref, ref.numbers.size()));
  const std::string code = override_format ? override_format->format_code : ref.format_code.value_or("General");
  // The code is checked once before the loop, so a bad one is refused even when there are no
  // numbers to format.
  TAVRO_TRY(check_number_format_code(code));
  for (size_t i = 0; i < ref.numbers.size(); ++i) {
    TAVRO_ASSIGN_OR_RETURN(std::string text, apply_number_format_code(code, ref.numbers[i]));
    out.emplace_back(indices.indices[i], std::move(text));
  }
  return out;
}

}  // namespace tavro::chart
