/*
 * Checks the raster export calls from request checking to encoded files. One builder makes the
 * options for the tests, and a shared three-page document gives each page its own width, so the
 * width read back from an encoded file tells which page it holds. Requests are validated against a
 * page count, small canvases go through the pixel conversions, and rendered pages come back as
 * PNG, JPEG or TIFF bytes. Those bytes are then decoded or walked by hand to confirm page order,
 * transparency and the errors for bad input.
 */
#include "pdf/raster/raster_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/image_info.h"
#include "pdf/raster/raster_error.h"
#include "support/image_files.h"

namespace tavro::pdf::raster {
namespace raster_export_test {

using media::testing::ByteVector;

// No value for pages means no explicit selection, which covers the whole document, while an empty
// list is an explicit selection of nothing and is refused. Transparency isn't a parameter, so
// tests that need it set it on the result.
RasterOptions options(double dpi, RasterFormat format, std::optional<std::vector<std::size_t>> pages,
                      std::uint8_t quality = 90) {
  RasterOptions o;
  o.dpi = dpi;
  o.format = format;
  o.pages = std::move(pages);
  o.quality = quality;
  return o;
}

TEST(RasterRequest, ChecksInOrderWithTheirTexts) {
  using Pages = std::vector<std::size_t>;
  struct Case {
    RasterOptions request;
    std::string text;  // empty: accepted
  };
  // Several rows break two rules at once to pin which error wins: DPI comes before the empty
  // selection, that before JPEG quality, and quality before the page indices. Quality 0 passes for
  // PNG because only JPEG uses it. In {0, 5, 0} the out-of-range 5 is reported, not the repeated
  // 0.
  const std::vector<Case> cases = {
      {options(0, RasterFormat::Png, Pages{}), "raster DPI must be finite and positive"},
      {options(-1, RasterFormat::Png, std::nullopt), "raster DPI must be finite and positive"},
      {options(NAN, RasterFormat::Png, std::nullopt), "raster DPI must be finite and positive"},
      {options(INFINITY, RasterFormat::Png, std::nullopt), "raster DPI must be finite and positive"},
      {options(72, RasterFormat::Png, Pages{}), "at least one raster page is required"},
      {options(72, RasterFormat::Jpeg, Pages{}, 0), "at least one raster page is required"},
      {options(72, RasterFormat::Jpeg, std::nullopt, 0), "JPEG quality 0 is outside 1 through 100"},
      {options(72, RasterFormat::Jpeg, Pages{5}, 101), "JPEG quality 101 is outside 1 through 100"},
      {options(72, RasterFormat::Png, std::nullopt, 0), ""},
      {options(72, RasterFormat::Tiff, Pages{2, 0, 2}), "raster page index 2 was selected more than once"},
      {options(72, RasterFormat::Png, Pages{0, 5, 0}), "raster page index 5 is out of range for 3 pages"},
      {options(72, RasterFormat::Png, Pages{2, 0}), ""},
  };
  for (const Case& c : cases) {
    // With 3 pages the valid indices are 0 through 2.
    Result<std::vector<std::size_t>, RasterError> result = validate_raster_request(c.request, 3);
    if (c.text.empty()) {
      // The streamed text is evaluated only when the expectation fails, so error() isn't called on
      // a good result.
      EXPECT_TRUE(result.ok()) << error_text(result.error());
    } else {
      ASSERT_FALSE(result.ok()) << c.text;
      EXPECT_EQ(error_text(result.error()), c.text);
    }
  }
  // Without an explicit selection, a document of zero pages still counts as an empty selection.
  EXPECT_EQ(validate_raster_request(options(72, RasterFormat::Png, std::nullopt), 0).error(),
            RasterError::empty_page_selection());
  EXPECT_EQ(error_text(RasterError::invalid_dimensions()), "raster dimensions are invalid for the requested format");
  EXPECT_EQ(error_text(RasterError::encode_failed("TIFF")), "TIFF raster encoding failed");
}

TEST(RasterRequest, FormatNames) {
  EXPECT_EQ(raster_format_from_name("png"), RasterFormat::Png);
  EXPECT_EQ(raster_format_from_name("jpg"), RasterFormat::Jpeg);
  EXPECT_EQ(raster_format_from_name("jpeg"), RasterFormat::Jpeg);
  EXPECT_EQ(raster_format_from_name("tif"), RasterFormat::Tiff);
  EXPECT_EQ(raster_format_from_name("tiff"), RasterFormat::Tiff);
  // Matching is case-sensitive, so the upper-case name is unknown.
  EXPECT_EQ(raster_format_from_name("PNG"), std::nullopt);
  EXPECT_EQ(raster_format_from_name("gif"), std::nullopt);
  EXPECT_EQ(unknown_raster_format_message("PNG"), "unknown raster format \"PNG\", expected png, jpeg, or tiff");
  // A quote inside the name is escaped with a backslash, which keeps the quoted name unambiguous.
  EXPECT_EQ(unknown_raster_format_message("a\"b"), "unknown raster format \"a\\\"b\", expected png, jpeg, or tiff");
}

// Builds a canvas one pixel high whose width follows from the data at four bytes per pixel, so 16
// bytes make 4 pixels. The size must be a multiple of four.
Canvas one_pixel_canvas(std::vector<std::uint8_t> pixels) {
  Canvas c;
  // Must be read before the move below, which takes the bytes out of the parameter.
  c.width = static_cast<std::uint32_t>(pixels.size() / 4);
  c.height = 1;
  c.pixels = std::move(pixels);
  return c;
}

TEST(RasterPixels, FlattenAndUnpremultiply) {
  // Input is premultiplied, so white is added in proportion to the missing alpha: red 128 + (255 -
  // 128) = 255, green and blue 0 + 127 = 127. A fully clear pixel becomes white.
  EXPECT_EQ(flatten_rgba_onto_white(one_pixel_canvas({0, 0, 0, 0, 128, 0, 0, 128})),
            (ByteVector{255, 255, 255, 255, 127, 127}));
  // Each colour is scaled by 255 / alpha and rounded: 64 * 255 / 128 = 127.5 gives 128, and 32
  // gives 63.75, so 64. Alpha 0 yields zeros instead of a division, and opaque pixels stay
  // unchanged.
  EXPECT_EQ(unpremultiply(one_pixel_canvas({64, 32, 0, 128, 1, 0, 0, 2, 0, 0, 0, 0, 9, 8, 7, 255})),
            (ByteVector{128, 64, 0, 128, 128, 0, 0, 2, 0, 0, 0, 0, 9, 8, 7, 255}));
}

// Three pages of different widths, each with a black square at its top left.
struct Document {
  std::vector<std::vector<text::PageItem>> items;
  std::vector<RasterPage> pages;
  Document() {
    for (int i = 0; i < 3; ++i) {
      items.push_back({text::FilledRect{{0, 0, 10, 10}, {0, 0, 0, 1}}});
    }
    // Runs after the first loop so that items has stopped growing and its elements no longer move
    // while pages are made from them. At 72 dpi a point is a pixel, giving widths 20, 21 and 22.
    for (int i = 0; i < 3; ++i) pages.push_back(RasterPage{items[static_cast<std::size_t>(i)], nullptr, 20.0 + i, 30});
  }
};

// The first PNG chunk is IHDR, whose data starts with the width as a big-endian 32-bit number. A
// file that can't be read fails the expectation and yields 0.
std::uint32_t png_width(const ByteVector& file) {
  const auto chunks = media::testing::read_png_chunks(file);
  EXPECT_TRUE(chunks.has_value());
  return chunks ? media::testing::read_be32(chunks->front().data.data()) : 0;
}

TEST(RenderPages, PngSelectionOrderAndTransparency) {
  const Document doc;
  Result<std::vector<EncodedPage>, RasterError> files =
      render_pages(doc.pages, {}, options(72, RasterFormat::Png, std::vector<std::size_t>{2, 0}));
  ASSERT_TRUE(files.ok());
  ASSERT_EQ(files->size(), 2u);
  // Page 2 was selected first, so its width of 22 leads.
  EXPECT_EQ(png_width((*files)[0]), 22u);
  EXPECT_EQ(png_width((*files)[1]), 20u);

  RasterOptions transparent = options(72, RasterFormat::Png, std::vector<std::size_t>{0});
  transparent.transparent = true;
  files = render_pages(doc.pages, {}, transparent);
  ASSERT_TRUE(files.ok());
  const std::optional<media::ImageInfo> image = media::inspect_image(files->front(), "");
  ASSERT_TRUE(image.has_value());
  ASSERT_TRUE(image->alpha.has_value());
  EXPECT_EQ((*image->alpha)[0], 255);                   // the square
  // Pixel 19 is the last of the first row, beyond the 10-pixel square.
  EXPECT_EQ((*image->alpha)[19], 0);                    // unpainted
  // Samples are three per pixel; red is 0 here, not the 255 of a white background.
  EXPECT_EQ(image->samples[19 * 3], 0);
}

TEST(RenderPages, JpegOnWhite) {
  const Document doc;
  RasterOptions request = options(72, RasterFormat::Jpeg, std::nullopt, 89);
  request.transparent = true;  // ignored for JPEG
  Result<std::vector<EncodedPage>, RasterError> files = render_pages(doc.pages, {}, request);
  ASSERT_TRUE(files.ok());
  ASSERT_EQ(files->size(), 3u);
  const auto segments = media::testing::read_jpeg_segments(files->front());
  ASSERT_TRUE(segments.has_value());
  // 0xE0 is the APP0 marker.
  EXPECT_EQ(segments->front().code, 0xE0);
  const std::optional<media::ImageInfo> image = media::inspect_image(files->front(), "image/jpeg");
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 20u);

