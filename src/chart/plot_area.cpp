// Tested by tests/cpp/chart/plot_area_test.cpp.
#include "chart/plot_area.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "chart/detail/child_loop.h"
#include "chart/retained_chart_element.h"
#include "core/str_cat.h"
#include "xml/reader.h"

namespace tavro::chart {

namespace {

// Turns a captured c:plotArea into a PlotArea and checks that its plot and axes fit together.
// read_plot_area counts the children whose names stand in this table; a single one of a typed
// family sends the children through read_typed_view, and otherwise they stay raw fragments. The
// typed view ends in validate_typed_plot_area, which settles the axis pairs through
// validate_axis_ids before it looks at the plot's own axis references. linear_axis_scale stands
// apart from the reading and turns an axis's scaling and a data range into bounds for drawing.
constexpr std::array<std::string_view, 16> kPlotElementNames = {
    "areaChart", "area3DChart",   "lineChart", "line3DChart", "stockChart", "radarChart",
    "scatterChart", "pieChart",   "pie3DChart", "doughnutChart", "barChart", "bar3DChart",
    "ofPieChart", "surfaceChart", "surface3DChart", "bubbleChart"};

// Sorts the children into the plot family, axes and kept fragments in one pass in document order.
// An error here fails the whole read; it does not fall back to an opaque area.
Result<PlotArea, ChartError> read_typed_view(PlotArea area, const RetainedXml& children, PlotFamilyKind kind) {
  const std::string_view plot_name = plot_family_local_name(kind);
  std::vector<PlotFamily> families;
  RetainedXml kept;
  uint32_t position = 0;
  for (const std::string& child : children.extra_xml) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> name, read_chart_fragment_root(child, area.namespace_scope));
    if (name && *name == plot_name) {
      TAVRO_ASSIGN_OR_RETURN(ReadPlotFamily read, read_plot_family(child, area.namespace_scope, kind));
      families.push_back(std::move(read.family));
      area.family_xml.push_back(std::move(read.xml));
      position = 1;
    } else if (name && axis_kind_from_local_name(*name)) {
      TAVRO_ASSIGN_OR_RETURN(ChartAxis axis, read_axis_fragment(child, area.namespace_scope));
      area.axes.push_back(std::move(axis));
      // For the children layout, barChart, catAx, valAx, spPr the position goes 0, 1, 2, 3, so
      // layout is kept at 0 and spPr at 3.
      position = static_cast<uint32_t>(std::min<size_t>(area.axes.size() + 1, UINT32_MAX));
    } else {
      kept.add(child, position);
    }
  }
  area.retained = std::move(kept);
  // Setting families is what makes the area typed, so it must come before the validation, which
  // refuses an area without it.
  area.families = std::move(families);
  TAVRO_TRY(validate_typed_plot_area(area));
  return area;
}

}  // namespace

bool is_plot_element_name(std::string_view local) {
  for (auto n : kPlotElementNames)
    if (n == local) return true;
  return false;
}

Result<PlotArea, ChartError> read_plot_area(std::string_view raw, const NamespaceScope& chart_scope) {
  TAVRO_ASSIGN_OR_RETURN(RetainedChartElement whole, read_retained_chart_element(raw, "plotArea", "c:plotArea"));
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Event> root, detail::next_root_tag(reader));
  if (!root) return Err(ChartError::missing("c:plotArea"));
  TAVRO_ASSIGN_OR_RETURN(bool in_chart, element_namespace_matches(*root, kChartNamespace, chart_scope));
  if (!in_chart) return Err(ChartError::unexpected(element_qualified_name(*root)));
  PlotArea area;
  // The children are read against the scope of c:plotArea itself, so this must be set before the
  // loop below.
  TAVRO_ASSIGN_OR_RETURN(area.namespace_scope, chart_child_namespace_scope(chart_scope, *root));
  area.extra_attributes = std::move(whole.extra_attributes);
  std::vector<std::string> plot_names;
  for (const std::string& child : whole.retained.extra_xml) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> name, read_chart_fragment_root(child, area.namespace_scope));
    // Repeats of one name count separately: two barChart children give a size of 2 and so an
    // opaque area.
    if (name && is_plot_element_name(*name)) plot_names.push_back(*name);
  }
  if (plot_names.size() == 1) {
    // A lone plot element outside the typed families, such as stockChart, has no kind here and
    // falls through to the opaque result.
    if (auto kind = plot_family_kind_from_local_name(plot_names[0]))
      return read_typed_view(std::move(area), whole.retained, *kind);
  }
  area.retained = std::move(whole.retained);
  return area;
}

