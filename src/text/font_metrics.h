// FontMetrics: the vertical metrics of one loaded face at one size, in points.
// Made by FontContext::font_metrics_at_size (text/font/font_context.h).
#ifndef TAVRO_TEXT_FONT_METRICS_H_
#define TAVRO_TEXT_FONT_METRICS_H_

#include <cstdint>

namespace tavro::text {

struct FontMetrics {
  double ascent = 0;          // above the baseline
  double descent = 0;         // below the baseline, positive
  double line_gap = 0;
  uint16_t units_per_em = 0;  // of the face; never 0
  friend bool operator==(const FontMetrics&, const FontMetrics&) = default;
};

}  // namespace tavro::text

#endif  // TAVRO_TEXT_FONT_METRICS_H_
