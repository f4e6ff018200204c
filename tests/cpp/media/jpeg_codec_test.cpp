/*
 * Builds small JPEG files in memory, decodes them and checks the pixels, then runs the encoder and
 * reads its output segment by segment. The decoder tests take their input from
 * testing::encode_test_jpeg, while the encoder test feeds its own file to decode_jpeg as a last
 * step. Flat colours are used because JPEG loses detail, so expect_flat can compare them with a
 * small tolerance. Both sides report refusal as an empty optional, which the two Refusals tests
 * look for.
 */
#include "media/jpeg_decoder.h"
#include "media/jpeg_encoder.h"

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
  // The length of the colour is also the expected component count: four entries demand RGBA, one
  // demands grey. A failed ASSERT leaves only this helper, and the calling test goes on.
  const std::size_t n = expected.size();
  ASSERT_EQ(image.components, n);
  ASSERT_EQ(image.pixels.size(), std::size_t{image.width} * image.height * n);
  // Sample i belongs to channel i % n. With n = 4, sample 6 is the blue of the second pixel, since
  // 6 % 4 = 2.
  for (std::size_t i = 0; i < image.pixels.size(); ++i) EXPECT_NEAR(image.pixels[i], expected[i % n], 3) << i;
}

TEST(DecodeJpeg, PixelLayouts) {
  const ByteVector rgb = testing::encode_test_jpeg(16, 16, 3, std::vector<std::uint8_t>(16 * 16 * 3, 200));
  // The same file is decoded in both layouts: Rgba adds an opaque alpha of 255, GrayOrRgb keeps
  // the three colour components.
  std::optional<DecodedImage> image = decode_jpeg(rgb, JpegPixels::Rgba, kMaxJpegDecodeSide);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 16u);
  expect_flat(*image, {200, 200, 200, 255});
  image = decode_jpeg(rgb, JpegPixels::GrayOrRgb, kMaxJpegDecodeSide);
  ASSERT_TRUE(image.has_value());
  expect_flat(*image, {200, 200, 200});

  // A one-component file shows where the layouts differ: Rgba repeats the grey in three channels,
  // GrayOrRgb returns a single one.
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
  // No cyan or magenta ink leaves red and green at 255, and full yellow takes blue to 0. The last
  // 255 is the opaque alpha.
  expect_flat(*image, {255, 255, 0, 255});
}

TEST(DecodeJpeg, Refusals) {
  const ByteVector rgb = testing::encode_test_jpeg(64, 32, 3, std::vector<std::uint8_t>(64 * 32 * 3, 10));
  // Cut inside the entropy-coded data: the library would pad with grey; we refuse.
  const ByteVector truncated(rgb.begin(), rgb.begin() + static_cast<std::ptrdiff_t>(rgb.size() - 40));
  EXPECT_FALSE(decode_jpeg(truncated, JpegPixels::Rgba, kMaxJpegDecodeSide).has_value());
  // Twenty bytes end before any compressed image data, so this cut falls in the headers.
  EXPECT_FALSE(decode_jpeg(ByteVector(rgb.begin(), rgb.begin() + 20), JpegPixels::Rgba, 100).has_value());
  EXPECT_FALSE(decode_jpeg(ByteVector{1, 2, 3}, JpegPixels::Rgba, 100).has_value());
  EXPECT_FALSE(decode_jpeg({}, JpegPixels::Rgba, 100).has_value());
  // Wider than the caller's limit.
  EXPECT_FALSE(decode_jpeg(rgb, JpegPixels::Rgba, 63).has_value());
  // The side limit is inclusive: an image 64 wide passes at 64 and fails at 63.
  EXPECT_TRUE(decode_jpeg(rgb, JpegPixels::Rgba, 64).has_value());
  // A lossless frame header: the library cannot decode it.
  const ByteVector lossless = {0xFF, 0xD8, 0xFF, 0xC3, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0, 0xFF, 0xD9};
  EXPECT_FALSE(decode_jpeg(lossless, JpegPixels::Rgba, 100).has_value());
  // These bytes hold no scan either, so the header reader is asked too: it shows that the frame
  // type alone is enough for a refusal.
  EXPECT_FALSE(read_jpeg_header(lossless).has_value());
}


// The quantisation tables of the JPEG standard's Annex K in zigzag order, as a file
// stores them.
constexpr std::uint8_t kLuminanceZigzag[8] = {16, 11, 12, 14, 12, 10, 16, 14};

// Gives the first segment with this code, or null when there is none, which the encoder test also
// uses to prove a segment absent. The pointer leads into the vector and is good only while that
// vector lives unchanged.
const testing::JpegSegment* find_segment(const std::vector<testing::JpegSegment>& segments, std::uint8_t code) {
  for (const auto& s : segments) {
    if (s.code == code) return &s;
  }
  return nullptr;
}

