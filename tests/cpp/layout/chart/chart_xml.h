// Chart parts written by the chart drawing tests: series with names, categories and
// values, axes with their options, plot families, and the whole c:chartSpace.
#ifndef TAVRO_TESTS_LAYOUT_CHART_CHART_XML_H_
#define TAVRO_TESTS_LAYOUT_CHART_CHART_XML_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_space.h"

namespace tavro::layout::chart_xml {

// There is no space before the first declaration, so whoever places this in a start tag must add
// one, as chart_space does.
inline constexpr std::string_view kDecls =
    R"(xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// Writes a cached number reference whose point count and zero-based indexes come from the list, so
// the two can't disagree. Values are inserted as they stand, without XML escaping, and the cell
// formula is the same whatever the list holds.
inline std::string numbers(const std::vector<std::string>& values, std::string_view code = "General") {
  std::string out = "<c:numRef><c:f>Sheet1!$B$2</c:f><c:numCache><c:formatCode>" + std::string(code) +
                    "</c:formatCode><c:ptCount val=\"" + std::to_string(values.size()) + "\"/>";
  for (size_t i = 0; i < values.size(); ++i)
    out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + values[i] + "</c:v></c:pt>";
  return out + "</c:numCache></c:numRef>";
}

// The text counterpart of numbers, used for both series names and categories. Texts aren't escaped
// either, so a raw & or < would break the XML.
inline std::string strings(const std::vector<std::string>& texts) {
  std::string out = "<c:strRef><c:f>Sheet1!$A$2</c:f><c:strCache><c:ptCount val=\"" + std::to_string(texts.size()) +
                    "\"/>";
  for (size_t i = 0; i < texts.size(); ++i)
    out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + texts[i] + "</c:v></c:pt>";
  return out + "</c:strCache></c:strRef>";
}

// Tests fill this by position, as in {{"1", "3"}, "North", {"Qtr1", "Qtr2"}}, so a new field
// belongs at the end; one placed earlier would shift the existing initialisers.
struct Series {
  std::vector<std::string> values;
  std::string name;                     // empty: no c:tx
  std::vector<std::string> categories;  // empty: no c:cat
  std::string labels;                   // a whole c:dLbls, or empty
  bool xy = false;                      // x values 1..n in c:xVal, the values in c:yVal
};

// The children are written in schema order: idx, order, tx, dLbls, then the data. The same number
// serves as both idx and order.
inline std::string series_xml(int idx, const Series& s) {
  const std::string n = std::to_string(idx);
  std::string out = "<c:ser><c:idx val=\"" + n + "\"/><c:order val=\"" + n + "\"/>";
  if (!s.name.empty()) out += "<c:tx>" + strings({s.name}) + "</c:tx>";
  out += s.labels;
  // This branch returns early, so categories are ignored for an xy series. Three values get the x
  // values 1, 2 and 3.
  if (s.xy) {
    std::vector<std::string> xs;
    for (size_t i = 0; i < s.values.size(); ++i) xs.push_back(std::to_string(i + 1));
    return out + "<c:xVal>" + numbers(xs) + "</c:xVal><c:yVal>" + numbers(s.values) + "</c:yVal></c:ser>";
  }
  if (!s.categories.empty()) out += "<c:cat>" + strings(s.categories) + "</c:cat>";
  return out + "<c:val>" + numbers(s.values) + "</c:val></c:ser>";
}

// Numbers the series by their place in the list, from zero, so idx values are unique within one
// call. Two calls in the same chart would repeat them.
inline std::string all_series(const std::vector<Series>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) out += series_xml(static_cast<int>(i), list[i]);
  return out;
}

// One axis; `more` goes between c:axPos and c:crossAx (gridlines, numFmt, tick marks,
// tick label position, txPr in schema order).
inline std::string axis(std::string_view kind, int id, int cross, std::string_view pos, std::string_view more = "",
                        std::string_view orientation = "minMax", std::string_view scaling_extra = "") {
  // The scaling_extra text goes before c:orientation inside c:scaling, so it suits elements that
  // the schema puts there, such as c:logBase. The cross argument is the id of the other axis.
  return "<c:" + std::string(kind) + "><c:axId val=\"" + std::to_string(id) + "\"/><c:scaling>" +
         std::string(scaling_extra) + "<c:orientation val=\"" + std::string(orientation) +
         "\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"" + std::string(pos) + "\"/>" + std::string(more) +
         "<c:crossAx val=\"" + std::to_string(cross) + "\"/></c:" + std::string(kind) + ">";
}

// These ids tie a plot family to its axes, so the axis calls beside it must use 1 and 2. Being a
// std::string, it can be joined with + directly, where a string_view needs converting first.
inline const std::string kAxisIds = R"(<c:axId val="1"/><c:axId val="2"/>)";

// The plot_area text holds the plot families followed by their axes. The legend, if wanted, comes
// after c:plotArea and is placed on the right.
inline std::string chart_space(std::string_view plot_area, bool legend = false) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<c:chartSpace " + std::string(kDecls) +
         "><c:chart><c:plotArea><c:layout/>" + std::string(plot_area) + "</c:plotArea>" +
         (legend ? "<c:legend><c:legendPos val=\"r\"/></c:legend>" : "") + "</c:chart></c:chartSpace>";
}

// A part that can't be read is recorded as a test failure and gives an empty ChartSpace, so the
// calling test runs on and may report further failures that stem from this one.
inline chart::ChartSpace read_space(const std::string& xml) {
  auto space = chart::read_chart_space_part(xml);
  EXPECT_TRUE(space) << space.error().to_string();
  return space ? std::move(*space) : chart::ChartSpace{};
}

}  // namespace tavro::layout::chart_xml

#endif  // TAVRO_TESTS_LAYOUT_CHART_CHART_XML_H_
