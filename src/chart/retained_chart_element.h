// A chart element kept untyped (`c:title`, `c:legend`, an opaque `c:plotArea`): its
// attributes and all its children as raw XML in document order. Tested by
// tests/cpp/chart/chart_axis_test.cpp.
#ifndef TAVRO_CHART_RETAINED_CHART_ELEMENT_H_
#define TAVRO_CHART_RETAINED_CHART_ELEMENT_H_

#include <string>
#include <string_view>

#include "chart/chart_error.h"
#include "chart/reading_frame.h"
#include "core/result.h"

namespace tavro::chart {

struct RetainedChartElement {
  AttributeList extra_attributes;  // all attributes, declarations included
  RetainedXml retained;            // every child and text-like event, all at position 0
  friend bool operator==(const RetainedChartElement&, const RetainedChartElement&) = default;
};

// Errors: "ChartML requires {display}" without an element; "unexpected ChartML element:
// {qname}" for a root whose local name is not `local`; the xmlns:c check; "missing
// required element: closing {display}"; XmlRead.
[[nodiscard]] Result<RetainedChartElement, ChartError> read_retained_chart_element(std::string_view raw,
                                                                                   std::string_view local,
                                                                                   std::string_view display);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_RETAINED_CHART_ELEMENT_H_
