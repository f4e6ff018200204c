// Tested by tests/cpp/chart/plot_geometry_test.cpp.
//
// Positions are computed on values divided by the largest magnitude involved, so that
// domains near the largest doubles map without overflow; any result that still comes
// out non-finite is refused rather than handed to the page.
#include "chart/plot_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/number_format.h"
#include "core/str_cat.h"

namespace tavro::chart {

namespace {

// Maps chart values and category indexes to coordinates inside a plot rectangle for category
// points, scatter points, bars and radar rings. position_in_domain turns a value into a fraction
// of its domain; the x and y helpers stretch that over the rectangle, and the radar code over a
// radius. Bars and radar rings first check their series, collect points and a category count, and
// derive a domain from the data, which value_axis_or replaces when the chart has a value axis. The
// first failure ends a call, so no partial list is returned.
ChartError coordinate_error(std::string_view message) {
  return ChartError::invalid_value("chart geometry coordinate", std::string(message));
}

// With four categories reversed, index 0 goes to slot 3 and index 3 to slot 0. An index at or
// beyond count is returned as it is, because the subtraction would wrap below zero.
uint64_t category_slot(uint32_t index, uint32_t count, bool reversed) {
  return reversed && index < count ? uint64_t{count} - 1 - index : index;
}

// Runs before points are collected, so the bar and radar code works on at least one series and on
// finite cached values.
Result<void, ChartError> check_series_values(std::span<const ChartSeries> series) {
  if (series.empty()) return Err(ChartError::missing("c:ser"));
  for (const ChartSeries& s : series)
    TAVRO_TRY(check_chart_values_finite(s.values.reference.numbers, "c:val/c:numCache"));
  return {};
}

}  // namespace

// The axis bounds replace the data domain as a whole, along with the direction. Without an axis
// the values run forward over the data.
ValueMapping value_axis_or(const ChartAxisDomains& domains, ValueDomain data) {
  if (domains.value_axis)
    return {{domains.value_axis->minimum, domains.value_axis->maximum}, domains.value_axis->reversed};
  return {data, false};
}

Result<double, ChartError> position_in_domain(bool reversed, double v, ValueDomain domain) {
  const double low = domain.minimum;
  const double high = domain.maximum;
  // The floor of 1.0 keeps the divisor from being zero when the value and both bounds are zero.
  const double s = std::max({std::fabs(v), std::fabs(low), std::fabs(high), 1.0});
  // Each bound is divided before the subtraction. For bounds of -1.7e308 and 1.7e308, high - low
  // would overflow to infinity, while the scaled span is 2.
  const double span = high / s - low / s;
  // For 25 in a domain from 0 to 100, s is 100, span is 1 and u is 0.25. A value outside the
  // domain is not clamped: 150 gives 1.5.
  const double u = (v / s - low / s) / span;
  // An empty or inverted domain ends here: equal bounds give a span of 0, and the test is written
  // so that a NaN span fails too.
  if (!std::isfinite(span) || !(span > 0) || !std::isfinite(u))
    return Err(ChartError::invalid_value(
        "chart geometry domain",
        str_cat({"cannot map finite domain ", format_double_shortest(low), " to ", format_double_shortest(high)})));
  return reversed ? 1 - u : u;
}

Result<double, ChartError> chart_x_coordinate(bool reversed, double v, ValueDomain domain, double x, double width) {
  TAVRO_ASSIGN_OR_RETURN(const double p, position_in_domain(reversed, v, domain));
  const double out = x + width * p;
  if (!std::isfinite(out)) return Err(coordinate_error("x coordinate is nonfinite"));
  return out;
}

Result<double, ChartError> chart_y_coordinate(bool reversed, double v, ValueDomain domain, double y, double height) {
  TAVRO_ASSIGN_OR_RETURN(const double p, position_in_domain(reversed, v, domain));
  // Page y grows downwards, so the domain minimum lies on the lower edge. With y 10, height 200
  // and p 0.25 the result is 10 + 200 - 50 = 160.
  const double out = y + height - height * p;
  if (!std::isfinite(out)) return Err(coordinate_error("y coordinate is nonfinite"));
  return out;
}

Result<std::vector<PlotPoint>, ChartError> category_point_coordinates(std::span<const SeriesPoint> points,
                                                                      uint32_t count, bool categories_reversed,
                                                                      const PlotRect& rect, ValueDomain domain,
                                                                      bool value_reversed) {
  std::vector<PlotPoint> out;
  out.reserve(points.size());
  for (const SeriesPoint& p : points) {
    const double slot = static_cast<double>(category_slot(p.index, count, categories_reversed));
    // Puts the point in the middle of its category: with four categories over a width of 400, slot
    // 1 lies at 400 * 1.5 / 4 = 150 from the left edge. A count of 0 makes the quotient infinite,
    // which the check below refuses.
    const double x = rect.x + rect.width * ((slot + 0.5) / count);
    if (!std::isfinite(x)) return Err(coordinate_error("category x coordinate is nonfinite"));
    TAVRO_ASSIGN_OR_RETURN(const double y, chart_y_coordinate(value_reversed, p.value, domain, rect.y, rect.height));
    out.push_back({x, y});
  }
  return out;
}

// Both coordinates are mapped by value, each with its own domain and direction, and the output
// keeps the order of the input points.
Result<std::vector<PlotPoint>, ChartError> scatter_point_coordinates(std::span<const ScatterPoint> points,
                                                                     bool x_reversed, ValueDomain x_domain,
                                                                     bool y_reversed, ValueDomain y_domain,
                                                                     const PlotRect& rect) {
  std::vector<PlotPoint> out;
  out.reserve(points.size());
  for (const ScatterPoint& p : points) {
    TAVRO_ASSIGN_OR_RETURN(const double x, chart_x_coordinate(x_reversed, p.x, x_domain, rect.x, rect.width));
    TAVRO_ASSIGN_OR_RETURN(const double y, chart_y_coordinate(y_reversed, p.y, y_domain, rect.y, rect.height));
    out.push_back({x, y});
  }
  return out;
}

Result<std::vector<BarRectangle>, ChartError> bar_rectangles(const BarOptions& options,
                                                             std::span<const ChartSeries> series,
                                                             const PlotRect& rect, const ChartAxisDomains& domains) {
  TAVRO_TRY(check_series_values(series));
  TAVRO_ASSIGN_OR_RETURN(const std::vector<SeriesPoints> points, collect_series_points(series));
  TAVRO_ASSIGN_OR_RETURN(const uint32_t count, chart_category_count(series));
  const bool percent = options.grouping == ST_BarGrouping::PercentStacked;
  const bool stacked = percent || options.grouping == ST_BarGrouping::Stacked;
  TAVRO_ASSIGN_OR_RETURN(const auto bands, stack_series_values(points, stacked, percent));
  // Taken from the stacked bands and not the raw values, so the domain fits the totals when the
  // series are stacked.
  TAVRO_ASSIGN_OR_RETURN(const ValueDomain data, stacked_value_domain(bands));
  const ValueMapping mapping = value_axis_or(domains, data);
  const ValueDomain domain = mapping.domain;
  const bool value_reversed = mapping.reversed;
  const bool horizontal = options.direction == ST_BarDir::Bar;
  const double extent = horizontal ? rect.height : rect.width;
  const double n = static_cast<double>(series.size());
  const double band = extent / count;
  // The gap is a percentage of the group's width. With a band of 100 and a gap width of 150, the
  // group is 10000 / 250 = 40 wide and the gap 60.
  const double group = band * 100 / (options.gap_width + 100.0);
  // Stacked series share a single slot, so the overlap has no effect on them.
  const double slots = stacked ? 1 : n;
  const double o = stacked ? 0 : options.overlap / 100.0;
  // Chosen so that the bars together fill the group. For a group of 40 and two series, overlap 0
  // gives bars of 20, overlap 100 gives 40 / (2 - 1) = 40 with a step of 0, and overlap -100 gives
  // 40 / (2 + 1), about 13.3, with a step twice that. With an overlap of at most 100 the divisor
  // is at least 1.
  const double thickness = group / (slots - o * (slots - 1));
  const double step = (1 - o) * thickness;
  std::vector<BarRectangle> out;
  for (size_t q = 0; q < bands.size(); ++q) {
    for (const StackedPoint& p : bands[q]) {
      const double slot = static_cast<double>(category_slot(p.index, count, domains.categories_reversed));
      // Half the gap goes on either side of the group: in the example with band 100 and group 40,
      // the bars of slot 1 start at 30 + 100 = 130.
      double offset = (band - group) / 2 + extent * (slot / count);
      if (!stacked) offset += static_cast<double>(q) * step;
      BarRectangle r;
      if (horizontal) {
        TAVRO_ASSIGN_OR_RETURN(const double xb, chart_x_coordinate(value_reversed, p.base, domain, rect.x, rect.width));
        TAVRO_ASSIGN_OR_RETURN(const double xt, chart_x_coordinate(value_reversed, p.top, domain, rect.x, rect.width));
        // The top can lie left of the base, for a negative value or on a reversed axis, so the
        // edge is the smaller of the two and the width an absolute difference. The anchors keep
        // base and top apart, which the rectangle alone no longer shows.
        r.x = std::min(xb, xt);
        r.y = rect.y + offset;
        r.width = std::fabs(xt - xb);
        r.height = thickness;
        r.base_anchor = {xb, r.y + thickness / 2};
        r.top_anchor = {xt, r.y + thickness / 2};
      } else {
        TAVRO_ASSIGN_OR_RETURN(const double yb, chart_y_coordinate(value_reversed, p.base, domain, rect.y, rect.height));
        TAVRO_ASSIGN_OR_RETURN(const double yt, chart_y_coordinate(value_reversed, p.top, domain, rect.y, rect.height));
        r.x = rect.x + offset;
        // Same rule as for horizontal bars: a positive value on a forward axis has its top at the
        // smaller y.
        r.y = std::min(yb, yt);
        r.width = thickness;
        r.height = std::fabs(yt - yb);
        r.base_anchor = {r.x + thickness / 2, yb};
        r.top_anchor = {r.x + thickness / 2, yt};
      }
      // The bar's other extent comes from the rectangle alone; a rectangle too large to
      // measure would otherwise reach the page as infinity.
      if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
        return Err(coordinate_error(horizontal ? "y coordinate is nonfinite" : "x coordinate is nonfinite"));
      r.series_position = static_cast<uint32_t>(q);
      r.point_index = p.index;
      out.push_back(r);
    }
  }
  return out;
}

Result<std::vector<std::vector<RadarPoint>>, ChartError> radar_points(std::span<const ChartSeries> series,
                                                                      const PlotRect& rect,
                                                                      const ChartAxisDomains& domains) {
  TAVRO_TRY(check_series_values(series));
  TAVRO_ASSIGN_OR_RETURN(const std::vector<SeriesPoints> points, collect_series_points(series));
  TAVRO_ASSIGN_OR_RETURN(const uint32_t count, chart_category_count(series));
  // The rings share one domain, so the values of the series are pooled before it is computed.
  std::vector<double> all;
  for (const SeriesPoints& l : points)
    for (const SeriesPoint& p : l.points) all.push_back(p.value);
  TAVRO_ASSIGN_OR_RETURN(const ValueDomain data, chart_value_domain(all, true));
  const ValueMapping mapping = value_axis_or(domains, data);
  const ValueDomain domain = mapping.domain;
  const bool reversed = mapping.reversed;
  const double cx = rect.x + rect.width / 2;
  const double cy = rect.y + rect.height / 2;
  // Half the shorter side, so that the full circle fits the rectangle and stays round.
  const double radius = std::min(rect.width, rect.height) / 2;
  std::vector<std::vector<RadarPoint>> out;
  out.reserve(points.size());
  for (const SeriesPoints& l : points) {
    std::vector<RadarPoint> ring;
    for (const SeriesPoint& p : l.points) {
      // A value below the minimum would get a negative position and be drawn on the opposite side
      // of the centre, and one above the maximum would leave the circle. Such points are left out;
      // the others keep their category index, so the gap can still be recognised.
      if (p.value < domain.minimum || p.value > domain.maximum) continue;
      TAVRO_ASSIGN_OR_RETURN(const double pos, position_in_domain(reversed, p.value, domain));
      const double slot = static_cast<double>(category_slot(p.index, count, domains.categories_reversed));
      // Slot 0 points straight up and the slots run clockwise, since page y grows downwards. With
      // four categories, slot 1 has the angle 2 * pi / 4 - pi / 2 = 0 and lies to the right of the
      // centre.
      const double angle = slot * 2 * std::numbers::pi / count - std::numbers::pi / 2;
      const double x = cx + std::cos(angle) * radius * pos;
      const double y = cy + std::sin(angle) * radius * pos;
      if (!std::isfinite(x) || !std::isfinite(y)) return Err(coordinate_error("x coordinate is nonfinite"));
      ring.push_back({p.index, x, y});
    }
    // Pushed even when it holds no points, so the rings stay aligned with the collected series.
    out.push_back(std::move(ring));
  }
  return out;
}

}  // namespace tavro::chart
