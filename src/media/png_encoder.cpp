// Tested by tests/cpp/media/png_encoder_test.cpp.
#include "media/png_encoder.h"

#include <libdeflate.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "media/detail/png_filters.h"

namespace tavro::media {

namespace {

constexpr unsigned kBytesPerPixel = 4;
constexpr int kCompressionLevel = 6;
constexpr std::uint32_t kMaxSide = 0x7FFFFFFF;  // the PNG limit on either side

void append_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                         static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

// Writes length, type, data and CRC. The length counts the data alone, while the CRC covers type
// and data, which is why `start` is taken after the length is written. For IHDR the length is 13,
// the CRC runs over 17 bytes and the chunk takes 25.
void append_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
  append_be32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // zlib's crc32 takes 32-bit lengths; long IDAT data is fed in pieces.
  uLong crc = crc32(0, nullptr, 0);
  for (std::size_t at = start; at < out.size();) {
    const std::size_t piece = std::min<std::size_t>(out.size() - at, 1u << 30);
    crc = crc32(crc, &out[at], static_cast<uInt>(piece));
    at += piece;
  }
  append_be32(out, static_cast<std::uint32_t>(crc));
}

// Writes filter `type` of `row` (against `above`, null on the first row) to `out` and
// returns the sum of the outputs read as signed bytes, in absolute value.
std::uint64_t filter_row(int type, const std::uint8_t* row, const std::uint8_t* above, std::size_t length,
                         std::uint8_t* out) {
  std::uint64_t cost = 0;
  for (std::size_t i = 0; i < length; ++i) {
    // The neighbours are a to the left, b above and c above left, one whole pixel apart so that
    // red is predicted from red. Those outside the image count as 0. They come from the unfiltered
    // rows, which a decoder has rebuilt by the time it needs them.
    const int a = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
    const int b = above != nullptr ? above[i] : 0;
    const int c = above != nullptr && i >= kBytesPerPixel ? above[i - kBytesPerPixel] : 0;
    int predictor = 0;
    switch (type) {
      case 1: predictor = a; break;
      case 2: predictor = b; break;
      case 3: predictor = (a + b) / 2; break;
      case 4: predictor = detail::paeth_predictor(a, b, c); break;
      default: break;
    }
    // The difference wraps modulo 256, and a decoder's addition wraps back: 5 with predictor 250
    // is stored as 11, and 250 + 11 = 261 gives 5 again.
    const auto value = static_cast<std::uint8_t>(row[i] - predictor);
    out[i] = value;
    // Small differences of either sign should be cheap, so a byte of 250 counts as −6 and costs 6.
    // Widening to int before abs lets −128 cost 128.
    cost += static_cast<std::uint64_t>(std::abs(static_cast<int>(static_cast<std::int8_t>(value))));
  }
  return cost;
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_png_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                         std::uint32_t height) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
  const std::size_t stride = std::size_t{width} * kBytesPerPixel;
  // The division keeps the check from overflowing; stride is at least 4 here because width is not
  // 0.
  if (rgba.size() / stride < height) return std::nullopt;

  // Each row is preceded by one byte naming its filter. At 640 × 480 that is 2,561 bytes a row and
  // 1,229,280 in all.
  std::vector<std::uint8_t> filtered((stride + 1) * height);
  std::vector<std::uint8_t> trial(stride);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba.data() + std::size_t{y} * stride;
    const std::uint8_t* above = y == 0 ? nullptr : row - stride;
    std::uint8_t* out = &filtered[std::size_t{y} * (stride + 1)];
    // Filter 0 is written straight to the output as the first candidate. The others go to `trial`
    // and replace it only when strictly cheaper, so a tie keeps the lower number, and an all-zero
    // row stays at filter 0 with cost 0.
    out[0] = 0;
    std::uint64_t best = filter_row(0, row, above, stride, out + 1);
    for (int type = 1; type <= 4; ++type) {
      const std::uint64_t cost = filter_row(type, row, above, stride, trial.data());
      if (cost < best) {
        best = cost;
        out[0] = static_cast<std::uint8_t>(type);
        std::copy(trial.begin(), trial.end(), out + 1);
      }
    }
  }

  std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(kCompressionLevel));
  if (!compressor) return std::nullopt;
  std::vector<std::uint8_t> compressed(libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
  const std::size_t size = libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(),
                                                    compressed.data(), compressed.size());
  // A zlib stream is never empty, so 0 can only mean failure.
  if (size == 0) return std::nullopt;
  compressed.resize(size);
  // Swapping with an empty vector releases the memory, which clear() would not, before the file is
  // assembled.
  std::vector<std::uint8_t>().swap(filtered);

  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> header;
  append_be32(header, width);
  append_be32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  append_chunk(file, "IHDR", header);
  // IDAT chunks hold at most 2^31 − 1 bytes each.
  constexpr std::size_t kMaxChunk = 0x7FFFFFFF;
  // A decoder joins the IDAT chunks into one stream, so the cuts may fall anywhere. `compressed`
  // is not empty, so at least one chunk is written.
  for (std::size_t at = 0; at < compressed.size(); at += kMaxChunk) {
    append_chunk(file, "IDAT", std::span(compressed).subspan(at, std::min(kMaxChunk, compressed.size() - at)));
  }
  append_chunk(file, "IEND", {});
  return file;
}

}  // namespace tavro::media
