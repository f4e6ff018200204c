/*
 * Checks how image files become the data a PDF can hold: size, colour space, samples and optional
 * alpha. PNG files are decoded into samples with the alpha split off, while JPEG files are kept
 * byte for byte if they can be embedded and decoded otherwise. Input that cannot be taken gives an
 * empty result. The test files come from small encoders or are built and altered byte by byte
 * here, so each case can break one rule at a time.
 */
#include "media/image_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/image_files.h"

namespace tavro::media {
namespace image_info_test {

using testing::ByteVector;
using testing::JpegKind;

// The default hint suits the PNG tests. JPEG data is accepted under this hint too, but PNG data
// under a JPEG hint is refused.
std::optional<ImageInfo> inspect(const ByteVector& data, std::string_view hint = "image/png") {
  return inspect_image(data, hint);
}

// Deterministic, varied bytes.
ByteVector pattern(std::size_t count, unsigned seed = 7) {
  // The same count and seed give the same bytes, so a case can call this once for the input and
  // again for the expected samples.
  ByteVector out(count);
  unsigned state = seed;
  for (auto& b : out) {
    // Unsigned arithmetic wraps without undefined behaviour, which the generator relies on.
    state = state * 1103515245u + 12345u;
    // The higher bits are taken because the lowest bits of such a generator repeat after a few
    // steps.
    b = static_cast<std::uint8_t>(state >> 16);
  }
  return out;
}

// The pixels, palette and transparency go into a 2 x 2 file; the space, samples and alpha are what
// must come out. The palette holds three bytes per entry, the transparency one byte per palette
// entry from the first on.
struct PngCase {
  const char* name;
  std::uint8_t color_type;
  ByteVector pixels;
  ByteVector palette;
  ByteVector transparency;
  ImageColorSpace space;
  ByteVector samples;
  std::optional<ByteVector> alpha;
};

TEST(InspectImage, PngColourTypes) {
  // Alpha that is opaque throughout is dropped for RGBA but kept for grey with alpha. In the last
  // case the transparency covers entries 0 and 1 alone, so the indexes 0, 3, 7, 1 give the alpha
  // 5, 255, 255, 6.
  const std::vector<PngCase> cases = {
      {"grey", 0, {0, 128, 255, 7}, {}, {}, ImageColorSpace::DeviceGray, {0, 128, 255, 7}, std::nullopt},
      {"grey tRNS ignored", 0, {0, 1, 2, 3}, {}, {0, 0}, ImageColorSpace::DeviceGray, {0, 1, 2, 3}, std::nullopt},
      {"rgb", 2, pattern(12), {}, {}, ImageColorSpace::DeviceRGB, pattern(12), std::nullopt},
      {"rgba opaque drops alpha", 6, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 0, 0, 0, 255}, {}, {},
       ImageColorSpace::DeviceRGB, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}, std::nullopt},
      {"rgba", 6, {1, 2, 3, 10, 4, 5, 6, 255, 7, 8, 9, 0, 0, 0, 0, 128}, {}, {}, ImageColorSpace::DeviceRGB,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}, ByteVector{10, 255, 0, 128}},
      {"grey alpha opaque keeps alpha", 4, {9, 255, 8, 255, 7, 255, 6, 255}, {}, {}, ImageColorSpace::DeviceGray,
       {9, 8, 7, 6}, ByteVector{255, 255, 255, 255}},
      // Four palette entries; index 7 lies past them and paints black.
      {"palette", 3, {0, 3, 7, 1}, {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42}, {}, ImageColorSpace::DeviceRGB,
       {10, 11, 12, 40, 41, 42, 0, 0, 0, 20, 21, 22}, std::nullopt},
      {"palette tRNS", 3, {0, 3, 7, 1}, {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42}, {5, 6},
       ImageColorSpace::DeviceRGB, {10, 11, 12, 40, 41, 42, 0, 0, 0, 20, 21, 22}, ByteVector{5, 255, 255, 6}},
  };
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ImageInfo> info =
        inspect(testing::simple_png(2, 2, c.color_type, c.pixels, false, c.palette, c.transparency));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->width, 2u);
    EXPECT_EQ(info->height, 2u);
    EXPECT_FALSE(info->pass_through);
    EXPECT_EQ(info->color_space, c.space);
    EXPECT_EQ(info->samples, c.samples);
    // Comparing the optionals tells a missing alpha from one that is 255 throughout.
    EXPECT_EQ(info->alpha, c.alpha);
  }
}

