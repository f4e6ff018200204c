/*
 * Encodes RGBA pixels as PNG and checks the result at three depths: the chunks of the file, the
 * inflated scanlines, and the pixels as inspect_image decodes them. A second test covers buffers
 * that don't fit the given sides and a side of zero.
 */
#include "media/png_encoder.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "media/image_info.h"
#include "support/image_files.h"

namespace tavro::media {
namespace png_encoder_test {

using testing::ByteVector;

// Gives each channel its own pattern, so that swapped channels, rows or columns show up. Values
// wrap at 256; x = 1, y = 2 gives 7, 6, 33, 254.
ByteVector gradient(std::uint32_t w, std::uint32_t h) {
  ByteVector out;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      out.insert(out.end(), {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 3),
                             static_cast<std::uint8_t>((x ^ y) * 11), static_cast<std::uint8_t>(255 - x)});
    }
  }
  return out;
}

// Chunk layout and CRCs checked by the independent reader, the header fields read
// back, the stream inflated by zlib and the pixels decoded again.
TEST(EncodePng, FileStructureAndPixels) {
  const std::uint32_t w = 37, h = 23;
  const ByteVector pixels = gradient(w, h);
  const std::optional<ByteVector> file = encode_png_rgba(pixels, w, h);
  ASSERT_TRUE(file.has_value());
  const auto chunks = testing::read_png_chunks(*file);
  ASSERT_TRUE(chunks.has_value());
  ASSERT_EQ(chunks->size(), 3u);  // no ancillary chunk
  EXPECT_EQ((*chunks)[0].type, "IHDR");
  // The last two arguments are bit depth 8 and colour type 6, which is RGB with alpha.
  EXPECT_EQ((*chunks)[0].data, testing::png_header_data(w, h, 8, 6));
  EXPECT_EQ((*chunks)[1].type, "IDAT");
  EXPECT_EQ((*chunks)[2].type, "IEND");

  // Each scanline is one filter byte and four bytes a pixel: (37 × 4 + 1) × 23 = 3,427 bytes.
  ByteVector raw((w * 4 + 1) * h);
  uLongf size = static_cast<uLongf>(raw.size());
  ASSERT_EQ(uncompress(raw.data(), &size, (*chunks)[1].data.data(), static_cast<uLong>((*chunks)[1].data.size())),
            Z_OK);
  EXPECT_EQ(size, raw.size());
  // PNG defines filter types 0 to 4, and the type is the first byte of each scanline.
  for (std::uint32_t y = 0; y < h; ++y) EXPECT_LE(raw[y * (w * 4 + 1)], 4);

  // The decoder keeps alpha apart from colour: pixel i has its colour at i × 3 in samples and its
  // alpha at i.
  const std::optional<ImageInfo> decoded = inspect_image(*file, "");
  ASSERT_TRUE(decoded.has_value());
  ASSERT_TRUE(decoded->alpha.has_value());
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
    EXPECT_EQ(decoded->samples[i * 3 + 0], pixels[i * 4 + 0]);
    EXPECT_EQ(decoded->samples[i * 3 + 2], pixels[i * 4 + 2]);
    EXPECT_EQ((*decoded->alpha)[i], pixels[i * 4 + 3]);
  }
}

TEST(EncodePng, Refusals) {
  EXPECT_FALSE(encode_png_rgba(ByteVector(15), 2, 2).has_value());
  // An empty buffer does match 0 × 1 pixels, so this refusal comes from the zero width.
  EXPECT_FALSE(encode_png_rgba({}, 0, 1).has_value());
  EXPECT_TRUE(encode_png_rgba(ByteVector(16), 2, 2).has_value());
}

}  // namespace png_encoder_test
}  // namespace tavro::media
