// The data labels of a chart: for every point that the series' c:dLbls (or the plot's,
// or a point's own c:dLbl) asks to label, one text of the series name, the category,
// the value, the percentage and the bubble size, placed by c:dLblPos relative to the
// point's shape. Tested by tests/cpp/layout/chart/data_label_items_test.cpp.
//
// The shapes' geometry is recomputed the way the series shapes compute it and reduced
// to one anchor per point: where the point is, and the two ends of its shape along its
// value direction. A series' own c:dLbls replaces the plot's whole, and an override
// replaces only the settings it holds. Labels use the default font and size. Linear
// in the cached points.
//
//   TAVRO_TRY(build_chart_data_labels(plot, rect, blanks, domains, fonts, texts));
#ifndef TAVRO_LAYOUT_CHART_DATA_LABEL_ITEMS_H_
#define TAVRO_LAYOUT_CHART_DATA_LABEL_ITEMS_H_

#include <optional>
#include <vector>

#include "chart/chart_error.h"
#include "chart/data_labels.h"
#include "chart/plot_family.h"
#include "chart/plot_geometry.h"
#include "chart/series_stacking.h"
#include "core/result.h"
#include "text/font/font_context.h"
#include "text/page_item.h"

namespace tavro::layout {

// Where a labelled point is: the reference point of its shape, the shape's base and
// end along its value direction, and the direction used when those coincide.
struct DataLabelAnchor {
  chart::PlotPoint point;
  chart::PlotPoint base;
  chart::PlotPoint end;
  chart::PlotPoint direction;
  friend bool operator==(const DataLabelAnchor&, const DataLabelAnchor&) = default;
};

// The baseline origin of a label at `anchor` for `position` (none: bestFit).
chart::PlotPoint data_label_origin(const DataLabelAnchor& anchor, std::optional<chart::ST_DLblPos> position);

// Appends the labels to `texts` in series order and, within a series, in cache order.
// Errors: "ChartML chart geometry aggregate has invalid value: data-label percentage
// total is nonfinite"; "ChartML requires c:dLbl/c:idx"; "ChartML contains duplicate
// c:dLbl[c:idx={n}]"; those of the geometry, the number formats, the category labels
// and label shaping.
[[nodiscard]] Result<void, chart::ChartError> build_chart_data_labels(const chart::PlotFamily& plot,
                                                                     const chart::PlotRect& rect,
                                                                     chart::BlanksMode blanks,
                                                                     const chart::ChartAxisDomains& domains,
                                                                     text::FontContext& fonts,
                                                                     std::vector<text::PageItem>& texts);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CHART_DATA_LABEL_ITEMS_H_
