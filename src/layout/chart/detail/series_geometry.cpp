// Tested through tests/cpp/layout/chart/chart_drawing_test.cpp and data_label_items_test.cpp.
#include "layout/chart/detail/series_geometry.h"

#include <utility>

namespace tavro::layout::detail {

using chart::ChartError;

// Both category_bands and scatter_frame call this before they compute anything, so stacking and
// domains work on finite cached values. An empty plot is refused first, then the first series with
// a bad value ends the loop.
Result<void, ChartError> check_all_series_values(const chart::PlotFamily& plot) {
  if (plot.series.empty()) return Err(ChartError::missing("c:ser"));
  for (const chart::ChartSeries& s : plot.series)
    TAVRO_TRY(chart::check_chart_values_finite(s.values.reference.numbers, "c:val/c:numCache"));
  return {};
}

Result<CategoryBands, ChartError> category_bands(const chart::PlotFamily& plot, chart::BlanksMode blanks,
                                                 const chart::ChartAxisDomains& domains) {
  TAVRO_TRY(check_all_series_values(plot));
  CategoryBands out;
  // These points stay unfilled so that a caller can still tell a cached point from a zero put in
  // for a blank.
  TAVRO_ASSIGN_OR_RETURN(out.own, chart::collect_series_points(plot.series));
  TAVRO_ASSIGN_OR_RETURN(out.count, chart::chart_category_count(plot.series));
  // Both branches yield a separate vector, so filling leaves out.own as it was. The fill needs the
  // category count, which is why the count is computed first.
  std::vector<chart::SeriesPoints> points =
      blanks == chart::BlanksMode::Zero ? chart::fill_blank_points_with_zero(out.own, out.count) : out.own;
  // Percent stacking implies stacking: PercentStacked sets both flags, Stacked sets only the
  // second, and other groupings set neither.
  const bool percent = plot.grouping == chart::ST_Grouping::PercentStacked;
  const bool stacked = percent || plot.grouping == chart::ST_Grouping::Stacked;
  TAVRO_ASSIGN_OR_RETURN(out.stacked, chart::stack_series_values(points, stacked, percent));
  // The domain has to follow the stacking, since values of 30 and 40 stacked in one category reach
  // 70. It is computed even when `domains` may supply the axis, so its errors refuse the plot
  // either way.
  TAVRO_ASSIGN_OR_RETURN(const chart::ValueDomain data, chart::stacked_value_domain(out.stacked));
  out.mapping = chart::value_axis_or(domains, data);
  return out;
}

Result<std::vector<chart::PlotPoint>, ChartError> map_band_edge(const std::vector<chart::StackedPoint>& run, bool top,
                                                                const CategoryBands& bands,
                                                                const chart::PlotRect& rect,
                                                                bool categories_reversed) {
  // Each point keeps its category index and the mapping gets the count of the whole plot, so a run
  // that starts at category 3 stays there instead of sliding to the first position.
  std::vector<chart::SeriesPoint> points;
  points.reserve(run.size());
  for (const chart::StackedPoint& p : run) points.push_back({p.index, top ? p.top : p.base});
  return chart::category_point_coordinates(points, bands.count, categories_reversed, rect, bands.mapping.domain,
                                           bands.mapping.reversed);
}

Result<ScatterFrame, ChartError> scatter_frame(const chart::PlotFamily& plot, chart::BlanksMode blanks,
                                               const chart::ChartAxisDomains& domains) {
  TAVRO_TRY(check_all_series_values(plot));
  ScatterFrame out;
  std::vector<double> xs, ys;
  for (const chart::ChartSeries& s : plot.series) {
    // Gap is passed here whatever `blanks` says, so marker points do not depend on the plot's
    // blanks mode; only the second call honours it.
    TAVRO_ASSIGN_OR_RETURN(std::vector<chart::ScatterPoint> j, chart::scatter_series_points(s, chart::BlanksMode::Gap));
    TAVRO_ASSIGN_OR_RETURN(std::vector<chart::ScatterPoint> c, chart::scatter_series_points(s, blanks));
    // The automatic domains are gathered from the connected points of all series, so whatever
    // points the blanks mode yields count towards the range.
    for (const chart::ScatterPoint& p : c) {
      xs.push_back(p.x);
      ys.push_back(p.y);
    }
    out.joined.push_back(std::move(j));
    out.connected.push_back(std::move(c));
  }
  if (domains.x_axis) {
    // A supplied axis wins outright: the gathered coordinates are then unused, and its direction
    // is taken along with its limits.
    out.x = {{domains.x_axis->minimum, domains.x_axis->maximum}, domains.x_axis->reversed};
  } else {
    // Only the domain is assigned, so `reversed` keeps its default.
    TAVRO_ASSIGN_OR_RETURN(out.x.domain, chart::chart_value_domain(xs, false));
  }
  if (domains.y_axis) {
    out.y = {{domains.y_axis->minimum, domains.y_axis->maximum}, domains.y_axis->reversed};
  } else {
    TAVRO_ASSIGN_OR_RETURN(out.y.domain, chart::chart_value_domain(ys, false));
  }
  return out;
}

Result<std::vector<chart::BarRectangle>, ChartError> plot_bar_rectangles(const chart::PlotFamily& plot,
                                                                         const chart::PlotRect& rect,
                                                                         const chart::ChartAxisDomains& domains) {
  // The options are filled by position, so the order here must match the members of BarOptions.
  const chart::BarOptions options{plot.direction, plot.bar_grouping, plot.gap_width, plot.overlap};
  return chart::bar_rectangles(options, plot.series, rect, domains);
}

Result<std::vector<chart::PieSlice>, ChartError> plot_pie_slices(const chart::PlotFamily& plot,
                                                                 const chart::PlotRect& rect) {
  // The flag in the middle is true for a doughnut only; the hole size is passed for both kinds.
  const chart::PieOptions options{plot.first_slice_angle, plot.kind == chart::PlotFamilyKind::Doughnut,
                                  plot.doughnut_hole_size};
  return chart::pie_slices(options, plot.series, rect);
}

}  // namespace tavro::layout::detail
