// The axes of a plot area (`c:catAx`, `c:valAx`, `c:dateAx`, `c:serAx`) read into
// ChartAxis. Tested by tests/cpp/chart/chart_axis_test.cpp.
//
// Children may come in any order; each modelled child has a fixed schema position
// (axId 1 to crossAx 14) and everything unmodelled is kept raw at the running
// position. Cross-axis checks belong to the plot-area validation.
#ifndef TAVRO_CHART_CHART_AXIS_H_
#define TAVRO_CHART_CHART_AXIS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/chart_error.h"
#include "chart/chart_title.h"
#include "chart/drawingml_fragment.h"
#include "chart/number_format.h"
#include "chart/reading_frame.h"
#include "chart/retained_chart_element.h"
#include "chart/value_elements.h"
#include "core/result.h"

namespace tavro::chart {

enum class AxisKind : uint8_t { CatAx, ValAx, DateAx, SerAx };
enum class ST_AxPos : uint8_t { B, L, R, T };
enum class ST_TickMark : uint8_t { Cross, In, None, Out };
enum class ST_TickLblPos : uint8_t { High, Low, NextTo, None };
enum class ST_Orientation : uint8_t { MinMax, MaxMin };

struct AxisScaling {
  std::optional<double> log_base;  // 2 to 1000
  ST_Orientation orientation = ST_Orientation::MinMax;
  std::optional<double> max;
  std::optional<double> min;
  std::optional<ElementRecord> log_base_xml, orientation_xml, max_xml, min_xml;
  AttributeList extra_attributes;
  RetainedXml retained;  // logBase 1, orientation 2, max 3, min 4
  friend bool operator==(const AxisScaling&, const AxisScaling&) = default;
};

struct AxisGridlines {
  std::optional<ChartShapeProperties> shape_properties;
  AttributeList extra_attributes;
  RetainedXml retained;  // 0 before c:spPr, 1 after
  friend bool operator==(const AxisGridlines&, const AxisGridlines&) = default;
};

struct ChartAxis {
  AxisKind kind = AxisKind::CatAx;
  int64_t id = 0;             // within -2147483648 to 4294967295
  int64_t cross_axis_id = 0;  // the same range
  AxisScaling scaling;
  bool delete_axis = false;
  ST_AxPos position = ST_AxPos::B;
  std::optional<AxisGridlines> major_gridlines, minor_gridlines;
  std::optional<ChartTitle> title;
  std::optional<ChartNumberFormat> number_format;
  std::optional<ST_TickMark> major_tick_mark, minor_tick_mark;
  ST_TickLblPos tick_label_position = ST_TickLblPos::NextTo;
  std::optional<ChartShapeProperties> shape_properties;
  std::optional<ChartTextProperties> text_properties;
  // Records of the single-value children that were present.
  std::optional<ElementRecord> id_xml, cross_axis_id_xml, delete_xml, position_xml, major_tick_mark_xml,
      minor_tick_mark_xml, tick_label_position_xml;
  AttributeList extra_attributes;
  std::vector<std::pair<std::string, std::string>> inherited_bindings;
  RetainedXml retained;  // positions 0..14
  friend bool operator==(const ChartAxis&, const ChartAxis&) = default;
};

// "catAx", "valAx", "dateAx", "serAx"; anything else none.
std::optional<AxisKind> axis_kind_from_local_name(std::string_view local);
std::string_view axis_kind_local_name(AxisKind kind);

// A whole captured axis element. Errors: "ChartML requires ChartML axis" without an
// element; "ChartML requires c:axId" for an empty axis; "unexpected ChartML element:
// {qname}"; the namespace checks; the child readers' errors; "ChartML contains duplicate
// c:{child}"; "ChartML requires c:axId|c:scaling|c:axPos|c:crossAx"; the scaling
// checks; "missing required element: closing c:{kind}"; XmlRead.
[[nodiscard]] Result<ChartAxis, ChartError> read_axis_fragment(std::string_view raw, const NamespaceScope& scope);
// `val` as a signed decimal within -2147483648 to 4294967295, else "ChartML {local} has
// invalid @val: {text}" (or <missing>).
[[nodiscard]] Result<Recorded<int64_t>, ChartError> read_axis_id_value(std::string_view raw, std::string_view local);
// Errors: "ChartML c:logBase has invalid value: {}" outside 2 to 1000; "ChartML c:max|c:min
// has invalid value: {}" when not finite; "ChartML c:scaling has invalid value: minimum {}
// exceeds maximum {}".
[[nodiscard]] Result<void, ChartError> validate_axis_scaling(const AxisScaling& scaling);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_CHART_AXIS_H_
