// render_page_pixmap: one laid-out page painted into a premultiplied RGBA canvas at a
// resolution. The painter walks the page's items in order (later over earlier): text
// through its glyph outlines, lines, rectangles, pictures, paths with their fills and
// strokes, and groups with their transform, clip, opacity and shadows.
// Tested by tests/cpp/pdf/raster/page_painter_test.cpp.
//
//   RasterPage page{items, nullptr, 612, 792};
//   std::optional<Canvas> canvas = render_page_pixmap(page, fonts, 150, false);  // 1275 × 1651
//
// Painting never fails: an item that cannot be painted (a font not in the list, an
// inconsistent glyph run, a picture that cannot be decoded, a degenerate path, a tile
// paint, a non-finite rectangle or transform) is left out and the rest is painted.
// Only the canvas itself can be refused. Groups are walked with an explicit stack, so
// nesting depth costs heap, not call stack; the masks and layers of the groups open at
// once are held to 16 canvases' worth and 1 GiB (beyond it a clipped group is left out and a transparent or
// shadowed one paints without its opacity and shadows).
#ifndef TAVRO_PDF_RASTER_PAGE_PAINTER_H_
#define TAVRO_PDF_RASTER_PAGE_PAINTER_H_

#include <cstdint>
#include <optional>
#include <span>

#include <agg_trans_affine.h>

#include "pdf/raster/canvas.h"
#include "text/font/font_context.h"
#include "text/page_item.h"
#include "text/paint.h"

namespace tavro::pdf::raster {

// What the painter reads of a laid-out page; the views must outlive the call.
struct RasterPage {
  std::span<const text::PageItem> items;
  const text::Paint* background = nullptr;  // covers the whole page when present
  double width = 0;                         // points
  double height = 0;
};

// The pixel size of a page at `dpi`: ⌈side × dpi / 72⌉ (the scale computed first),
// negative and NaN sides giving 0, sides beyond 2^32 − 1 saturating.
std::uint32_t page_pixels(double points, double dpi);

// The canvas of `page` at `dpi`, white unless `transparent`, with the background and
// the items painted; nothing when a pixel side is 0 or above kMaxCanvasSide, the
// pixels exceed kMaxCanvasPixels, or memory runs out. Costs one
// more canvas-size buffer for each group with opacity below 1 or shadows at the
// depth where it is painted.
std::optional<Canvas> render_page_pixmap(const RasterPage& page, std::span<const text::LayoutFont> fonts, double dpi,
                                         bool transparent);

// Paints `items` onto `canvas` under `transform` (points to pixels) and `clip`.
void paint_page_items(Canvas& canvas, std::span<const text::LayoutFont> fonts, std::span<const text::PageItem> items,
                      const agg::trans_affine& transform, const CoverageMask* clip);

}  // namespace tavro::pdf::raster

#endif  // TAVRO_PDF_RASTER_PAGE_PAINTER_H_