// The filters, applied forwards here, come back undone; an unknown filter leaves the
// row as stored.
TEST(InspectImage, PngFilters) {
  const std::uint32_t width = 5, height = 6;
  const unsigned bpp = 3;
  const ByteVector image = pattern(width * height * bpp, 3);
  const std::size_t stride = width * bpp;
  // PNG filters take neighbours outside the image as zero. The coordinates are signed so that x -
  // bpp and y - 1 may go below zero here.
  auto at = [&](int y, int x) -> int {
    if (y < 0 || x < 0) return 0;
    return image[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)];
  };
  // One filter per row: the four predicting ones, then 9, which does not exist, then 0 for none.
  // The last two rows are stored without a predictor.
  const std::uint8_t filters[6] = {1, 2, 3, 4, 9, 0};
  ByteVector raw;
  for (int y = 0; y < static_cast<int>(height); ++y) {
    raw.push_back(filters[y]);
    for (int x = 0; x < static_cast<int>(stride); ++x) {
      // Neighbours are a whole pixel apart, not a byte, so red is predicted from red. They are
      // read from the unfiltered image, which is what a decoder has rebuilt by then.
      const int a = at(y, x - static_cast<int>(bpp)), b = at(y - 1, x), c = at(y - 1, x - static_cast<int>(bpp));
      int predictor = 0;
      switch (filters[y]) {
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) / 2; break;
        case 4: {
          // The Paeth filter picks the neighbour nearest to a + b - c, with ties going to a, then
          // b. With a = 10, b = 20 and c = 12, p is 18 and the distances are 8, 2 and 6, so b is
          // taken.
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: break;
      }
      // The difference is stored modulo 256: 5 less a predictor of 10 becomes 251, and adding 10
      // again wraps back to 5.
      raw.push_back(static_cast<std::uint8_t>(at(y, x) - predictor));
    }
  }
  const ByteVector file = testing::png_file({{"IHDR", testing::png_header_data(width, height, 8, 2)},
                                             {"IDAT", testing::zlib_compress(raw)},
                                             {"IEND", {}}});
  const std::optional<ImageInfo> info = inspect(file);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->samples, image);
}

// An interlaced picture decodes to the same samples as the same picture stored plainly,
// for sizes where some of the seven passes are empty.
TEST(InspectImage, PngAdam7MatchesPlain) {
  // At 1 x 1 only the first pass holds a pixel. At 3 x 2 the second, third and fifth are empty, as
  // they start at column 4, row 4 and row 2. An empty pass has no bytes in the stream, not even
  // filter bytes.
  for (const auto& [w, h] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 1}, {3, 2}, {13, 11}, {8, 8}, {33, 5}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const ByteVector pixels = pattern(std::size_t{w} * h * 4, w * 31 + h);
    const std::optional<ImageInfo> plain = inspect(testing::simple_png(w, h, 6, pixels, false));
    const std::optional<ImageInfo> interlaced = inspect(testing::simple_png(w, h, 6, pixels, true));
    ASSERT_TRUE(plain.has_value());
    ASSERT_TRUE(interlaced.has_value());
    EXPECT_EQ(interlaced->samples, plain->samples);
    EXPECT_EQ(interlaced->alpha, plain->alpha);
    // Opaque RGBA would lose its alpha, so this relies on the pattern giving each size at least
    // one alpha value below 255.
    ASSERT_TRUE(interlaced->alpha.has_value());
    // Two equal results could share one mistake, so alpha and red are also compared with the
    // source: four bytes per pixel there, three in the samples.
    for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
      EXPECT_EQ((*interlaced->alpha)[i], pixels[i * 4 + 3]);
      EXPECT_EQ(interlaced->samples[i * 3], pixels[i * 4]);
    }
  }
}

