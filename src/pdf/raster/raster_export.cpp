// Tested by tests/cpp/pdf/raster/raster_export_test.cpp.
#include "pdf/raster/raster_export.h"

#include <algorithm>
#include <cmath>

#include "media/jpeg_encoder.h"
#include "media/png_encoder.h"
#include "media/tiff_writer.h"

namespace tavro::pdf::raster {

namespace {

// JPEG's frame header holds 16-bit sides.
constexpr std::uint32_t kJpegSideLimit = 65536;

}  // namespace

// Adds the white that shows through, 255 − a, to each channel; no multiplication is needed because
// the colours are already premultiplied. Half-transparent red (128, 0, 0, 128) gains 127 and
// becomes (255, 127, 127).
std::vector<std::uint8_t> flatten_rgba_onto_white(const Canvas& canvas) {
  // Widened to size_t before multiplying, so the product is not computed in 32 bits.
  const std::size_t count = std::size_t{canvas.width} * canvas.height;
  std::vector<std::uint8_t> rgb(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &canvas.pixels[i * 4];
    const unsigned white = 255u - p[3];
    // The cap matters when a colour byte exceeds its alpha: 200 with alpha 100 sums to 355, which
    // the cast alone would wrap to 99.
    for (int c = 0; c < 3; ++c) rgb[i * 3 + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(std::min(p[c] + white, 255u));
  }
  return rgb;
}

std::vector<std::uint8_t> unpremultiply(Canvas canvas) {
  // Only the pixel buffer is moved out; width and height stay readable for the count below.
  std::vector<std::uint8_t> out = std::move(canvas.pixels);
  const std::size_t count = std::size_t{canvas.width} * canvas.height;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* p = &out[i * 4];
    const unsigned a = p[3];
    // Opaque pixels are already straight, and alpha 0 would divide by zero.
    if (a == 255 || a == 0) continue;
    const double alpha = a / 255.0;
    // Rounds to nearest: 50 at alpha 128 is 99.6, stored as 100. The cap keeps a colour byte above
    // its alpha within what the cast to a byte can represent.
    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::min(std::floor(p[c] / alpha + 0.5), 255.0));
  }
  return out;
}

Result<EncodedPage, RasterError> encode_page_png(const RasterPage& page, std::span<const text::LayoutFont> fonts,
                                                 double dpi, bool transparent) {
  std::optional<Canvas> canvas = render_page_pixmap(page, fonts, dpi, transparent);
  if (!canvas) return Err(RasterError::invalid_dimensions());
  // Read out now, because the canvas is given away and reset before the encoder needs its size.
  const std::uint32_t width = canvas->width, height = canvas->height;
  std::vector<std::uint8_t> straight = unpremultiply(std::move(*canvas));
  canvas.reset();
  std::optional<EncodedPage> file = media::encode_png_rgba(straight, width, height);
  if (!file) return Err(RasterError::encode_failed("PNG"));
  return std::move(*file);
}

Result<EncodedPage, RasterError> encode_page_jpeg(const RasterPage& page, std::span<const text::LayoutFont> fonts,
                                                  double dpi, std::uint8_t quality) {
  // Told from the size alone, before a canvas too wide for JPEG is painted.
  if (page_pixels(page.width, dpi) >= kJpegSideLimit || page_pixels(page.height, dpi) >= kJpegSideLimit) {
    return Err(RasterError::invalid_dimensions());
  }
  std::optional<Canvas> canvas = render_page_pixmap(page, fonts, dpi, false);
  if (!canvas) return Err(RasterError::invalid_dimensions());
  const std::uint32_t width = canvas->width, height = canvas->height;
  std::vector<std::uint8_t> rgb = flatten_rgba_onto_white(*canvas);
  // The RGB copy is complete, so the RGBA canvas is released before encoding instead of being held
  // alongside it.
  canvas.reset();
  std::optional<EncodedPage> file = media::encode_jpeg_rgb(rgb, width, height, quality);
  if (!file) return Err(RasterError::encode_failed("JPEG"));
  return std::move(*file);
}

