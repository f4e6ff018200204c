// The geometry that the series shapes and the data labels both work from, computed one
// way for both so that a label sits on the point its shape draws: the stacked bands
// of line and area plots with their value mapping, and the joined and connected
// points of scatter plots with their x and y mappings. Tested through
// tests/cpp/layout/chart/chart_drawing_test.cpp and data_label_items_test.cpp.
#ifndef TAVRO_LAYOUT_CHART_DETAIL_SERIES_GEOMETRY_H_
#define TAVRO_LAYOUT_CHART_DETAIL_SERIES_GEOMETRY_H_

#include <cstdint>
#include <vector>

#include "chart/chart_error.h"
#include "chart/pie_geometry.h"
#include "chart/plot_family.h"
#include "chart/plot_geometry.h"
#include "chart/series_stacking.h"
#include "core/result.h"

namespace tavro::layout::detail {

// Line and area plots: the stacked points of every series and the value mapping.
struct CategoryBands {
  std::vector<chart::SeriesPoints> own;  // before any zero filling
  std::vector<std::vector<chart::StackedPoint>> stacked;
  uint32_t count = 0;
  chart::ValueMapping mapping;
};

// Errors: "ChartML requires c:ser"; "c:val/c:numCache" for a non-finite value; those
// of the points, the category count, the stacking and the stacked domain.
[[nodiscard]] Result<CategoryBands, chart::ChartError> category_bands(const chart::PlotFamily& plot,
                                                                     chart::BlanksMode blanks,
                                                                     const chart::ChartAxisDomains& domains);

// The tops (or bases) of `points` in plot coordinates. Errors: the mapping's.
[[nodiscard]] Result<std::vector<chart::PlotPoint>, chart::ChartError> map_band_edge(
    const std::vector<chart::StackedPoint>& points, bool top, const CategoryBands& bands, const chart::PlotRect& rect,
    bool categories_reversed);

// Scatter plots: per series the points carrying markers (both coordinates present) and
// those the lines connect (the blanks mode applied), and the two mappings.
struct ScatterFrame {
  std::vector<std::vector<chart::ScatterPoint>> joined;
  std::vector<std::vector<chart::ScatterPoint>> connected;
  chart::ValueMapping x, y;
};

// Errors: as category_bands for the values; those of the scatter points and domains.
[[nodiscard]] Result<ScatterFrame, chart::ChartError> scatter_frame(const chart::PlotFamily& plot,
                                                                   chart::BlanksMode blanks,
                                                                   const chart::ChartAxisDomains& domains);

[[nodiscard]] Result<void, chart::ChartError> check_all_series_values(const chart::PlotFamily& plot);

// The bars of a bar plot and the slices of a pie or doughnut plot with the plot's own
// options. Errors: those of bar_rectangles and pie_slices.
[[nodiscard]] Result<std::vector<chart::BarRectangle>, chart::ChartError> plot_bar_rectangles(
    const chart::PlotFamily& plot, const chart::PlotRect& rect, const chart::ChartAxisDomains& domains);
[[nodiscard]] Result<std::vector<chart::PieSlice>, chart::ChartError> plot_pie_slices(const chart::PlotFamily& plot,
                                                                                    const chart::PlotRect& rect);

}  // namespace tavro::layout::detail

#endif  // TAVRO_LAYOUT_CHART_DETAIL_SERIES_GEOMETRY_H_