TEST(EncodeJpeg, JfifHeaderFrameAndTables) {
  const std::uint32_t w = 20, h = 10;
  const ByteVector rgb(w * h * 3, 128);
  struct Case {
    int quality;
    // Sampling factors, horizontal in the high half and vertical in the low: 0x22 against a chroma
    // of 0x11 halves the chroma both ways, 0x11 keeps it at full size. Qualities 89 and 90 sit on
    // either side of the change.
    std::uint8_t luma_sampling;
    int first_luma_entry;
  };
  // Entry 16 scaled: 5000 / 10 = 500 → (16 × 500 + 50) / 100 = 80; 200 − 2 × 50 = 100 → 16;
  // 200 − 178 = 22 → (352 + 50) / 100 = 4; 20 → 3; 200 − 2 × 100 = 0 → 0, clamped to 1.
  const std::vector<Case> cases = {{10, 0x22, 80}, {50, 0x22, 16}, {89, 0x22, 4}, {90, 0x11, 3}, {100, 0x11, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quality);
    const std::optional<ByteVector> file = encode_jpeg_rgb(rgb, w, h, c.quality);
    ASSERT_TRUE(file.has_value());
    const auto segments = testing::read_jpeg_segments(*file);
    ASSERT_TRUE(segments.has_value());
    ASSERT_FALSE(segments->empty());
    const testing::JpegSegment& app0 = segments->front();
    EXPECT_EQ(app0.code, 0xE0);
    // "JFIF\0", version 1.02, units 0, density 1 × 1, no thumbnail.
    EXPECT_EQ(app0.data, (ByteVector{'J', 'F', 'I', 'F', 0, 1, 2, 0, 0, 1, 0, 1, 0, 0}));
    // 0xC2 would start a progressive frame; the encoder has to write a baseline one, 0xC0.
    EXPECT_EQ(find_segment(*segments, 0xC2), nullptr);
    EXPECT_EQ(find_segment(*segments, 0xDD), nullptr);  // no restart interval
    const testing::JpegSegment* frame = find_segment(*segments, 0xC0);
    ASSERT_NE(frame, nullptr);
    // Six fixed bytes (precision, two each for height and width, component count) come before
    // three per component: id, sampling, table number. Index 7 is therefore the sampling of the
    // first component and index 10 that of the second.
    ASSERT_EQ(frame->data.size(), 6u + 3 * 3);
    EXPECT_EQ(frame->data[0], 8);
    EXPECT_EQ(frame->data[5], 3);
    EXPECT_EQ(frame->data[7], c.luma_sampling);
    EXPECT_EQ(frame->data[10], 0x11);
    const testing::JpegSegment* tables = find_segment(*segments, 0xDB);
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(tables->data[0], 0);  // 8-bit table 0
    EXPECT_EQ(tables->data[1], c.first_luma_entry);
    // Quality 50 gives a scale of 100, which leaves the table as it is: (16 × 100 + 50) / 100 =
    // 16. The copy starts at 1 to skip the table number.
    if (c.quality == 50) {
      EXPECT_EQ(ByteVector(tables->data.begin() + 1, tables->data.begin() + 9),
                ByteVector(std::begin(kLuminanceZigzag), std::end(kLuminanceZigzag)));
    }
    const std::optional<DecodedImage> back = decode_jpeg(*file, JpegPixels::GrayOrRgb, 100);
    ASSERT_TRUE(back.has_value());
    expect_flat(*back, {128, 128, 128});
  }
}

TEST(EncodeJpeg, Refusals) {
  // A 2 × 2 RGB image needs 2 × 2 × 3 = 12 bytes, so 11 is refused. The next two calls have the
  // right size and fail on quality alone, whose range is 1 to 100.
  EXPECT_FALSE(encode_jpeg_rgb(ByteVector(11), 2, 2, 90).has_value());
  EXPECT_FALSE(encode_jpeg_rgb(ByteVector(12), 2, 2, 0).has_value());
  EXPECT_FALSE(encode_jpeg_rgb(ByteVector(12), 2, 2, 101).has_value());
  // Above the library's JPEG_MAX_DIMENSION of 65,500: its error comes back as nothing.
  EXPECT_FALSE(encode_jpeg_rgb(ByteVector(65501 * 3), 65501, 1, 90).has_value());
  EXPECT_TRUE(encode_jpeg_rgb(ByteVector(12), 2, 2, 1).has_value());
}

}  // namespace jpeg_codec_test
}  // namespace tavro::media
