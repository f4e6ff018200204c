// The legend of a chart whose c:chartSpace has a c:legend: per series a 7-point colour
// square and the series name, in a fixed column inside the top-right corner of the
// plot rectangle. Tested by tests/cpp/layout/chart/chart_legend_test.cpp.
//
// Only the presence of c:legend counts; its position, overlay, entries and text
// properties do not change the drawing. The column neither wraps nor shrinks: many
// series run past the plot's bottom and long names past its right edge. A pie has one
// entry per series, like every other plot, since its slices take their series' paint.
// Linear in the series.
//
//   TAVRO_TRY(build_chart_legend(true, plot, rect, fonts, colours, swatches, texts));
#ifndef TAVRO_LAYOUT_CHART_CHART_LEGEND_H_
#define TAVRO_LAYOUT_CHART_CHART_LEGEND_H_

#include <span>
#include <string>
#include <vector>

#include "chart/chart_error.h"
#include "chart/chart_series.h"
#include "chart/plot_family.h"
#include "chart/plot_geometry.h"
#include "core/result.h"
#include "text/font/font_context.h"
#include "text/page_item.h"
#include "text/paint.h"

namespace tavro::layout {

// The first cached text of the series' c:tx string reference; "Series {position + 1}"
// without one.
std::string chart_series_name(const chart::ChartSeries& series, size_t position);

// Appends one swatch per entry to `swatches` and, when `fonts` is given, one name per
// entry to `texts`; the entries are the first min(series, colours) series. Errors:
// those of label shaping (the swatches appended before stay, the caller drops them
// with the chart).
[[nodiscard]] Result<void, chart::ChartError> build_chart_legend(bool has_legend, const chart::PlotFamily& plot,
                                                                const chart::PlotRect& rect, text::FontContext* fonts,
                                                                std::span<const text::Color> colours,
                                                                std::vector<text::PageItem>& swatches,
                                                                std::vector<text::PageItem>& texts);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CHART_CHART_LEGEND_H_
