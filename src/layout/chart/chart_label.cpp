// Tested by tests/cpp/layout/chart/chart_label_test.cpp.
#include "layout/chart/chart_label.h"

#include <string>

#include "document/text_layout_error.h"
#include "text/font/font_fallback.h"
#include "text/font/shaping_cache.h"

namespace tavro::layout {

Result<text::PlainText, chart::ChartError> shape_chart_label(text::FontContext& fonts, std::string_view label,
                                                            double x, double y) {
  auto face = text::resolve_font_for_text(fonts, kChartLabelFamily, false, false, label);
  if (!face) return Err(chart::ChartError::invalid_value("chart label font", document::error_text(face.error())));
  auto glyphs = text::shape_text_run(fonts, *face, label, kChartLabelSize);
  if (!glyphs)
    return Err(chart::ChartError::invalid_value("chart label shaping", document::error_text(glyphs.error())));
  text::PlainText out;
  out.glyph_ids = std::move(glyphs->glyph_ids);
  out.advances = std::move(glyphs->advances);
  out.text = std::string(label);
  out.x = x;
  out.baseline = y;
  out.size = kChartLabelSize;
  out.color = text::Color{0, 0, 0, 1.0};
  out.font = *face;
  return out;
}

}  // namespace tavro::layout
