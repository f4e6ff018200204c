// The text items of charts: one label shaped in one face at one size, black, with its
// baseline starting at a given origin. Tested by tests/cpp/layout/chart/chart_label_test.cpp.
//
// Only the defaults are read so far (family "Carlito", 9 points, upright, regular);
// the text properties of axes, data labels and legends are not applied yet.
//
//   TAVRO_ASSIGN_OR_RETURN(text::PlainText t, shape_chart_label(fonts, "Unsupported chart", 4, 9));
#ifndef TAVRO_LAYOUT_CHART_CHART_LABEL_H_
#define TAVRO_LAYOUT_CHART_CHART_LABEL_H_

#include <string_view>

#include "chart/chart_error.h"
#include "core/result.h"
#include "text/font/font_context.h"
#include "text/page_item.h"

namespace tavro::layout {

inline constexpr std::string_view kChartLabelFamily = "Carlito";
inline constexpr double kChartLabelSize = 9;

// Errors: "ChartML chart label font has invalid value: {font error}"; "ChartML chart
// label shaping has invalid value: {shaping error}".
[[nodiscard]] Result<text::PlainText, chart::ChartError> shape_chart_label(text::FontContext& fonts,
                                                                          std::string_view label, double x, double y);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CHART_CHART_LABEL_H_
