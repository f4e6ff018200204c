// Tested by tests/cpp/layout/chart/chart_legend_test.cpp.
#include "layout/chart/chart_legend.h"

#include <algorithm>
#include <utility>

#include "core/str_cat.h"
#include "layout/chart/chart_label.h"
#include "layout/chart/detail/chart_items.h"

namespace tavro::layout {

namespace {

// Places the legend as a fixed column measured from the plot rectangle's right and top edges, one
// row per series. Swatches and names go to separate lists so that the caller can draw all texts
// after the shapes.
constexpr double kLegendInsetFromRight = 58;
constexpr double kLegendInsetFromTop = 6;
constexpr double kLegendEntryPitch = 13;
constexpr double kLegendSwatchSize = 7;
constexpr double kLegendNameOffset = 10;

}  // namespace

// Only a string reference with cached text names the series; anything else falls back to its
// one-based position, so position 0 gives "Series 1".
std::string chart_series_name(const chart::ChartSeries& series, size_t position) {
  if (series.title && series.title->reference.kind == chart::ChartReferenceKind::String &&
      !series.title->reference.texts.empty())
    return series.title->reference.texts.front();
  return str_cat({"Series ", std::to_string(position + 1)});
}

Result<void, chart::ChartError> build_chart_legend(bool has_legend, const chart::PlotFamily& plot,
                                                   const chart::PlotRect& rect, text::FontContext* fonts,
                                                   std::span<const text::Color> colours,
                                                   std::vector<text::PageItem>& swatches,
                                                   std::vector<text::PageItem>& texts) {
  if (!has_legend) return {};
  // The smaller count keeps both plot.series[i] and colours[i] in range.
  const size_t entries = std::min(plot.series.size(), colours.size());
  const double x0 = rect.x + rect.width - kLegendInsetFromRight;
  for (size_t i = 0; i < entries; ++i) {
    // Rows step down by the pitch: with rect.y at 20, the third row (i = 2) starts at 20 + 6 + 26
    // = 52.
    const double y0 = rect.y + kLegendInsetFromTop + kLegendEntryPitch * static_cast<double>(i);
    swatches.push_back(
        detail::chart_filled_item(detail::chart_rect_path(x0, y0, kLegendSwatchSize, kLegendSwatchSize), colours[i]));
    if (fonts == nullptr) continue;
    // The baseline sits on the swatch's bottom edge, and the name starts 3 points right of the
    // swatch (10 - 7).
    TAVRO_ASSIGN_OR_RETURN(text::PlainText name, shape_chart_label(*fonts, chart_series_name(plot.series[i], i),
                                                                   x0 + kLegendNameOffset, y0 + kLegendSwatchSize));
    texts.push_back(std::move(name));
  }
  return {};
}

}  // namespace tavro::layout
