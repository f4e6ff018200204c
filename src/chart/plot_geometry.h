// Where values land inside the plot rectangle: positions in a value domain, page x and
// y, the points of category and scatter series, bar rectangles and radar points.
// Tested by tests/cpp/chart/plot_geometry_test.cpp.
//
// Coordinates are points in the chart's frame, y growing downward. Every operation is
// pure and linear in its points; a list operation stops at the first failing point and
// returns only the error, so no non-finite coordinate ever leaves this file.
//
//   chart_y_coordinate(false, 25, {0, 100}, 12, 200) -> 162
#ifndef TAVRO_CHART_PLOT_GEOMETRY_H_
#define TAVRO_CHART_PLOT_GEOMETRY_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "chart/axis_scale.h"
#include "chart/chart_error.h"
#include "chart/chart_series.h"
#include "chart/plot_family.h"
#include "chart/series_stacking.h"
#include "core/result.h"

namespace tavro::chart {

struct PlotPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

struct PlotRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const PlotRect&, const PlotRect&) = default;
};

// The part of a resolved axis scale that drawing needs.
struct AxisRange {
  double minimum = 0;
  double maximum = 0;
  bool reversed = false;  // c:orientation maxMin
  friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

// The resolved axis ranges of one plot.
struct ChartAxisDomains {
  std::optional<AxisRange> value_axis;  // all kinds but scatter
  std::optional<AxisRange> x_axis;      // scatter
  std::optional<AxisRange> y_axis;      // scatter
  bool categories_reversed = false;     // the first non-value axis is maxMin
  friend bool operator==(const ChartAxisDomains&, const ChartAxisDomains&) = default;
};

struct BarRectangle {
  double x = 0;
  double y = 0;
  double width = 0;   // never negative
  double height = 0;  // never negative
  PlotPoint base_anchor;  // middle of the edge at the band's base
  PlotPoint top_anchor;   // middle of the edge at the band's top
  uint32_t series_position = 0;  // selects the paint
  uint32_t point_index = 0;
  friend bool operator==(const BarRectangle&, const BarRectangle&) = default;
};

struct RadarPoint {
  uint32_t index = 0;
  double x = 0;
  double y = 0;
  friend bool operator==(const RadarPoint&, const RadarPoint&) = default;
};

// Values map through a domain, mirrored when reversed.
struct ValueMapping {
  ValueDomain domain;
  bool reversed = false;
  friend bool operator==(const ValueMapping&, const ValueMapping&) = default;
};

// The value axis's resolved range when there is one, else `data` unreversed.
ValueMapping value_axis_or(const ChartAxisDomains& domains, ValueDomain data);

struct BarOptions {
  ST_BarDir direction = ST_BarDir::Col;
  ST_BarGrouping grouping = ST_BarGrouping::Clustered;
  uint16_t gap_width = 150;
  int8_t overlap = 0;
};

// 0 at low, 1 at high (mirrored when reversed); nothing is clamped. Errors: "ChartML
// chart geometry domain has invalid value: cannot map finite domain {low} to {high}".
[[nodiscard]] Result<double, ChartError> position_in_domain(bool reversed, double v, ValueDomain domain);
// Errors: position_in_domain's; "chart geometry coordinate" with "x coordinate is
// nonfinite" / "y coordinate is nonfinite".
[[nodiscard]] Result<double, ChartError> chart_x_coordinate(bool reversed, double v, ValueDomain domain, double x,
                                                            double width);
[[nodiscard]] Result<double, ChartError> chart_y_coordinate(bool reversed, double v, ValueDomain domain, double y,
                                                            double height);
// Each category owns an equal band and its point sits in the middle. Errors: "category
// x coordinate is nonfinite" and those of chart_y_coordinate.
[[nodiscard]] Result<std::vector<PlotPoint>, ChartError> category_point_coordinates(
    std::span<const SeriesPoint> points, uint32_t count, bool categories_reversed, const PlotRect& rect,
    ValueDomain domain, bool value_reversed);
[[nodiscard]] Result<std::vector<PlotPoint>, ChartError> scatter_point_coordinates(
    std::span<const ScatterPoint> points, bool x_reversed, ValueDomain x_domain, bool y_reversed,
    ValueDomain y_domain, const PlotRect& rect);
// Series order, then point order. Errors: "ChartML requires c:ser" without series;
// "c:val/c:numCache" with a non-finite value; the stacking and mapping errors.
[[nodiscard]] Result<std::vector<BarRectangle>, ChartError> bar_rectangles(const BarOptions& options,
                                                                         std::span<const ChartSeries> series,
                                                                         const PlotRect& rect,
                                                                         const ChartAxisDomains& domains);
// One list per series; the first category straight above the centre, the others
// clockwise; values outside the domain are left out. Errors as bar_rectangles.
[[nodiscard]] Result<std::vector<std::vector<RadarPoint>>, ChartError> radar_points(
    std::span<const ChartSeries> series, const PlotRect& rect, const ChartAxisDomains& domains);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_PLOT_GEOMETRY_H_
