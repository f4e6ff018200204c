// One paint per chart series: the series' own fill, else its line's fill, else the
// theme accent of its position (accent1 to accent6 in turn). Tested by
// tests/cpp/layout/chart/series_paints_test.cpp.
//
// Pure; linear in the series and their colour modifiers. The first series that cannot
// be painted refuses the chart.
//
//   resolve_chart_series_paints(plot.series, theme.elements.colour_scheme, kDefaultColourMap)
#ifndef TAVRO_LAYOUT_CHART_SERIES_PAINTS_H_
#define TAVRO_LAYOUT_CHART_SERIES_PAINTS_H_

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "chart/chart_error.h"
#include "chart/chart_series.h"
#include "core/result.h"
#include "drawing/colour_resolution.h"
#include "drawing/colour_scheme.h"
#include "drawing/fill.h"
#include "text/paint.h"

namespace tavro::layout {

// `name` is "fill" or "line". Errors (context "c:ser[{i}] direct {name} paint"): "solid
// fill has no colour choice"; "no concrete theme slot is available for scheme colour
// {}"; the colour resolution's text; "unsupported gradient|pattern|picture paint";
// context "a:clrScheme/a:{slot}" with "selected theme slot has no concrete sRGB or
// system fallback colour".
[[nodiscard]] Result<text::Color, chart::ChartError> resolve_series_fill_colour(const drawing::Fill& fill,
                                                                               size_t position, std::string_view name,
                                                                               const drawing::ColourScheme& scheme,
                                                                               const drawing::ColourMap& map);
// Errors: those above; "c:ser[{i}] theme accent" with the resolution's text.
[[nodiscard]] Result<std::vector<text::Color>, chart::ChartError> resolve_chart_series_paints(
    std::span<const chart::ChartSeries> series, const drawing::ColourScheme& scheme, const drawing::ColourMap& map);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CHART_SERIES_PAINTS_H_