TEST(InspectImage, PngRefusals) {
  // Nine zero bytes are more than the small headers below need, so those cases fail for their
  // header and not for lack of data. The 4 x 4 RGB image needs 4 * (1 + 12) = 52 bytes and is the
  // one that runs short.
  const ByteVector row_data = testing::zlib_compress(ByteVector(9, 0));
  auto with_header = [&](ByteVector header, ByteVector idat) {
    return testing::png_file({{"IHDR", std::move(header)}, {"IDAT", std::move(idat)}, {"IEND", {}}});
  };
  ByteVector valid = testing::simple_png(2, 2, 2, pattern(12));
  // The empty IEND chunk takes 12 bytes and the checksum before it 4, so cutting 20 reaches into
  // the image data.
  ByteVector truncated(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(valid.size() - 20));
  struct Case {
    const char* name;
    ByteVector file;
  };
  const std::vector<Case> cases = {
      // The header alone decides: nothing is allocated for its claim.
      {"100000 x 100000", with_header(testing::png_header_data(100000, 100000, 8, 6), row_data)},
      {"16-bit", with_header(testing::png_header_data(1, 1, 16, 0), row_data)},
      {"1-bit", with_header(testing::png_header_data(8, 1, 1, 0), row_data)},
      {"colour type 5", with_header(testing::png_header_data(1, 1, 8, 5), row_data)},
      {"interlace method 2", with_header(testing::png_header_data(1, 1, 8, 0, 2), row_data)},
      {"zero width", with_header(testing::png_header_data(0, 1, 8, 0), row_data)},
      {"image data too short", with_header(testing::png_header_data(4, 4, 8, 2), row_data)},
      {"not a zlib stream", with_header(testing::png_header_data(1, 1, 8, 0), ByteVector{1, 2, 3, 4})},
      {"no image data", testing::png_file({{"IHDR", testing::png_header_data(1, 1, 8, 0)}, {"IEND", {}}})},
      {"palette without PLTE", with_header(testing::png_header_data(1, 1, 8, 3), testing::zlib_compress({0, 0}))},
      {"truncated in the image data", truncated},
      {"signature only", ByteVector{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(inspect(c.file).has_value());
  }
}

TEST(InspectImage, PngLeniencies) {
  // More inflated data than the image needs is ignored, however much the stream holds.
  ByteVector long_stream(3 + 1000000, 0);
  // A 2 x 1 grey image needs three bytes: the filter byte 0, then the samples 200 and 0. The
  // million bytes after them are surplus.
  long_stream[1] = 200;
  ByteVector file = testing::png_file({{"IHDR", testing::png_header_data(2, 1, 8, 0)},
                                       {"IDAT", testing::zlib_compress(long_stream)},
                                       {"IEND", {}}});
  std::optional<ImageInfo> info = inspect(file);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->samples, (ByteVector{200, 0}));

  // Image data split over several IDAT chunks, a wrong CRC, a later IHDR replacing the
  // first and a last chunk running past the end of the file.
  const ByteVector stream = testing::zlib_compress({0, 1, 2, 3});
  // The stream holds one row of three samples, so it fits the second header and not the 9 x 9 of
  // the first.
  file = testing::png_file({{"IHDR", testing::png_header_data(9, 9, 8, 0)},
                            {"IHDR", testing::png_header_data(3, 1, 8, 0)},
                            {"IDAT", ByteVector(stream.begin(), stream.begin() + 3)},
                            {"IDAT", ByteVector(stream.begin() + 3, stream.end())}});
  // No IEND has been written, so the last byte of the file belongs to the checksum of the second
  // IDAT chunk.
  file[file.size() - 1] ^= 0xFF;
  // The chunk claims 1000 bytes, but two follow its type.
  testing::append_be32(file, 1000);
  file.insert(file.end(), {'t', 'E', 'X', 't', 1, 2});
  info = inspect(file);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->samples, (ByteVector{1, 2, 3}));
}

