// `c:plotArea`: typed when it holds exactly one plot element of the seven typed
// families, opaque (kept whole, nothing inside read) otherwise; and the validation of
// a typed plot area as a whole. Tested by tests/cpp/chart/plot_area_test.cpp.
#ifndef TAVRO_CHART_PLOT_AREA_H_
#define TAVRO_CHART_PLOT_AREA_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/axis_scale.h"
#include "chart/chart_axis.h"
#include "chart/chart_error.h"
#include "chart/plot_family.h"
#include "chart/reading_frame.h"
#include "core/result.h"

namespace tavro::chart {

struct PlotArea {
  static constexpr std::string_view kElement = "c:plotArea";
  AttributeList extra_attributes;  // all attributes, declarations included
  // Opaque: every child at 0. Typed: the children other than the plot element and the
  // axes, at 0 before the plot element, 1 after it, axes read + 1 after an axis.
  RetainedXml retained;
  NamespaceScope namespace_scope;  // the scope of c:plotArea, for reading kept children again
  std::vector<PlotFamilyXml> family_xml;
  std::vector<ChartAxis> axes;
  std::optional<std::vector<PlotFamily>> families;  // absent: opaque
  bool is_typed() const { return families.has_value(); }
  friend bool operator==(const PlotArea&, const PlotArea&) = default;
};

// Errors: those of the retained reader ("ChartML requires c:plotArea", "unexpected
// ChartML element: {qname}", "missing required element: closing c:plotArea"); "unexpected
// ChartML element: {qname}" outside the chart namespace; for a typed view the family and
// axis readers' errors and validate_typed_plot_area.
[[nodiscard]] Result<PlotArea, ChartError> read_plot_area(std::string_view raw, const NamespaceScope& chart_scope);

// The plot element names that count ("areaChart" ... "bubbleChart").
bool is_plot_element_name(std::string_view local);

// Errors: "ChartML c:plotArea has invalid value: opaque plot area has no typed validation
// view" / "typed plot area requires exactly one plot family" / "pie and doughnut plot
// areas must not own axes" / "axis-owned plot requires exactly 2 axes, found {n}";
// validate_axis_ids; the plot value checks; "ChartML c:axId has invalid value: plot
// references missing axis {id}".
[[nodiscard]] Result<void, ChartError> validate_typed_plot_area(const PlotArea& area);
// Unique ids and mutually crossing pairs. Errors: "ChartML contains duplicate c:axId {id}";
// "ChartML c:crossAx has invalid value: axis {a} crosses itself" / "axis {a} references
// missing axis {c}" / "axis {a} references {c}, which references {x}".
[[nodiscard]] Result<void, ChartError> validate_axis_ids(const std::vector<ChartAxis>& axes);

struct LinearAxisScale {
  double minimum = 0;
  double maximum = 0;
  ST_Orientation orientation = ST_Orientation::MinMax;
  friend bool operator==(const LinearAxisScale&, const LinearAxisScale&) = default;
};
// The drawn bounds of a linear axis over data from `low` to `high`. Errors: "ChartML
// c:scaling/c:logBase has invalid value: native chart rendering currently supports
// linear axes"; those of compute_nice_axis_scale.
[[nodiscard]] Result<LinearAxisScale, ChartError> linear_axis_scale(const AxisScaling& scaling, double low,
                                                                    double high);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_PLOT_AREA_H_
