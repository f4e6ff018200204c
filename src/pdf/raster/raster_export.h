// Raster export of laid-out pages: each page painted by render_page_pixmap and encoded
// as PNG (8-bit RGBA) or JPEG (baseline JFIF on white), or all of them appended to one
// multi-page TIFF (uncompressed RGB on white).
// Tested by tests/cpp/pdf/raster/raster_export_test.cpp.
//
//   RasterOptions options;
//   options.format = RasterFormat::Jpeg;
//   Result<std::vector<std::vector<std::uint8_t>>, RasterError> files = render_pages(pages, fonts, options);
//
// The pages are views of a layout result (RasterPage); a caller that holds the layout
// builds the views and passes the result's fonts. Pages are painted and encoded one at
// a time: only the encoded files accumulate.
#ifndef TAVRO_PDF_RASTER_RASTER_EXPORT_H_
#define TAVRO_PDF_RASTER_RASTER_EXPORT_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/result.h"
#include "pdf/raster/canvas.h"
#include "pdf/raster/page_painter.h"
#include "pdf/raster/raster_error.h"
#include "text/font/font_context.h"

namespace tavro::pdf::raster {

using EncodedPage = std::vector<std::uint8_t>;

// width × height × 3 bytes: each premultiplied pixel composited onto opaque white,
// (min(r + 255 − a, 255), ...).
std::vector<std::uint8_t> flatten_rgba_onto_white(const Canvas& canvas);

// width × height × 4 bytes of straight alpha: a colour byte c of a pixel with alpha a
// below 255 becomes min(⌊c / (a / 255) + 0.5⌋, 255); (0, 0, 0, 0) stays so. Works in
// the canvas's own buffer, which it takes.
std::vector<std::uint8_t> unpremultiply(Canvas canvas);

// One page as PNG, white or transparent beneath. Errors: InvalidDimensions (no
// canvas), EncodeFailed "PNG".
[[nodiscard]] Result<EncodedPage, RasterError> encode_page_png(const RasterPage& page,
                                                               std::span<const text::LayoutFont> fonts, double dpi,
                                                               bool transparent);

// One page as JPEG on white. Errors: InvalidDimensions (no canvas, or a side of
// 65,536 pixels or more), EncodeFailed "JPEG" (also for sides of 65,501 to 65,535
// pixels, beyond libjpeg-turbo's JPEG_MAX_DIMENSION of 65,500).
[[nodiscard]] Result<EncodedPage, RasterError> encode_page_jpeg(const RasterPage& page,
                                                                std::span<const text::LayoutFont> fonts, double dpi,
                                                                std::uint8_t quality);

// The selected pages, in selection order, as one TIFF. The request is assumed valid.
// Errors: InvalidDimensions (a page without canvas), EncodeFailed "TIFF" (the file
// would pass 4 GiB).
[[nodiscard]] Result<EncodedPage, RasterError> encode_pages_tiff(std::span<const RasterPage> pages,
                                                                 std::span<const text::LayoutFont> fonts,
                                                                 std::span<const std::size_t> selection, double dpi);

// The request validated (validate_raster_request), then one file per selected page for
// PNG and JPEG, or a single TIFF file. The first failing page ends it with its error.
[[nodiscard]] Result<std::vector<EncodedPage>, RasterError> render_pages(std::span<const RasterPage> pages,
                                                                         std::span<const text::LayoutFont> fonts,
                                                                         const RasterOptions& options);

// Every page as PNG on white, index for index. Errors: InvalidDpi; a page's own error
// (a page is never dropped, so that the list index stays the page index).
[[nodiscard]] Result<std::vector<EncodedPage>, RasterError> render_all_pages(std::span<const RasterPage> pages,
                                                                             std::span<const text::LayoutFont> fonts,
                                                                             double dpi);

// Page `index` as PNG on white, or nothing when there is no such page, the page has
// no canvas (also for a resolution that is not positive) or encoding fails.
std::optional<EncodedPage> render_page_to_png(std::span<const RasterPage> pages,
                                              std::span<const text::LayoutFont> fonts, std::size_t index, double dpi);

}  // namespace tavro::pdf::raster

#endif  // TAVRO_PDF_RASTER_RASTER_EXPORT_H_
