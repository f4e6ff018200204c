// A chart or axis title (`c:title`): kept whole as read, with the rich text of its
// `c:tx` read into the typed DrawingML text model beside it. Tested by
// tests/cpp/chart/chart_title_test.cpp.
//
// The element keeps every attribute and child as raw XML, as the chart readers keep
// an element they do not type, and a title that is well-formed never fails the read
// of its chart. The typed rich text is an addition, read on the road of c:txPr (root
// check, typed read, write-back, foreign-content comparison), so that chart drawing
// gets the title's paragraphs and run properties without parsing DrawingML again; when
// that reading fails, its error is kept beside the raw element instead. Linear in the
// element, which is read twice.
//
//   TAVRO_ASSIGN_OR_RETURN(ChartTitle title, read_chart_title(raw, scope));
//   if (title.rich_text) draw(title.rich_text->paragraphs);
#ifndef TAVRO_CHART_CHART_TITLE_H_
#define TAVRO_CHART_CHART_TITLE_H_

#include <optional>
#include <string_view>

#include "chart/chart_error.h"
#include "chart/drawingml_fragment.h"
#include "chart/reading_frame.h"
#include "chart/retained_chart_element.h"
#include "core/result.h"

namespace tavro::chart {

struct ChartTitle {
  static constexpr std::string_view kElement = "c:title";
  RetainedChartElement element;                  // all attributes and children, raw, as read
  std::optional<ChartTextProperties> rich_text;  // c:tx/c:rich, typed; none without one or on error
  std::optional<ChartError> rich_text_error;     // why the rich text could not be typed
  friend bool operator==(const ChartTitle&, const ChartTitle&) = default;
};

// `scope` is the one in force at the title's parent. Errors: those of
// read_retained_chart_element with "title" and "c:title". The rich text's own failures
// ("ChartML contains duplicate c:tx", those of read_chart_tx_rich_text) go to
// `rich_text_error`.
[[nodiscard]] Result<ChartTitle, ChartError> read_chart_title(std::string_view raw, const NamespaceScope& scope);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_CHART_TITLE_H_
