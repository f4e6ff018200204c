// Charts drawn into page items: the series shapes of every plot kind, the axis
// annotations, data labels and legend, the clipped series group, and the check that no
// generated path carries a non-finite point. Tested by
// tests/cpp/layout/chart/chart_drawing_test.cpp.
//
// The drawing sits in the layout because chart geometry (src/chart) comes before the
// page-item model (src/text) in the component order; everything numeric is computed
// there and only turned into paths here. A chart that cannot be drawn returns one
// ChartError and nothing else; draw_chart_or_placeholder turns that into a diagnostic
// and a placeholder, so a chart never fails the layout.
//
// Items are in the chart's frame: origin at the chart box's top-left corner, y down.
// Memory and time are linear in the cached points (arcs are at most four curves a
// turn).
//
//   auto group = draw_chart(space, 400, 300, default_chart_series_colours(n));
#ifndef TAVRO_LAYOUT_CHART_CHART_DRAWING_H_
#define TAVRO_LAYOUT_CHART_CHART_DRAWING_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_axis.h"
#include "chart/chart_error.h"
#include "chart/chart_space.h"
#include "chart/plot_geometry.h"
#include "chart/series_stacking.h"
#include "core/result.h"
#include "layout/chart/axis_annotations.h"
#include "layout/input/layout_input.h"
#include "text/font/font_context.h"
#include "text/page_item.h"
#include "text/paint.h"
#include "text/path.h"

namespace tavro::layout {

// Ranges [start, end) of positions in `indices` (of length n) that hold consecutive
// category indices; one run over everything when `connect` is set.
std::vector<std::pair<size_t, size_t>> contiguous_index_runs(std::span<const uint32_t> indices, bool connect);
// MoveTo the first point, LineTo the rest, Close when `close`; empty for no points.
text::Path polyline_path(std::span<const chart::PlotPoint> points, bool close);
// One filled circle of radius 2.5 per point.
void push_marker_items(std::vector<text::PageItem>& items, std::span<const chart::PlotPoint> points,
                       const text::Color& colour);

// The data of the plot, in drawing order. Errors: "ChartML chart series palette has
// invalid value: missing resolved colour for series {}" with fewer colours than series;
// "ChartML requires c:ser"; the value checks and geometry errors of src/chart.
[[nodiscard]] Result<std::vector<text::PageItem>, chart::ChartError> build_chart_series_shapes(
    const chart::PlotFamily& plot, const chart::PlotRect& rect, chart::BlanksMode blanks,
    const chart::ChartAxisDomains& domains, std::span<const text::Color> colours);

// Errors: "ChartML chart geometry coordinate has invalid value: generated path contains a
// nonfinite point" for the first path point (also inside groups) that is not finite.
[[nodiscard]] Result<void, chart::ChartError> check_chart_paths_finite(std::span<const text::PageItem> items);

// One colour per series until the theme's accents reach chart drawing: six steady
// accents in turn.
std::vector<text::Color> default_chart_series_colours(size_t series_count);

// The whole chart as one group in a box of `width` by `height` points: gridlines, the
// clipped series, axis lines, tick marks, legend swatches, then the texts (axis labels,
// data labels, legend names). Without `fonts` there are no texts. Errors: every
// refusal of the drawing pipeline (bounds, opaque or empty plot areas, logarithmic axes,
// no drawable data, too many categories, number formats that are not applied, label
// shaping, the errors above).
[[nodiscard]] Result<text::TransformedGroup, chart::ChartError> draw_chart(const chart::ChartSpace& space,
                                                                          double width, double height,
                                                                          std::span<const text::Color> colours,
                                                                          text::FontContext* fonts = nullptr);

// The chart's items; for a chart that cannot be drawn one diagnostic "Word chart
// relationship {rel_id}: {error}" and, when `fonts` is given and the box is finite and
// positive, the placeholder text "Unsupported chart" clipped to the box.
std::vector<text::PageItem> draw_chart_or_placeholder(const chart::ChartSpace& space, std::string_view rel_id,
                                                      double width, double height, text::FontContext* fonts,
                                                      std::vector<std::string>* diagnostics);

// The items of the chart an inline drawing names by `rel_id`, in the main story
// (`story_rel_id` empty) or in the header or footer of that relationship id: the
// placeholder (draw_chart_or_placeholder) for a chart that is missing ("relationship
// was not resolved from the document part"), failed to read (its stored message),
// whose series cannot be painted from their fills or the theme's accents, or that
// cannot be drawn, each with its diagnostic "Word chart relationship {rel_id}: {why}"
// when `diagnostics` is given.
std::vector<text::PageItem> inline_chart_items(const LayoutInput& input, std::string_view rel_id, double width,
                                               double height, text::FontContext* fonts,
                                               std::vector<std::string>* diagnostics,
                                               std::string_view story_rel_id = {});

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CHART_CHART_DRAWING_H_
