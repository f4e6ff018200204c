// Pie and doughnut slices: closed outlines of circular arcs made of cubic Béziers and
// the points data labels hang on. Tested by tests/cpp/chart/pie_geometry_test.cpp.
//
// Angles are radians from the positive x axis towards positive y, so with y growing
// downward they turn clockwise; a first slice angle of 0 degrees starts at the top.
// Every series starts again at the first slice angle. Linear in the points; an arc
// holds at most four curves per full turn.
//
//   pie_slices({0, false, 50}, series, {36, 12, 400, 300}) -> centre (236, 162), R 150
#ifndef TAVRO_CHART_PIE_GEOMETRY_H_
#define TAVRO_CHART_PIE_GEOMETRY_H_

#include <cstdint>
#include <span>
#include <vector>

#include "chart/chart_error.h"
#include "chart/chart_series.h"
#include "chart/plot_geometry.h"
#include "core/result.h"

namespace tavro::chart {

// One command of an outline; the drawing step turns these into page paths (filled with
// the non-zero rule). MoveTo and LineTo use `to` only.
struct OutlineCommand {
  enum class Kind : uint8_t { MoveTo, LineTo, CurveTo, Close };
  Kind kind = Kind::MoveTo;
  PlotPoint control1;
  PlotPoint control2;
  PlotPoint to;
  friend bool operator==(const OutlineCommand&, const OutlineCommand&) = default;
};

struct PieSlice {
  std::vector<OutlineCommand> outline;
  uint32_t series_position = 0;  // selects the paint
  uint32_t point_index = 0;
  PlotPoint label_anchor;  // middle angle, on the label radius
  PlotPoint inner_point;   // middle angle, on the hole (the centre for a pie)
  PlotPoint outer_point;   // middle angle, on the outer radius
  friend bool operator==(const PieSlice&, const PieSlice&) = default;
};

struct PieOptions {
  uint16_t first_slice_angle = 0;  // degrees
  bool doughnut = false;
  uint8_t hole_size = 50;  // percent of the outer radius, doughnut only
};

// Slices in series order, then point order; values of 0 or below get none. Errors:
// "ChartML requires c:ser"; "c:val/c:numCache" with a non-finite value; "ChartML chart
// geometry aggregate has invalid value: pie value total is nonfinite".
[[nodiscard]] Result<std::vector<PieSlice>, ChartError> pie_slices(const PieOptions& options,
                                                                 std::span<const ChartSeries> series,
                                                                 const PlotRect& rect);
// Appends the arc from angle `start` to `end` (either direction) as curves of at most a
// quarter turn each; the current point must already be at `start`.
void append_arc_segments(std::vector<OutlineCommand>& outline, PlotPoint centre, double radius, double start,
                         double end);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_PIE_GEOMETRY_H_
