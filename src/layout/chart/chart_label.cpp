// Tested by tests/cpp/layout/chart/chart_label_test.cpp.
#include "layout/chart/chart_label.h"

#include <string>
#include <variant>

#include "document/text_layout_error.h"
#include "text/font/font_fallback.h"
#include "text/font/shaping_cache.h"

namespace tavro::layout {

// Turns a label string into one positioned, shaped text item. The style is settled first, because
// the face is resolved from its family, weight and slant together with the label's own characters,
// and the glyphs are then shaped in that face at the style's size. A failure in either font step
// returns a ChartError and no item. The width helper works on the finished item, so a caller that
// centres or right-aligns has to shape first and move the item afterwards.
ChartLabelStyle chart_label_style(const chart::ChartTextProperties* properties) {
  ChartLabelStyle style;
  if (properties == nullptr || properties->paragraphs.empty()) return style;
  const auto& ppr = properties->paragraphs.front().ppr;
  if (!ppr || !ppr->def_rpr) return style;
  const drawing::DrawingRunProperties& rpr = *ppr->def_rpr;
  if (rpr.latin && !rpr.latin->typeface.empty()) style.family = rpr.latin->typeface;
  // The stored size is in hundredths of a point, so 1200 becomes 12; without one the default size
  // stays.
  if (rpr.sz) style.size = *rpr.sz / 100.0;
  style.bold = rpr.b.value_or(false);
  style.italic = rpr.i.value_or(false);
  // Labels stay black whatever fill the text properties give: charts of one document
  // then read alike whether or not their colours come from the theme.
  return style;
}

Result<text::PlainText, chart::ChartError> shape_chart_label(text::FontContext& fonts, std::string_view label,
                                                            const chart::ChartTextProperties* properties, double x,
                                                            double y) {
  const ChartLabelStyle style = chart_label_style(properties);
  auto face = text::resolve_font_for_text(fonts, style.family, style.bold, style.italic, label);
  if (!face) return Err(chart::ChartError::invalid_value("chart label font", document::error_text(face.error())));
  auto glyphs = text::shape_text_run(fonts, *face, label, style.size);
  if (!glyphs)
    return Err(chart::ChartError::invalid_value("chart label shaping", document::error_text(glyphs.error())));
  text::PlainText out;
  out.glyph_ids = std::move(glyphs->glyph_ids);
  out.advances = std::move(glyphs->advances);
  out.text = std::string(label);
  out.x = x;
  // The given y is the baseline, not the top of the text, so the glyphs rise above it.
  out.baseline = y;
  out.size = style.size;
  out.color = style.color;
  out.font = *face;
  out.bold = style.bold ? 1 : 0;
  out.italic = style.italic ? 1 : 0;
  return out;
}

Result<text::PlainText, chart::ChartError> shape_chart_label(text::FontContext& fonts, std::string_view label,
                                                            double x, double y) {
  return shape_chart_label(fonts, label, nullptr, x, y);
}

double chart_label_width(const text::PlainText& label) {
  double width = 0;
  // Sums the shaped advances, so a label without glyphs has width 0.
  for (const double a : label.advances) width += a;
  return width;
}

}  // namespace tavro::layout
