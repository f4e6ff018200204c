// Tested by tests/cpp/chart/pie_geometry_test.cpp.
//
// Each arc is split into n equal pieces of at most a quarter turn and every piece is the
// usual cubic with control arms of r * 4/3 * tan(piece / 4) along the tangents, which
// stays within a few parts in ten thousand of the circle.
#include "chart/pie_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/axis_scale.h"
#include "chart/series_values.h"

namespace tavro::chart {

namespace {

using Kind = OutlineCommand::Kind;
constexpr double kPi = std::numbers::pi;

PlotPoint on_circle(PlotPoint c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

OutlineCommand command(Kind kind, PlotPoint to = {}) { return {kind, {}, {}, to}; }

}  // namespace

void append_arc_segments(std::vector<OutlineCommand>& outline, PlotPoint centre, double radius, double start,
                         double end) {
  // A sweep is at most one turn here, so the piece count stays at most 4; the cap keeps
  // a hostile caller's angles from asking for an unbounded number of curves.
  const double pieces = std::clamp(std::ceil(std::fabs(end - start) / (kPi / 2)), 1.0, 4096.0);
  const int n = static_cast<int>(pieces);
  const double step = (end - start) / n;
  const double k = radius * 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < n; ++i) {
    const double s = start + step * i;
    const double t = s + step;
    const double ss = std::sin(s), cs = std::cos(s), st = std::sin(t), ct = std::cos(t);
    outline.push_back({Kind::CurveTo,
                       {centre.x + radius * cs - k * ss, centre.y + radius * ss + k * cs},
                       {centre.x + radius * ct + k * st, centre.y + radius * st - k * ct},
                       {centre.x + radius * ct, centre.y + radius * st}});
  }
}

Result<std::vector<PieSlice>, ChartError> pie_slices(const PieOptions& options, std::span<const ChartSeries> series,
                                                     const PlotRect& rect) {
  if (series.empty()) return Err(ChartError::missing("c:ser"));
  for (const ChartSeries& s : series)
    TAVRO_TRY(check_chart_values_finite(s.values.reference.numbers, "c:val/c:numCache"));
  const PlotPoint centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
  const double outer = std::min(rect.width, rect.height) / 2;
  const double inner = options.doughnut ? outer * options.hole_size / 100.0 : 0.0;
  const double label_radius = options.doughnut ? (outer + inner) / 2 : outer * 2 / 3;
  const double a0 = options.first_slice_angle * kPi / 180 - kPi / 2;
  std::vector<PieSlice> out;
  for (size_t position = 0; position < series.size(); ++position) {
    TAVRO_ASSIGN_OR_RETURN(const SeriesPoints points, series_numeric_cache_points(series[position].values.reference));
    double total = 0;
    for (const SeriesPoint& p : points.points) {
      if (!(p.value > 0)) continue;
      total += p.value;
      if (!std::isfinite(total))
        return Err(ChartError::invalid_value("chart geometry aggregate", "pie value total is nonfinite"));
    }
    if (!(total > 0)) continue;
    double g = a0;
    for (const SeriesPoint& p : points.points) {
      if (!(p.value > 0)) continue;
      const double e = g + p.value / total * 2 * kPi;
      PieSlice slice;
      if (options.doughnut) {
        slice.outline.push_back(command(Kind::MoveTo, on_circle(centre, outer, g)));
        append_arc_segments(slice.outline, centre, outer, g, e);
        slice.outline.push_back(command(Kind::LineTo, on_circle(centre, inner, e)));
        append_arc_segments(slice.outline, centre, inner, e, g);
      } else {
        slice.outline.push_back(command(Kind::MoveTo, centre));
        slice.outline.push_back(command(Kind::LineTo, on_circle(centre, outer, g)));
        append_arc_segments(slice.outline, centre, outer, g, e);
      }
      slice.outline.push_back(command(Kind::Close));
      const double m = (g + e) / 2;
      slice.label_anchor = on_circle(centre, label_radius, m);
      slice.inner_point = on_circle(centre, options.doughnut ? inner : 0.0, m);
      slice.outer_point = on_circle(centre, outer, m);
      slice.series_position = static_cast<uint32_t>(position);
      slice.point_index = p.index;
      out.push_back(std::move(slice));
      g = e;
    }
  }
  return out;
}

}  // namespace tavro::chart