Result<void, ChartError> validate_axis_ids(const std::vector<ChartAxis>& axes) {
  // The first axis of each id, so that many axes stay linear to check.
  std::unordered_map<int64_t, const ChartAxis*> first;
  // emplace leaves the first entry in place and reports false on a repeated id. The map holds
  // pointers into axes, which stays unchanged during the check.
  for (const auto& a : axes)
    if (!first.emplace(a.id, &a).second) return Err(ChartError::duplicate("c:axId " + std::to_string(a.id)));
  for (const auto& a : axes) {
    const std::string id = std::to_string(a.id);
    const std::string cross = std::to_string(a.cross_axis_id);
    // This must come before the partner lookup: an axis that crosses itself would find itself
    // there and pass as a mutual pair.
    if (a.cross_axis_id == a.id) return Err(ChartError::invalid_value("c:crossAx", str_cat({"axis ", id, " crosses itself"})));
    const auto partner = first.find(a.cross_axis_id);
    if (partner == first.end())
      return Err(ChartError::invalid_value("c:crossAx", str_cat({"axis ", id, " references missing axis ", cross})));
    // With axes 1 to 2, 2 to 3 and 3 to 2, axis 1 fails here, because its partner 2 points to 3.
    if (partner->second->cross_axis_id != a.id)
      return Err(ChartError::invalid_value(
          "c:crossAx", str_cat({"axis ", id, " references ", cross, ", which references ",
                                std::to_string(partner->second->cross_axis_id)})));
  }
  return Ok{};
}

Result<void, ChartError> validate_typed_plot_area(const PlotArea& area) {
  if (!area.families)
    return Err(ChartError::invalid_value("c:plotArea", "opaque plot area has no typed validation view"));
  if (area.families->size() != 1)
    return Err(ChartError::invalid_value("c:plotArea", "typed plot area requires exactly one plot family"));
  // Runs for pie and doughnut areas too, so a badly paired axis there is reported as such before
  // the refusal to own axes.
  TAVRO_TRY(validate_axis_ids(area.axes));
  const PlotFamily& family = area.families->front();
  TAVRO_TRY(validate_chart_plot_values(family));
  if (!plot_family_owns_axes(family.kind)) {
    if (!area.axes.empty())
      return Err(ChartError::invalid_value("c:plotArea", "pie and doughnut plot areas must not own axes"));
    return Ok{};
  }
  for (int64_t id : family.axis_ids) {
    const bool found = std::any_of(area.axes.begin(), area.axes.end(), [&](const ChartAxis& a) { return a.id == id; });
    if (!found)
      return Err(ChartError::invalid_value("c:axId", "plot references missing axis " + std::to_string(id)));
  }
  // The plot's references are already resolved, so this rejects areas with further axes: two
  // complete pairs pass validate_axis_ids but stop here with "found 4".
  if (area.axes.size() != 2)
    return Err(ChartError::invalid_value("c:plotArea", "axis-owned plot requires exactly 2 axes, found " +
                                                           std::to_string(area.axes.size())));
  return Ok{};
}

Result<LinearAxisScale, ChartError> linear_axis_scale(const AxisScaling& scaling, double low, double high) {
  if (scaling.log_base)
    return Err(ChartError::invalid_value("c:scaling/c:logBase", "native chart rendering currently supports linear axes"));
  // The data range and the optional bounds of the scaling go in together; the orientation is
  // carried over unchanged and does not swap minimum and maximum.
  TAVRO_ASSIGN_OR_RETURN(AxisScale scale, compute_nice_axis_scale(low, high, scaling.min, scaling.max));
  return LinearAxisScale{scale.minimum, scale.maximum, scaling.orientation};
}

}  // namespace tavro::chart