  // 1000 × 10 points at 4800 dpi is 66,667 pixels wide: too wide for JPEG.
  std::vector<text::PageItem> none;
  // JPEG stores each side in 16 bits, so 65,535 is the limit. The height is only about 667 pixels,
  // leaving the width as the sole cause of the error.
  const std::vector<RasterPage> wide = {RasterPage{none, nullptr, 1000, 10}};
  files = render_pages(wide, {}, options(4800, RasterFormat::Jpeg, std::nullopt));
  ASSERT_FALSE(files.ok());
  EXPECT_EQ(files.error(), RasterError::invalid_dimensions());
}

TEST(RenderPages, TiffDirectoryPerPageInSelectionOrder) {
  const Document doc;
  Result<std::vector<EncodedPage>, RasterError> files =
      render_pages(doc.pages, {}, options(72, RasterFormat::Tiff, std::vector<std::size_t>{1, 0}));
  ASSERT_TRUE(files.ok());
  ASSERT_EQ(files->size(), 1u);
  const ByteVector& tiff = files->front();
  // at() throws past the end, so a truncated file fails the test instead of reading stray memory.
  auto le16 = [&](std::size_t at) { return static_cast<std::uint32_t>(tiff.at(at) | tiff.at(at + 1) << 8); };
  auto le32 = [&](std::size_t at) { return le16(at) | le16(at + 2) << 16; };
  ASSERT_EQ(le16(0), 0x4949u);
  ASSERT_EQ(le16(2), 42u);
  std::vector<std::uint32_t> widths;
  // A directory is a 2-byte entry count, 12 bytes per entry, then the offset of the next
  // directory, with 0 ending the chain. The limit of 10 stops the walk if the offsets form a loop.
  for (std::uint32_t ifd = le32(4); ifd != 0 && widths.size() < 10; ifd = le32(ifd + 2 + 12 * le16(ifd))) {
    ASSERT_EQ(le16(ifd + 2), 256u);  // ImageWidth comes first
    // Within an entry the value follows 2 bytes of tag, 2 of type and 4 of count, hence the 8.
    widths.push_back(le32(ifd + 2 + 8));
  }
  EXPECT_EQ(widths, (std::vector<std::uint32_t>{21, 20}));
}

TEST(RenderAllPages, EveryPageOrAnError) {
  const Document doc;
  Result<std::vector<EncodedPage>, RasterError> files = render_all_pages(doc.pages, {}, 72);
  ASSERT_TRUE(files.ok());
  ASSERT_EQ(files->size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(png_width((*files)[i]), 20u + i);
  EXPECT_EQ(render_all_pages(doc.pages, {}, 0).error(), RasterError::invalid_dpi());
  EXPECT_EQ(render_all_pages(doc.pages, {}, NAN).error(), RasterError::invalid_dpi());
  // A page without a canvas fails the call instead of dropping out of the list.
  std::vector<RasterPage> with_empty = doc.pages;
  with_empty[1].width = 0;
  EXPECT_EQ(render_all_pages(with_empty, {}, 72).error(), RasterError::invalid_dimensions());
}

TEST(RenderPageToPng, PageOrNothing) {
  const Document doc;
  const std::optional<EncodedPage> file = render_page_to_png(doc.pages, {}, 2, 72);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(png_width(*file), 22u);
  EXPECT_FALSE(render_page_to_png(doc.pages, {}, 99, 72).has_value());
  // A zero DPI gives no file here, where render_all_pages returns an error.
  EXPECT_FALSE(render_page_to_png(doc.pages, {}, 0, 0).has_value());
}

}  // namespace raster_export_test
}  // namespace tavro::pdf::raster
