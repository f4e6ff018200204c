// Tested by tests/cpp/chart/render_view_test.cpp.
#include "chart/render_view.h"

#include <cmath>

#include "chart/plot_area.h"
#include "core/number_format.h"
#include "core/str_cat.h"

namespace tavro::chart {

namespace {

// Turns a chart box and a typed plot area into what drawing needs: an inner rectangle, the first
// plot with its axes, and the range of an axis. Domains come from the series values first, and
// linear_range then applies the axis scaling and orientation to them. Scatter plots get separate x
// and y domains, while the other plots with axes put one domain on the first value axis.
ChartError bounds_error(std::string message) {
  return ChartError::invalid_value("chart geometry bounds", std::move(message));
}

Result<AxisRange, ChartError> linear_range(const ChartAxis& axis, ValueDomain domain) {
  TAVRO_ASSIGN_OR_RETURN(const LinearAxisScale scale, linear_axis_scale(axis.scaling, domain.minimum, domain.maximum));
  return AxisRange{scale.minimum, scale.maximum, scale.orientation == ST_Orientation::MaxMin};
}

const ChartAxis* axis_with_id(const std::vector<ChartAxis>& axes, int64_t id) {
  for (const ChartAxis& a : axes)
    if (a.id == id) return &a;
  return nullptr;
}

}  // namespace

Result<PlotRect, ChartError> chart_plot_rectangle(double width, double height) {
  if (!std::isfinite(width) || !std::isfinite(height) || !(width > 0) || !(height > 0))
    return Err(bounds_error(str_cat({"x=0, y=0, width=", format_double_shortest(width),
                                     ", height=", format_double_shortest(height)})));
  const PlotRect r{kPlotMarginLeft, kPlotMarginTop, width - kPlotMarginLeft - kPlotMarginRight,
                   height - kPlotMarginTop - kPlotMarginBottom};
  // The size must exceed the two margins, not just equal them: a width of 48 leaves 48 - 36 - 12 =
  // 0 and is refused, as is a height of 40.
  if (!std::isfinite(r.x + r.width) || !std::isfinite(r.y + r.height) || !(r.width > 0) || !(r.height > 0))
    return Err(bounds_error("chart is too small for the fixed plot margins"));
  return r;
}

Result<ChartRenderView, ChartError> read_chart_render_view(const PlotArea& area) {
  if (!area.is_typed())
    return Err(ChartError::invalid_value("c:plotArea", "unsupported or combination plot area is opaque"));
  // The calls to front() below depend on this check.
  if (area.families->empty()) return Err(ChartError::missing("c:plot"));
  TAVRO_TRY(validate_chart_plot_values(area.families->front()));
  TAVRO_TRY(validate_typed_plot_area(area));
  return ChartRenderView{area.families->front(), area.axes};
}

Result<ValueDomain, ChartError> axis_value_domain(const PlotFamily& plot, int64_t axis_id, BlanksMode blanks) {
  if (plot.kind == PlotFamilyKind::Scatter) {
    TAVRO_ASSIGN_OR_RETURN(const ScatterDomains d, scatter_value_domains(plot, blanks));
    // Only the first axis id means x. Any other id, even one the plot does not list, gets the y
    // domain.
    const bool is_x = !plot.axis_ids.empty() && plot.axis_ids.front() == axis_id;
    return is_x ? d.x : d.y;
  }
  TAVRO_ASSIGN_OR_RETURN(const std::optional<ValueDomain> d, plot_value_domain(plot, blanks));
  if (!d) return Err(ChartError::invalid_value("chart axis", "axis-free plot supplied an axis"));
  return *d;
}

Result<ChartAxisDomains, ChartError> resolve_chart_axis_domains(const PlotFamily& plot,
                                                                const std::vector<ChartAxis>& axes,
                                                                BlanksMode blanks) {
  ChartAxisDomains out;
  // The first axis that is not a value axis decides the category direction, and this runs before
  // the scatter branch, so it applies to every plot kind.
  for (const ChartAxis& a : axes)
    if (a.kind != AxisKind::ValAx) {
      out.categories_reversed = a.scaling.orientation == ST_Orientation::MaxMin;
      break;
    }
  if (plot.kind == PlotFamilyKind::Scatter) {
    TAVRO_ASSIGN_OR_RETURN(const ScatterDomains d, scatter_value_domains(plot, blanks));
    // With fewer than two ids, or an id that matches no axis, the range keeps its initial value
    // and no error is raised.
    if (plot.axis_ids.size() >= 2) {
      if (const ChartAxis* x = axis_with_id(axes, plot.axis_ids[0])) {
        TAVRO_ASSIGN_OR_RETURN(out.x_axis, linear_range(*x, d.x));
      }
      if (const ChartAxis* y = axis_with_id(axes, plot.axis_ids[1])) {
        TAVRO_ASSIGN_OR_RETURN(out.y_axis, linear_range(*y, d.y));
      }
    }
    return out;
  }
  TAVRO_ASSIGN_OR_RETURN(const std::optional<ValueDomain> domain, plot_value_domain(plot, blanks));
  // Pie and doughnut plots have no domain, so any axes they carry are left unresolved.
  if (!domain) return out;
  for (const ChartAxis& a : axes)
    if (a.kind == AxisKind::ValAx) {
      TAVRO_ASSIGN_OR_RETURN(out.value_axis, linear_range(a, *domain));
      break;
    }
  return out;
}

}  // namespace tavro::chart
