#include "media/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "media/image_limits.h"
#include "support/image_files.h"

namespace tavro::media {
namespace jpeg_codec_test {

using testing::ByteVector;
using testing::JpegKind;

// A flat colour survives JPEG within a few levels.
void expect_flat(const DecodedImage& image, std::vector<int> expected) {
  const std::size_t n = expected.size();
  ASSERT_EQ(image.components, n);
  ASSERT_EQ(image.pixels.size(), std::size_t{image.width} * image.height * n);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) EXPECT_NEAR(image.pixels[i], expected[i % n], 3) << i;
}

TEST(DecodeJpeg, PixelLayouts) {
  const ByteVector rgb = testing::encode_test_jpeg(16, 16, 3, std::vector<std::uint8_t>(16 * 16 * 3, 200));
  std::optional<DecodedImage> image = decode_jpeg(rgb, JpegPixels::Rgba, kMaxJpegDecodeSide);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 16u);
  expect_flat(*image, {200, 200, 200, 255});
  image = decode_jpeg(rgb, JpegPixels::GrayOrRgb, kMaxJpegDecodeSide);
  ASSERT_TRUE(image.has_value());
  expect_flat(*image, {200, 200, 200});

  const ByteVector grey = testing::encode_test_jpeg(8, 8, 1, std::vector<std::uint8_t>(64, 60),
                                                    JpegKind::Progressive);
  image = decode_jpeg(grey, JpegPixels::Rgba, kMaxJpegDecodeSide);
  ASSERT_TRUE(image.has_value());
  expect_flat(*image, {60, 60, 60, 255});
  image = decode_jpeg(grey, JpegPixels::GrayOrRgb, kMaxJpegDecodeSide);
  ASSERT_TRUE(image.has_value());
  expect_flat(*image, {60});

  // The library writes an Adobe marker with CMYK, so the samples are read as Adobe
  // stores them, inverted (255 is no ink): 255, 255, 0, 255 is yellow.
  std::vector<std::uint8_t> cmyk;
  for (int i = 0; i < 64; ++i) cmyk.insert(cmyk.end(), {255, 255, 0, 255});
  image = decode_jpeg(testing::encode_test_jpeg(8, 8, 4, cmyk), JpegPixels::Rgba, kMaxJpegDecodeSide);
  ASSERT_TRUE(image.has_value());
  expect_flat(*image, {255, 255, 0, 255});
}

TEST(DecodeJpeg, Refusals) {
  const ByteVector rgb = testing::encode_test_jpeg(64, 32, 3, std::vector<std::uint8_t>(64 * 32 * 3, 10));
  // Cut inside the entropy-coded data: the library would pad with grey; we refuse.
  const ByteVector truncated(rgb.begin(), rgb.begin() + static_cast<std::ptrdiff_t>(rgb.size() - 40));
  EXPECT_FALSE(decode_jpeg(truncated, JpegPixels::Rgba, kMaxJpegDecodeSide).has_value());
  EXPECT_FALSE(decode_jpeg(ByteVector(rgb.begin(), rgb.begin() + 20), JpegPixels::Rgba, 100).has_value());
  EXPECT_FALSE(decode_jpeg(ByteVector{1, 2, 3}, JpegPixels::Rgba, 100).has_value());
  EXPECT_FALSE(decode_jpeg({}, JpegPixels::Rgba, 100).has_value());
  // Wider than the caller's limit.
  EXPECT_FALSE(decode_jpeg(rgb, JpegPixels::Rgba, 63).has_value());
  EXPECT_TRUE(decode_jpeg(rgb, JpegPixels::Rgba, 64).has_value());
  // A lossless frame header: the library cannot decode it.
  const ByteVector lossless = {0xFF, 0xD8, 0xFF, 0xC3, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0, 0xFF, 0xD9};
  EXPECT_FALSE(decode_jpeg(lossless, JpegPixels::Rgba, 100).has_value());
  EXPECT_FALSE(read_jpeg_header(lossless).has_value());
}

}  // namespace jpeg_codec_test
}  // namespace tavro::media
