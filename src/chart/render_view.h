// What makes a chart drawable and the ranges every drawing step shares: the plot
// rectangle inside the chart box, the plot and axes of a typed plot area, and the
// resolved axis ranges. Tested by tests/cpp/chart/render_view_test.cpp.
//
// Pure functions of the model; the first failure refuses the chart and the caller
// draws its placeholder instead.
//
//   chart_plot_rectangle(400, 300) -> {36, 12, 352, 260}
#ifndef TAVRO_CHART_RENDER_VIEW_H_
#define TAVRO_CHART_RENDER_VIEW_H_

#include <cstdint>
#include <vector>

#include "chart/chart_axis.h"
#include "chart/chart_error.h"
#include "chart/chart_space.h"
#include "chart/plot_family.h"
#include "chart/plot_geometry.h"
#include "chart/series_stacking.h"
#include "core/result.h"

namespace tavro::chart {

// Fixed margins of the plot inside the chart box.
inline constexpr double kPlotMarginLeft = 36;
inline constexpr double kPlotMarginTop = 12;
inline constexpr double kPlotMarginRight = 12;
inline constexpr double kPlotMarginBottom = 28;

// Errors: "ChartML chart geometry bounds has invalid value: x=0, y=0, width={w},
// height={h}" for a box that is not finite and positive; "... chart is too small for the
// fixed plot margins" when nothing is left inside the margins.
[[nodiscard]] Result<PlotRect, ChartError> chart_plot_rectangle(double width, double height);

// The plot (the first family) and an owned copy of the axes of a drawable plot area.
struct ChartRenderView {
  PlotFamily plot;
  std::vector<ChartAxis> axes;
};
// Errors: "ChartML c:plotArea has invalid value: unsupported or combination plot area is
// opaque"; "ChartML requires c:plot" without a family; validate_chart_plot_values' and
// validate_typed_plot_area's.
[[nodiscard]] Result<ChartRenderView, ChartError> read_chart_render_view(const PlotArea& area);

// The domain the axis with id `axis_id` spans before scaling. Errors: "ChartML chart
// axis has invalid value: axis-free plot supplied an axis" for pie and doughnut plots;
// those of the domain operations.
[[nodiscard]] Result<ValueDomain, ChartError> axis_value_domain(const PlotFamily& plot, int64_t axis_id,
                                                               BlanksMode blanks);
// Errors: "ChartML c:scaling/c:logBase has invalid value: native chart rendering
// currently supports linear axes"; those of the domains and the scale.
[[nodiscard]] Result<ChartAxisDomains, ChartError> resolve_chart_axis_domains(const PlotFamily& plot,
                                                                             const std::vector<ChartAxis>& axes,
                                                                             BlanksMode blanks);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_RENDER_VIEW_H_
