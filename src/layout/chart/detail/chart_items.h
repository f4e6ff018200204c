// The path items every chart drawing step makes: filled and stroked paths, the
// two-point mark line, the closed rectangle, and the fixed grey and black of axes.
// Tested through tests/cpp/layout/chart/chart_drawing_test.cpp.
#ifndef TAVRO_LAYOUT_CHART_DETAIL_CHART_ITEMS_H_
#define TAVRO_LAYOUT_CHART_DETAIL_CHART_ITEMS_H_

#include <optional>

#include "chart/plot_geometry.h"
#include "text/page_item.h"
#include "text/paint.h"
#include "text/path.h"

namespace tavro::layout::detail {

inline constexpr text::Color kChartGridGrey{0.82, 0.82, 0.82, 1.0};
inline constexpr text::Color kChartAxisBlack{0, 0, 0, 1.0};

inline text::Point chart_page_point(chart::PlotPoint p) { return {p.x, p.y}; }

// Solid fill, no stroke.
text::PageItem chart_filled_item(text::Path path, const text::Color& colour);
// Solid stroke (no dash, butt caps, mitred joins), optionally a solid fill.
text::PageItem chart_stroked_item(text::Path path, const text::Color& colour, double width,
                                  std::optional<text::Color> fill = std::nullopt);
// A two-point stroked path.
text::PageItem chart_mark_line(chart::PlotPoint from, chart::PlotPoint to, const text::Color& colour, double width);
// MoveTo the top-left corner, LineTo the others clockwise, Close.
text::Path chart_rect_path(double x, double y, double w, double h);

}  // namespace tavro::layout::detail

#endif  // TAVRO_LAYOUT_CHART_DETAIL_CHART_ITEMS_H_
