// paint_glyphs: a text item's glyphs filled from their outlines in the font file,
// unhinted and uncached, through HarfBuzz's outline drawing.
// Tested by tests/cpp/pdf/raster/page_painter_test.cpp.
#ifndef TAVRO_PDF_RASTER_GLYPH_PAINTER_H_
#define TAVRO_PDF_RASTER_GLYPH_PAINTER_H_

#include <cstdint>
#include <span>

#include <agg_trans_affine.h>

#include "pdf/raster/detail/surface.h"
#include "text/font/font_context.h"
#include "text/paint.h"

namespace tavro::pdf::raster {

// What paint_glyphs reads of a text item. Lists shorter than the glyph list count 0
// for the glyphs they miss; y offsets and advances point up, as shaping gives them.
struct GlyphRunView {
  std::span<const std::uint16_t> glyph_ids;
  std::span<const double> x_advances;
  std::span<const double> x_offsets;
  std::span<const double> y_offsets;
  std::span<const double> y_advances;
  double x = 0;         // baseline start
  double baseline = 0;
  double size = 0;
  text::Color color;
};

// Fills every glyph of the run with the non-zero rule under `transform` and the
// surface's clip: glyph i at the pen plus its offsets (y offsets subtracted), scaled by
// size / units per em and flipped upright; the pen then moves by the advances. A face
// that cannot be parsed paints nothing; a glyph without an outline paints nothing but
// still advances. The face is parsed once per call.
void paint_glyphs(detail::Surface surface, const GlyphRunView& run, const text::LayoutFont& font,
                  const agg::trans_affine& transform);

}  // namespace tavro::pdf::raster

#endif  // TAVRO_PDF_RASTER_GLYPH_PAINTER_H_