ByteVector rgb_jpeg(JpegKind kind = JpegKind::Baseline) {
  return testing::encode_test_jpeg(16, 8, 3, pattern(16 * 8 * 3), kind);
}

// Replaces the first segment with `code` by one with `data`.
ByteVector with_segment_data(ByteVector file, std::uint8_t code, const ByteVector& data) {
  // The walk starts after the two-byte start marker. A segment's length is big-endian and counts
  // its own two bytes but not the marker, so the next one begins at at + 2 + length. It knows
  // nothing of scan data, so the code must occur before the scan; if it is not found, the file
  // comes back unchanged.
  for (std::size_t at = 2; at + 4 <= file.size();) {
    const std::size_t length = std::size_t{file[at + 2]} << 8 | file[at + 3];
    if (file[at + 1] == code) {
      // The marker and length field stay in place, and just the data after them is exchanged.
      file.erase(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                 file.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
      file.insert(file.begin() + static_cast<std::ptrdiff_t>(at + 4), data.begin(), data.end());
      // The length must count itself again: 14 bytes of data give 16, stored as 0 and 16.
      file[at + 2] = static_cast<std::uint8_t>((data.size() + 2) >> 8);
      file[at + 3] = static_cast<std::uint8_t>(data.size() + 2);
      return file;
    }
    at += 2 + length;
  }
  return file;
}

ByteVector jfif_data(std::uint8_t units, std::uint16_t x_density, std::uint16_t y_density) {
  // The densities are big-endian, so 300 is stored as 1 and 44. The two closing zeros say that
  // there is no thumbnail.
  return {'J', 'F', 'I', 'F', 0, 1, 2, units, static_cast<std::uint8_t>(x_density >> 8),
          static_cast<std::uint8_t>(x_density), static_cast<std::uint8_t>(y_density >> 8),
          static_cast<std::uint8_t>(y_density), 0, 0};
}

// A frame header of the given kind and precision: 8 × 8 pixels, one component.
ByteVector bare_frame(std::uint8_t marker, std::uint8_t precision) {
  // The length 11 covers itself (2), the precision (1), height and width (4), the component count
  // (1) and one component (3). An end marker follows at once, with no tables and no scan.
  return {0xFF, 0xD8, 0xFF, marker, 0, 11, precision, 0, 8, 0, 8, 1, 1, 0x11, 0, 0xFF, 0xD9};
}

TEST(InspectImage, JpegPassThrough) {
  const ByteVector baseline = rgb_jpeg();
  std::optional<ImageInfo> info = inspect(baseline, "image/png");  // the bytes decide
  ASSERT_TRUE(info.has_value());
  EXPECT_TRUE(info->pass_through);
  // For a passed-through JPEG the samples are the complete file, not decoded pixels.
  EXPECT_EQ(info->samples, baseline);
  EXPECT_EQ(info->color_space, ImageColorSpace::DeviceRGB);
  EXPECT_EQ(info->width, 16u);
  EXPECT_EQ(info->height, 8u);
  EXPECT_FALSE(info->alpha.has_value());

  info = inspect(rgb_jpeg(JpegKind::Progressive), "image/jpeg");
  ASSERT_TRUE(info.has_value());
  EXPECT_TRUE(info->pass_through);

  info = inspect(testing::encode_test_jpeg(8, 8, 1, pattern(64)), "");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->color_space, ImageColorSpace::DeviceGray);

  // Four components of 8 x 8 pixels take 256 bytes and are reported as CMYK.
  info = inspect(testing::encode_test_jpeg(8, 8, 4, pattern(256)), "");
  ASSERT_TRUE(info.has_value());
  EXPECT_TRUE(info->pass_through);
  EXPECT_EQ(info->color_space, ImageColorSpace::DeviceCMYK);

  // A JFIF segment with densities and units that are allowed.
  info = inspect(with_segment_data(baseline, 0xE0, jfif_data(2, 300, 300)));
  EXPECT_TRUE(info.has_value());
}

