// The text items of charts: one label shaped in one face at one size, with its
// baseline starting at a given origin. Tested by tests/cpp/layout/chart/chart_label_test.cpp.
//
// The style comes from the text properties that apply to the label (an axis's, the
// data labels' or the legend's c:txPr): only the first paragraph's default run
// properties are read, for the Latin typeface, the size, bold, italic and a colour
// given directly (sRGB, or a system colour with its last value, modifiers applied). A
// scheme colour needs the theme, which labels do not see, and stays black; so does
// every label without a direct colour. Rotation is not part of the text model and
// labels are always drawn level.
//
//   TAVRO_ASSIGN_OR_RETURN(text::PlainText t, shape_chart_label(fonts, "Unsupported chart", 4, 9));
#ifndef TAVRO_LAYOUT_CHART_CHART_LABEL_H_
#define TAVRO_LAYOUT_CHART_CHART_LABEL_H_

#include <string>
#include <string_view>

#include "chart/chart_error.h"
#include "chart/drawingml_fragment.h"
#include "core/result.h"
#include "text/font/font_context.h"
#include "text/page_item.h"
#include "text/paint.h"

namespace tavro::layout {

inline constexpr std::string_view kChartLabelFamily = "Carlito";
inline constexpr double kChartLabelSize = 9;

struct ChartLabelStyle {
  std::string family{kChartLabelFamily};
  double size = kChartLabelSize;  // points
  bool bold = false;
  bool italic = false;
  text::Color color{0, 0, 0, 1.0};
  friend bool operator==(const ChartLabelStyle&, const ChartLabelStyle&) = default;
};

// The defaults, overridden by what the first paragraph's a:pPr/a:defRPr sets.
ChartLabelStyle chart_label_style(const chart::ChartTextProperties* properties);

// Errors: "ChartML chart label font has invalid value: {font error}"; "ChartML chart
// label shaping has invalid value: {shaping error}".
[[nodiscard]] Result<text::PlainText, chart::ChartError> shape_chart_label(text::FontContext& fonts,
                                                                          std::string_view label,
                                                                          const chart::ChartTextProperties* properties,
                                                                          double x, double y);
// Without text properties: the defaults.
[[nodiscard]] Result<text::PlainText, chart::ChartError> shape_chart_label(text::FontContext& fonts,
                                                                          std::string_view label, double x, double y);

// The advance width of a shaped label, for callers that centre or right-align it.
double chart_label_width(const text::PlainText& label);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CHART_CHART_LABEL_H_
