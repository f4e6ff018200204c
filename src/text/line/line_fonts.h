// LineFonts: what line breaking needs of the font context, as a small interface, so
// that the breaker depends on two calls and not on how faces are loaded and cached.
// The font context provides it (ContextLineFonts, text/font/context_fonts.h); tests and
// the fuzz target provide fixed advances, so that widths are easy to count.
#ifndef TAVRO_TEXT_LINE_LINE_FONTS_H_
#define TAVRO_TEXT_LINE_LINE_FONTS_H_

#include <cstdint>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "text/font_id.h"
#include "text/font_metrics.h"
#include "text/shaped_glyphs.h"

namespace tavro::text {

class LineFonts {
 public:
  virtual ~LineFonts() = default;
  // `text` shaped in face `id` at `size` points, pair-kerned when `kerning` is set
  // (ShapedRun::kerning), through the shaping cache. Fails with FontNotFound
  // "FontId({}) not loaded" or a Shaping error; an empty text gives no glyphs without
  // looking the face up.
  [[nodiscard]] virtual Result<ShapedGlyphs, document::TextLayoutError> shape_text_run(
      FontId id, std::string_view text, double size, bool kerning) = 0;
  // The glyph count and width of what shape_text_run gives for the same arguments, the
  // same numbers and errors, for callers that need no arrays: a font context answers
  // them from its cache without copying the glyphs.
  [[nodiscard]] virtual Result<ShapedExtent, document::TextLayoutError> shaped_extent(FontId id, std::string_view text,
                                                                                      double size, bool kerning) {
    Result<ShapedGlyphs, document::TextLayoutError> shaped = shape_text_run(id, text, size, kerning);
    if (!shaped) return Err(shaped.error());
    return ShapedExtent{shaped->glyph_ids.size(), shaped->width};
  }
  // What shape_text_run gives, its glyph ids and advances appended to `glyph_ids` and
  // `advances` and its width returned, the same errors, with nothing appended on one:
  // for callers that gather the glyphs of many texts in one list.
  [[nodiscard]] virtual Result<double, document::TextLayoutError> append_shaped(FontId id, std::string_view text,
                                                                             double size, bool kerning,
                                                                             std::vector<std::uint16_t>& glyph_ids,
                                                                             std::vector<double>& advances) {
    Result<ShapedGlyphs, document::TextLayoutError> shaped = shape_text_run(id, text, size, kerning);
    if (!shaped) return Err(shaped.error());
    glyph_ids.insert(glyph_ids.end(), shaped->glyph_ids.begin(), shaped->glyph_ids.end());
    advances.insert(advances.end(), shaped->advances.begin(), shaped->advances.end());
    return shaped->width;
  }
  // The shaping of `text` cut into the segments that end at `ends` (ascending, the
  // last at text.size()), when it is known to be theirs, one after the other: what
  // shape_text_run gives each segment appended to `glyph_ids` and `advances`, the
  // count of them up to each segment's end in `glyph_ends`, and true; else false and
  // nothing appended, and the caller shapes each segment.
  virtual bool segment_glyphs(FontId /*id*/, std::string_view /*text*/, double /*size*/, bool /*kerning*/,
                              std::span<const std::size_t> /*ends*/, std::vector<std::uint16_t>& /*glyph_ids*/,
                              std::vector<double>& /*advances*/, std::vector<std::size_t>& /*glyph_ends*/) {
    return false;
  }
  // The metrics of face `id` at `size`; nothing when the face is not loaded.
  virtual std::optional<FontMetrics> font_metrics_at_size(FontId id, double size) = 0;
};

}  // namespace tavro::text

#endif  // TAVRO_TEXT_LINE_LINE_FONTS_H_