// Arithmetic coding is valid JPEG that PDF readers need not show: decoded instead.
TEST(InspectImage, JpegDecodedWhenNotEmbeddable) {
  // A single flat value survives lossy coding almost unchanged, which allows a tolerance as small
  // as 3.
  const ByteVector pixels(16 * 8 * 3, 90);
  const std::optional<ImageInfo> info =
      inspect(testing::encode_test_jpeg(16, 8, 3, pixels, JpegKind::Arithmetic), "image/jpeg");
  ASSERT_TRUE(info.has_value());
  EXPECT_FALSE(info->pass_through);
  EXPECT_EQ(info->color_space, ImageColorSpace::DeviceRGB);
  ASSERT_EQ(info->samples.size(), pixels.size());
  for (std::uint8_t s : info->samples) EXPECT_NEAR(s, 90, 3);
}

TEST(InspectImage, JpegRefusals) {
  const ByteVector baseline = rgb_jpeg();
  ByteVector twelve_bit = baseline;
  // Same walk over the segments as in with_segment_data, up to the baseline frame header.
  for (std::size_t at = 2; at + 4 < twelve_bit.size(); at += 2 + (std::size_t{twelve_bit[at + 2]} << 8 | twelve_bit[at + 3])) {
    if (twelve_bit[at + 1] == 0xC0) {
      // Baseline JPEG allows 8 bits only, so the marker becomes that of the extended kind, where
      // 12 is valid. The precision is then the one reason to refuse the file.
      twelve_bit[at + 1] = 0xC1;
      twelve_bit[at + 4] = 12;
      break;
    }
  }
  const ByteVector cut(baseline.begin(), baseline.begin() + 30);
  struct Case {
    const char* name;
    ByteVector file;
    std::string hint;
  };
  // The short files each break one step of the marker walk: a length of 1 cannot even cover its
  // own field, and 0x1000 claims 4096 bytes where two follow. GIF, BMP and SVG are known formats,
  // yet they give no result here.
  const std::vector<Case> cases = {
      {"PNG with a JPEG hint", testing::simple_png(1, 1, 0, {0}), "image/jpeg"},
      {"JFIF X density 0", with_segment_data(baseline, 0xE0, jfif_data(1, 0, 72)), ""},
      {"JFIF units 3", with_segment_data(baseline, 0xE0, jfif_data(3, 72, 72)), ""},
      {"JFIF too short", with_segment_data(baseline, 0xE0, {'J', 'F', 'I', 'F', 0, 1, 2}), ""},
      {"end of image first", ByteVector{0xFF, 0xD8, 0xFF, 0xD9}, ""},
      {"code 00", ByteVector{0xFF, 0xD8, 0xFF, 0x00, 0, 0}, ""},
      {"segment past the end", ByteVector{0xFF, 0xD8, 0xFF, 0xE1, 0x10, 0x00, 1, 2}, ""},
      {"segment length 1", ByteVector{0xFF, 0xD8, 0xFF, 0xE1, 0, 1}, ""},
      {"no marker", ByteVector{0xFF, 0xD8, 0x12}, ""},
      {"two bytes", ByteVector{0xFF, 0xD8}, "image/jpeg"},
      {"12-bit", twelve_bit, ""},
      {"lossless", bare_frame(0xC3, 8), ""},
      {"hierarchical", bare_frame(0xC5, 8), ""},
      {"hierarchical progressive", bare_frame(0xCA + 4, 8), ""},
      {"frame header without tables", bare_frame(0xC0, 8), ""},
      {"truncated before the scan", cut, ""},
      {"GIF", ByteVector{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "image/gif"},
      {"BMP", ByteVector{'B', 'M', 0, 0, 0, 0}, ""},
      {"SVG", ByteVector{'<', 's', 'v', 'g', '>'}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(inspect(c.file, c.hint).has_value());
  }
}

}  // namespace image_info_test
}  // namespace tavro::media