Result<EncodedPage, RasterError> encode_pages_tiff(std::span<const RasterPage> pages,
                                                   std::span<const text::LayoutFont> fonts,
                                                   std::span<const std::size_t> selection, double dpi) {
  media::TiffWriter tiff;
  for (std::size_t index : selection) {
    // The index is used unchecked, so the selection must already have passed
    // validate_raster_request. Canvas and RGB copy live for one iteration, which keeps a single
    // page's pixels in memory at a time.
    std::optional<Canvas> canvas = render_page_pixmap(pages[index], fonts, dpi, false);
    if (!canvas) return Err(RasterError::invalid_dimensions());
    const std::vector<std::uint8_t> rgb = flatten_rgba_onto_white(*canvas);
    if (!tiff.add_page(rgb, canvas->width, canvas->height)) return Err(RasterError::encode_failed("TIFF"));
  }
  // finish is called on an rvalue: the writer is given up here and takes no further pages.
  std::optional<EncodedPage> file = std::move(tiff).finish();
  if (!file) return Err(RasterError::encode_failed("TIFF"));
  return std::move(*file);
}

Result<std::vector<EncodedPage>, RasterError> render_pages(std::span<const RasterPage> pages,
                                                           std::span<const text::LayoutFont> fonts,
                                                           const RasterOptions& options) {
  // Must come first: the indices it returns are used below to subscript pages without another
  // check.
  Result<std::vector<std::size_t>, RasterError> selection = validate_raster_request(options, pages.size());
  if (!selection) return Err(std::move(selection).error());
  std::vector<EncodedPage> files;
  // All selected pages share one file, so the result has a single element however many pages were
  // chosen.
  if (options.format == RasterFormat::Tiff) {
    Result<EncodedPage, RasterError> file = encode_pages_tiff(pages, fonts, *selection, options.dpi);
    if (!file) return Err(std::move(file).error());
    files.push_back(std::move(*file));
    return files;
  }
  for (std::size_t index : *selection) {
    Result<EncodedPage, RasterError> file =
        options.format == RasterFormat::Png
            ? encode_page_png(pages[index], fonts, options.dpi, options.transparent)
            : encode_page_jpeg(pages[index], fonts, options.dpi, options.quality);
    // Files encoded for earlier pages are discarded with the vector; the caller gets either the
    // full list or an error.
    if (!file) return Err(std::move(file).error());
    files.push_back(std::move(*file));
  }
  return files;
}

Result<std::vector<EncodedPage>, RasterError> render_all_pages(std::span<const RasterPage> pages,
                                                               std::span<const text::LayoutFont> fonts, double dpi) {
  // Checks the resolution itself instead of using validate_raster_request, so an empty page list
  // gives an empty result here and not EmptyPageSelection.
  if (!std::isfinite(dpi) || !(dpi > 0)) return Err(RasterError::invalid_dpi());
  std::vector<EncodedPage> files;
  for (const RasterPage& page : pages) {
    Result<EncodedPage, RasterError> file = encode_page_png(page, fonts, dpi, false);
    if (!file) return Err(std::move(file).error());
    files.push_back(std::move(*file));
  }
  return files;
}

std::optional<EncodedPage> render_page_to_png(std::span<const RasterPage> pages,
                                              std::span<const text::LayoutFont> fonts, std::size_t index, double dpi) {
  // Guards the subscript below. The resolution is not checked here; an unusable one shows up as a
  // page without a canvas.
  if (index >= pages.size()) return std::nullopt;
  Result<EncodedPage, RasterError> file = encode_page_png(pages[index], fonts, dpi, false);
  // The kind of error is dropped, so a caller that needs the reason has to use render_pages or
  // encode_page_png.
  if (!file) return std::nullopt;
  return std::move(*file);
}

}  // namespace tavro::pdf::raster
