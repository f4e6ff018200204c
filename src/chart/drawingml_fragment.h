// The DrawingML a chart holds (`c:spPr` shape properties, `c:txPr` text bodies), kept
// as raw XML for now. Tested by tests/cpp/chart/drawingml_fragment_test.cpp.
//
// Each is read through one function here, which checks the fragment's root the way
// the typed readers will and keeps the bytes; when the typed DrawingML readers are
// available these two functions become their callers and the records their results.
#ifndef TAVRO_CHART_DRAWINGML_FRAGMENT_H_
#define TAVRO_CHART_DRAWINGML_FRAGMENT_H_

#include <string>
#include <string_view>

#include "chart/chart_error.h"
#include "chart/reading_frame.h"
#include "core/result.h"

namespace tavro::chart {

struct ChartShapeProperties {
  std::string xml;  // the whole c:spPr element as it appeared
  friend bool operator==(const ChartShapeProperties&, const ChartShapeProperties&) = default;
};

struct ChartTextProperties {
  std::string xml;  // the whole c:txPr element as it appeared
  friend bool operator==(const ChartTextProperties&, const ChartTextProperties&) = default;
};

// Errors: "ChartML requires XML root" for bytes without an element; "ChartML {qname}
// has invalid @xmlns:a: {uri}" for a root that binds a to another namespace; XmlRead.
[[nodiscard]] Result<ChartShapeProperties, ChartError> read_chart_shape_properties(std::string_view raw,
                                                                                   const NamespaceScope& scope);
[[nodiscard]] Result<ChartTextProperties, ChartError> read_chart_text_properties(std::string_view raw,
                                                                                 const NamespaceScope& scope);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_DRAWINGML_FRAGMENT_H_
