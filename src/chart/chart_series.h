// One `c:ser` of a plot read into a ChartSeries: index, order, name, shape properties,
// data labels and its data wrappers. Tested by tests/cpp/chart/chart_series_test.cpp.
//
// Children may come in any order; everything unmodelled is kept raw with its place in
// the schema sequence (positions 0 to 8). Linear in the bytes of the series.
#ifndef TAVRO_CHART_CHART_SERIES_H_
#define TAVRO_CHART_CHART_SERIES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/chart_error.h"
#include "chart/data_labels.h"
#include "chart/data_reference.h"
#include "chart/drawingml_fragment.h"
#include "chart/reading_frame.h"
#include "chart/value_elements.h"
#include "core/result.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::chart {

struct ChartSeries {
  static constexpr std::string_view kElement = "c:ser";
  uint32_t index = 0;
  ElementRecord index_xml;
  uint32_t order = 0;
  ElementRecord order_xml;
  std::optional<ChartDataSource> title;  // c:tx with a c:strRef
  bool title_kept_raw = false;
  std::optional<ChartShapeProperties> shape_properties;
  std::optional<DataLabelOptions> data_labels;
  std::optional<ChartDataSource> categories;  // c:cat or c:xVal
  bool categories_kept_raw = false;
  ChartDataSource values;  // c:val or c:yVal
  std::optional<ChartDataSource> bubble_sizes;
  bool bubble_sizes_kept_raw = false;
  bool uses_xy_wrappers = false;
  AttributeList extra_attributes;
  std::vector<std::pair<std::string, std::string>> inherited_bindings;
  RetainedXml retained;  // positions 0..8
  friend bool operator==(const ChartSeries&, const ChartSeries&) = default;
};

// Reads a series from a reader just after a `c:ser` start tag with content, through its
// end tag. Errors: the xmlns:a and c/a/r binding checks; "ChartML contains duplicate
// c:{child}" (c:tx, c:cat and c:xVal, c:bubbleSize before reading; "c:val or c:yVal");
// "ChartML requires c:xVal/c:numRef", "c:val/c:numRef", "c:yVal/c:numRef"; "ChartML c:ser
// has invalid value: category/value and x/y wrappers cannot be combined"; "ChartML
// requires c:idx", "c:order", "c:val"; "missing required element: closing c:ser"; and
// those of the child readers.
[[nodiscard]] Result<ChartSeries, ChartError> read_chart_series(xml::Reader& reader, const xml::Event& start_tag,
                                                                const NamespaceScope& scope);
// A whole captured `c:ser`: "ChartML requires c:ser" without an element, "ChartML requires
// c:idx" for an empty one, "unexpected ChartML element: {qname}" for another root or one
// outside the chart namespace.
[[nodiscard]] Result<ChartSeries, ChartError> read_series_fragment(std::string_view raw, const NamespaceScope& scope);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_CHART_SERIES_H_
