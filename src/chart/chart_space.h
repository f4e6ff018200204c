// The entry of the chart model: a chart part (root `c:chartSpace`) read into a typed,
// validated ChartSpace. Tested by tests/cpp/chart/chart_space_test.cpp.
//
// Chart parts are only read; nothing writes one back. The result is complete or there
// is none. Formulas are kept as text and never evaluated. Linear in the bytes of the
// part apart from the retained children of an opaque plot area, which are each read
// once more to find their names.
//
//   TAVRO_ASSIGN_OR_RETURN(ChartSpace space, read_chart_space_part(bytes));
#ifndef TAVRO_CHART_CHART_SPACE_H_
#define TAVRO_CHART_CHART_SPACE_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "chart/chart_error.h"
#include "chart/chart_title.h"
#include "chart/drawingml_fragment.h"
#include "chart/plot_area.h"
#include "chart/reading_frame.h"
#include "chart/retained_chart_element.h"
#include "chart/value_elements.h"
#include "core/result.h"

namespace tavro::chart {

enum class ST_DispBlanksAs : uint8_t { Gap, Zero, Span };

struct Chart {
  static constexpr std::string_view kElement = "c:chart";
  std::optional<ChartTitle> title;
  bool auto_title_deleted = false;
  PlotArea plot_area;
  std::optional<RetainedChartElement> legend;
  bool plot_visible_only = true;
  ST_DispBlanksAs display_blanks_as = ST_DispBlanksAs::Gap;
  std::optional<ElementRecord> auto_title_deleted_xml, plot_visible_only_xml, display_blanks_as_xml;
  AttributeList extra_attributes;  // all attributes, declarations included
  RetainedXml retained;            // positions 0..13
  friend bool operator==(const Chart&, const Chart&) = default;
};

struct ChartSpace {
  static constexpr std::string_view kElement = "c:chartSpace";
  Chart chart;
  std::optional<ChartShapeProperties> shape_properties;
  std::optional<ChartTextProperties> text_properties;
  AttributeList extra_attributes;  // the root's attributes that are not declarations
  AttributeList extra_namespaces;  // declarations other than xmlns:c, xmlns:a, xmlns:r
  RetainedXml retained;            // positions 0..14
  friend bool operator==(const ChartSpace&, const ChartSpace&) = default;
};

// Errors: "ChartML requires c:chartSpace" for bytes without an element; "unexpected
// ChartML element: {qname}" for another root; "ChartML chartSpace has invalid @namespace:
// {uri or <missing>}" when the root does not declare its own prefix as the chart
// namespace; the xmlns:c/a/r checks; "ChartML requires c:chart"; "ChartML contains
// duplicate c:{child}"; "missing required element: closing c:chartSpace"; and every
// error of the readers below it.
[[nodiscard]] Result<ChartSpace, ChartError> read_chart_space_part(std::string_view bytes);

// `c:dispBlanksAs`: gap, zero or span, else "ChartML dispBlanksAs has invalid @val: {}".
[[nodiscard]] Result<Recorded<ST_DispBlanksAs>, ChartError> read_display_blanks_as(std::string_view raw);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_CHART_SPACE_H_
