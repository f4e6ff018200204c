// Everything that belongs to a chart's axes: axis lines (radar spokes), gridlines,
// tick marks and the tick and category labels. Tested by
// tests/cpp/layout/chart/axis_annotations_test.cpp.
//
// Axes on the sides of the plot rectangle (bar, line, area, scatter) are drawn along
// its edges; radar axes radiate from its centre; pie and doughnut plots own none. The
// four lists are kept apart because the chart stacks them at different heights. A
// value label is its tick formatted with the axis's c:numFmt (General without one); a
// category label is the cached category text of the first series that has one for
// the category. Labels are placed by their baseline origin as a fixed table says
// (value labels 30 points left of a left axis, category labels 12 points below a
// bottom one) and shaped with the axis's c:txPr. Linear in ticks plus categories,
// the categories capped at kMaxAnnotatedCategories.
//
//   TAVRO_ASSIGN_OR_RETURN(ChartAxisAnnotations a, build_chart_axis_annotations(view, rect, blanks, &fonts));
#ifndef TAVRO_LAYOUT_CHART_AXIS_ANNOTATIONS_H_
#define TAVRO_LAYOUT_CHART_AXIS_ANNOTATIONS_H_

#include <cstdint>
#include <vector>

#include "chart/chart_axis.h"
#include "chart/chart_error.h"
#include "chart/plot_geometry.h"
#include "chart/render_view.h"
#include "chart/series_stacking.h"
#include "core/result.h"
#include "text/font/font_context.h"
#include "text/page_item.h"

namespace tavro::layout {

inline constexpr uint32_t kMaxAnnotatedCategories = 16384;

struct ChartAxisAnnotations {
  std::vector<text::PageItem> gridlines;   // below the series
  std::vector<text::PageItem> axis_lines;  // above the series; radar spokes too
  std::vector<text::PageItem> ticks;       // above the axis lines
  std::vector<text::PageItem> texts;       // tick and category labels, on top
};

// A grey 0.5-wide gridline across the plot at page coordinate `c`: horizontal for the
// axis positions l and r, vertical otherwise.
void push_gridline_item(std::vector<text::PageItem>& items, const chart::PlotRect& plot, chart::ST_AxPos position,
                        double c);
// A black 1.0-wide tick mark on the plot edge of `position` at `c`, from its inner to its
// outer end (cross 2 and 2, in 4 inside, out 4 outside); nothing for none.
void push_tick_mark_item(std::vector<text::PageItem>& items, const chart::PlotRect& plot, chart::ST_AxPos position,
                         chart::ST_TickMark kind, double c);

// `fonts` null: no labels (the geometry alone). Errors: "ChartML c:catAx annotations
// has invalid value: logical category count {n} exceeds 16384" ("c:radarChart
// annotations" for radar plots); the category count's "cached series contain no
// points"; those of the axis domain, the scale, the coordinates, the number formats,
// the category labels and label shaping.
[[nodiscard]] Result<ChartAxisAnnotations, chart::ChartError> build_chart_axis_annotations(
    const chart::ChartRenderView& view, const chart::PlotRect& rect, chart::BlanksMode blanks,
    text::FontContext* fonts);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CHART_AXIS_ANNOTATIONS_H_
