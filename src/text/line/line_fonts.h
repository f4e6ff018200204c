// LineFonts: what line breaking needs of the font context, as a small interface, so
// that the breaker depends on two calls and not on how faces are loaded and cached.
// The font context provides it; tests provide fixed advances.
#ifndef TAVRO_TEXT_LINE_LINE_FONTS_H_
#define TAVRO_TEXT_LINE_LINE_FONTS_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "text/font_id.h"

namespace tavro::text {

// The glyphs of one shaped text: ids in output order, x advances in points.
struct MeasuredGlyphs {
  std::vector<std::uint16_t> glyph_ids;
  std::vector<double> advances;
  double width = 0;  // sum of advances
};

// A face's vertical metrics at a size, in points; descent positive below the baseline.
struct LineFontMetrics {
  double ascent = 0;
  double descent = 0;
  double line_gap = 0;
};

class LineFonts {
 public:
  virtual ~LineFonts() = default;
  // `text` shaped in face `id` at `size` points, through the shaping cache. Fails with
  // FontNotFound "FontId({}) not loaded" or a Shaping error; an empty text gives no
  // glyphs without looking the face up.
  [[nodiscard]] virtual Result<MeasuredGlyphs, document::TextLayoutError> shape_text_run(
      FontId id, std::string_view text, double size) = 0;
  // The metrics of face `id` at `size`; nothing when the face is not loaded.
  virtual std::optional<LineFontMetrics> font_metrics_at_size(FontId id, double size) = 0;
};

}  // namespace tavro::text

#endif  // TAVRO_TEXT_LINE_LINE_FONTS_H_
