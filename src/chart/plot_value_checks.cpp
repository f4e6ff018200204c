// Tested by tests/cpp/chart/plot_family_test.cpp.
#include "chart/plot_family.h"

#include <string>

#include "chart/data_reference.h"
#include "chart/number_format.h"

namespace tavro::chart {

namespace {

// Refuses a plot whose option values, series wrappers, axis ids, data labels or value references
// break the rules below. The work runs in that order and stops at the first failure, so the order
// decides which error a plot with several faults reports. Nothing is changed or repaired: a plot
// either passes as it stands or yields one error.
bool has_numeric_x(const ChartSeries& s) {
  return s.categories && s.categories->reference.kind == ChartReferenceKind::Number;
}

// Looks only at the options that belong to the plot's kind, so an out-of-range gap width on a pie
// goes unnoticed. Bounds are inclusive: a gap width of 500 passes and 501 fails.
Result<void, ChartError> check_options(const PlotFamily& f) {
  switch (f.kind) {
    case PlotFamilyKind::Bar:
      if (f.gap_width > 500) return Err(ChartError::invalid_value("c:gapWidth", std::to_string(f.gap_width)));
      if (f.overlap < -100 || f.overlap > 100)
        return Err(ChartError::invalid_value("c:overlap", std::to_string(f.overlap)));
      break;
    case PlotFamilyKind::Pie:
    case PlotFamilyKind::Doughnut:
      if (f.first_slice_angle > 360)
        return Err(ChartError::invalid_value("c:firstSliceAng", std::to_string(f.first_slice_angle)));
      // Pie shares the angle check above but not this one; its hole size is never looked at.
      if (f.kind == PlotFamilyKind::Doughnut && (f.doughnut_hole_size < 10 || f.doughnut_hole_size > 90))
        return Err(ChartError::invalid_value("c:holeSize", std::to_string(f.doughnut_hole_size)));
      break;
    case PlotFamilyKind::Scatter:
      // With no series this loop passes, and the caller then reports the missing c:ser.
      for (const auto& s : f.series)
        if (!has_numeric_x(s))
          return Err(ChartError::invalid_value("c:xVal", "scatter series requires numeric x values"));
      break;
    case PlotFamilyKind::Line:
    case PlotFamilyKind::Area:
    case PlotFamilyKind::Radar: break;
  }
  return Ok{};
}

}  // namespace

Result<void, ChartError> validate_chart_plot_values(const PlotFamily& f) {
  TAVRO_TRY(check_options(f));
  if (f.series.empty()) return Err(ChartError::missing("c:ser"));
  for (const auto& s : f.series) {
    if (s.bubble_sizes || s.bubble_sizes_kept_raw)
      return Err(ChartError::invalid_value("c:bubbleSize", "bubble size is only valid in an opaque bubble plot"));
    if (f.kind == PlotFamilyKind::Scatter && !s.uses_xy_wrappers)
      return Err(ChartError::invalid_value("c:ser", "scatter plots require xVal/yVal wrappers"));
    if (f.kind != PlotFamilyKind::Scatter && s.uses_xy_wrappers)
      return Err(ChartError::invalid_value("c:ser", "x/y wrappers are only valid in scatter plots"));
  }
  if (plot_family_owns_axes(f.kind)) {
    // The count is settled first, so the indexing below always has two elements.
    if (f.axis_ids.size() != 2)
      return Err(ChartError::invalid_value("c:axId", "expected 2, found " + std::to_string(f.axis_ids.size())));
    if (f.axis_ids[0] == f.axis_ids[1])
      return Err(ChartError::duplicate("c:axId " + std::to_string(f.axis_ids[0])));
    // The range spans signed and unsigned 32-bit ids together: -2147483648 and 4294967295 pass,
    // 4294967296 fails.
    for (int64_t id : f.axis_ids)
      if (id < -2147483648LL || id > 4294967295LL) return Err(ChartError::invalid_value("c:axId", std::to_string(id)));
  }
  if (f.data_labels) {
    if (f.data_labels->number_format) TAVRO_TRY(check_number_format_code(f.data_labels->number_format->format_code));
    if (f.data_labels->separator) TAVRO_TRY(check_xml_char_value(*f.data_labels->separator, "c:separator"));
  }
  // A second pass over the series, so a wrapper, axis or label error is reported ahead of a bad
  // value reference in any series.
  for (const auto& s : f.series) TAVRO_TRY(validate_number_reference(s.values.reference));
  return Ok{};
}

}  // namespace tavro::chart
