// Small chart parts for the chart tests: series, axes and whole chart spaces built from
// their parts, so each test shows only the markup it is about.
#ifndef TAVRO_TESTS_CHART_CHART_FIXTURES_H_
#define TAVRO_TESTS_CHART_CHART_FIXTURES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/chart_error.h"
#include "chart/chart_series.h"
#include "chart/data_labels.h"
#include "chart/detail/child_loop.h"
#include "chart/reading_frame.h"
#include "core/result.h"
#include "xml/reader.h"

namespace tavro::chart::testing {

// The first two pieces end in a space so that the joined literals stay separate attributes. The
// last one has none, since chart_space closes the start tag right after it.
inline constexpr std::string_view kDecls =
    R"(xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// A numeric reference with the given points ("0:1.5 2:3" style pairs of idx:value).
inline std::string num_ref(std::string_view points, std::string_view count = "3",
                           std::string_view code = "<c:formatCode>General</c:formatCode>") {
  // The count is written as given and never checked against the points. With the default of 3, a
  // call with "0:1 1:2" therefore describes a cache of three points of which two are present.
  std::string out = "<c:numRef><c:f>Sheet1!$B$2:$B$4</c:f><c:numCache>" + std::string(code) + "<c:ptCount val=\"" +
                    std::string(count) + "\"/>";
  size_t pos = 0;
  // For "0:1.5 2:3" the first round cuts at 5 and moves pos to 6. The second finds no space, takes
  // the end of the text at 9 and sets pos to 10, which ends the loop. Empty points give a cache
  // without any c:pt.
  while (pos < points.size()) {
    size_t end = points.find(' ', pos);
    if (end == std::string_view::npos) end = points.size();
    const std::string_view p = points.substr(pos, end - pos);
    // Each pair needs its colon. Without one, colon + 1 wraps to 0 and the whole pair would land
    // in both the idx and the value.
    const size_t colon = p.find(':');
    out += "<c:pt idx=\"" + std::string(p.substr(0, colon)) + "\"><c:v>" + std::string(p.substr(colon + 1)) +
           "</c:v></c:pt>";
    pos = end + 1;
  }
  return out + "</c:numCache></c:numRef>";
}

inline std::string str_ref(std::string_view text) {
  // The text goes into the markup without escaping, so a caller must pass it already escaped for
  // XML.
  return "<c:strRef><c:f>Sheet1!$A$2</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>" +
         std::string(text) + "</c:v></c:pt></c:strCache></c:strRef>";
}

// A category/value series.
inline std::string series(int idx = 0, std::string_view extra = "") {
  const std::string n = std::to_string(idx);
  // The same number serves as idx and order, so series() and series(1) can stand in one plot
  // without clashing. The extra markup lands between c:tx and c:cat.
  return "<c:ser><c:idx val=\"" + n + "\"/><c:order val=\"" + n + "\"/><c:tx>" + str_ref("S") + "</c:tx>" +
         std::string(extra) + "<c:cat>" + str_ref("A") + "</c:cat><c:val>" + num_ref("0:1 1:2 2:3") +
         "</c:val></c:ser>";
}

// An x/y series.
inline std::string xy_series(int idx = 0) {
  const std::string n = std::to_string(idx);
  // There is no c:tx here, so a series read from this markup has no title.
  return "<c:ser><c:idx val=\"" + n + "\"/><c:order val=\"" + n + "\"/><c:xVal>" + num_ref("0:1 1:2") +
         "</c:xVal><c:yVal>" + num_ref("0:5 1:6") + "</c:yVal></c:ser>";
}

inline std::string axis(std::string_view kind, int id, int cross, std::string_view extra = "") {
  // The extra markup goes between c:axPos and c:crossAx, which is where an axis title is passed
  // in. The id and the crossing id are not checked, so a test can build an axis that points
  // nowhere.
  return "<c:" + std::string(kind) + "><c:axId val=\"" + std::to_string(id) +
         "\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"b\"/>" +
         std::string(extra) + "<c:crossAx val=\"" + std::to_string(cross) + "\"/></c:" + std::string(kind) + ">";
}

// Axis 1 crosses 2 and axis 2 crosses 1. These ids must stay the same as those in axis_ids,
// because a typed plot that names a missing axis is refused.
inline std::string axis_pair() { return axis("catAx", 1, 2) + axis("valAx", 2, 1); }
inline std::string axis_ids() { return R"(<c:axId val="1"/><c:axId val="2"/>)"; }

// The c:layout in front of the content is always there, so it counts as one extra child wherever a
// test counts what the plot area retained. The chart_extra markup, such as a title, comes before
// c:plotArea.
inline std::string chart_space(std::string_view plot_area_content, std::string_view chart_extra = "") {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         "\n<c:chartSpace " +
         std::string(kDecls) + "><c:chart>" + std::string(chart_extra) + "<c:plotArea><c:layout/>" +
         std::string(plot_area_content) + "</c:plotArea></c:chart></c:chartSpace>";
}

// The children of `<c:dLbl>inner</c:dLbl>` applied to `label` in order, as chart
// drawing applies them.
inline Result<void, ChartError> apply_data_label_children(std::string_view inner, DataLabelOverride& label) {
  const std::string raw = "<c:dLbl>" + std::string(inner) + "</c:dLbl>";
  xml::Reader reader(raw);
  // One scope serves both the loop over the children and the reading of each child, so prefixes
  // mean the same in both.
  const NamespaceScope scope = chart_default_namespace_scope();
  (void)detail::next_root_tag(reader);
  // This lives outside the callback because it carries the schema position from one child to the
  // next. A fresh value per child would make the out-of-order check pass everything.
  uint32_t order = 0;
  return detail::read_chart_children(
      reader, "dLbl", "c:dLbl", scope,
      [&](const std::optional<std::string>& local, std::string child) {
        return read_data_label_child(local, label, child, scope, order);
      },
      [](std::string) {});
}

// A numeric cache of `values` at indices 0..n-1, as chart drawing reads it.
inline ChartDataReference numeric_reference(std::vector<double> values) {
  ChartDataReference r;
  r.formula = "A1";
  r.format_code = "General";
  // The size is taken before the vector is moved from on the next line; swapping the two would
  // lose the count.
  r.point_count = static_cast<uint32_t>(values.size());
  r.numbers = std::move(values);
  return r;
}

// A series built in memory whose c:val holds `values`.
inline ChartSeries numeric_series(std::vector<double> values) {
  ChartSeries s;
  s.values.reference = numeric_reference(std::move(values));
  return s;
}

// "error: " and the text, or "ok".
template <class T>
std::string outcome(const Result<T, ChartError>& r) {
  return r ? std::string("ok") : "error: " + r.error().to_string();
}

}  // namespace tavro::chart::testing

#endif  // TAVRO_TESTS_CHART_CHART_FIXTURES_H_
