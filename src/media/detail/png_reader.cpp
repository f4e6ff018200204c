// Tested by tests/cpp/media/image_info_test.cpp.
//
// The decoder follows the PNG standard's chunk layout, filters and Adam7 passes,
// reading only 8-bit images. The image data is inflated with zlib's streaming
// interface into a buffer of exactly the size the header implies, fed one IDAT chunk
// at a time, so neither the declared chunk sizes nor a stream that inflates without
// end can make it allocate more.
#include "media/detail/png_reader.h"

#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "media/detail/png_filters.h"
#include "media/image_limits.h"

namespace tavro::media::detail {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kChunkHeaderSize = 8;  // length, type
constexpr std::size_t kChunkCrcSize = 4;
constexpr std::size_t kIhdrSize = 13;
// IHDR field offsets.
constexpr std::size_t kIhdrWidth = 0, kIhdrHeight = 4, kIhdrBitDepth = 8, kIhdrColorType = 9,
                      kIhdrInterlace = 12;

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool is_type(const std::uint8_t* p, std::string_view type) {
  return std::memcmp(p, type.data(), 4) == 0;
}

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bit_depth = 0;
  std::uint8_t color_type = 0;
  std::uint8_t interlace = 0;
};

struct Chunks {
  std::optional<Header> header;
  Bytes palette;
  Bytes transparency;
  std::vector<Bytes> image_data;  // IDAT chunks in order
};

Chunks walk_chunks(Bytes data) {
  Chunks chunks;
  std::size_t offset = kSignatureSize;
  while (data.size() - offset >= kChunkHeaderSize) {
    const std::uint32_t length = be32(&data[offset]);
    const std::uint8_t* type = &data[offset + 4];
    const std::size_t start = offset + kChunkHeaderSize;
    if (length > data.size() - start) break;
    const Bytes body = data.subspan(start, length);
    if (is_type(type, "IEND")) break;
    if (is_type(type, "IHDR") && length >= kIhdrSize) {
      chunks.header = Header{be32(&body[kIhdrWidth]), be32(&body[kIhdrHeight]), body[kIhdrBitDepth],
                             body[kIhdrColorType], body[kIhdrInterlace]};
    } else if (is_type(type, "PLTE")) {
      chunks.palette = body;
    } else if (is_type(type, "tRNS")) {
      chunks.transparency = body;
    } else if (is_type(type, "IDAT")) {
      chunks.image_data.push_back(body);
    }
    if (data.size() - start - length < kChunkCrcSize) break;
    offset = start + length + kChunkCrcSize;
  }
  return chunks;
}

// One sub-image of the file: the whole image, or one Adam7 pass.
struct Pass {
  std::uint32_t x0, y0, dx, dy;  // where its pixels land in the image
  std::uint32_t width, height;   // its own size; 0 when the pass is empty
};

constexpr std::array<std::array<std::uint32_t, 4>, 7> kAdam7 = {{
    // x0, y0, dx, dy
    {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2},
}};

std::vector<Pass> passes_of(const Header& header) {
  if (header.interlace == 0) return {Pass{0, 0, 1, 1, header.width, header.height}};
  std::vector<Pass> passes;
  for (const auto& [x0, y0, dx, dy] : kAdam7) {
    const std::uint32_t w = header.width > x0 ? (header.width - x0 + dx - 1) / dx : 0;
    const std::uint32_t h = header.height > y0 ? (header.height - y0 + dy - 1) / dy : 0;
    passes.push_back(Pass{x0, y0, dx, dy, w, h});
  }
  return passes;
}

// The filtered image (four bytes a pixel at most, plus a filter byte a row in each of
// up to seven passes) always fits zlib's 32-bit output count.
static_assert(kMaxImagePixels * 4 + 7 * kMaxImagePixels < 0xFFFFFFFFu);

// Inflates the IDAT stream into exactly `out.size()` bytes; false when the stream is
// rejected or ends (or the data runs out) before the buffer is full.
bool inflate_exactly(const std::vector<Bytes>& image_data, std::vector<std::uint8_t>& out) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  bool open = true;  // neither ended nor rejected
  for (std::size_t i = 0; open && stream.avail_out > 0 && i < image_data.size(); ++i) {
    stream.next_in = const_cast<Bytef*>(image_data[i].data());
    stream.avail_in = static_cast<uInt>(image_data[i].size());
    while (open && stream.avail_in > 0 && stream.avail_out > 0) {
      open = inflate(&stream, Z_NO_FLUSH) == Z_OK;
    }
  }
  const bool full = stream.avail_out == 0;
  inflateEnd(&stream);
  return full;
}

// Undoes the filter of one row in place; `above` is the unfiltered row before it or
// null for the first row. Filter types above 4 leave the row as it is.
void unfilter_row(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t length,
                  unsigned bpp) {
  switch (filter) {
    case 1:
      for (std::size_t i = bpp; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
      break;
    case 2:
      if (above == nullptr) break;
      for (std::size_t i = 0; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
      break;
    case 3:
      for (std::size_t i = 0; i < length; ++i) {
        const unsigned left = i >= bpp ? row[i - bpp] : 0;
        const unsigned up = above != nullptr ? above[i] : 0;
        row[i] = static_cast<std::uint8_t>(row[i] + (left + up) / 2);
      }
      break;
    case 4:
      for (std::size_t i = 0; i < length; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int up = above != nullptr ? above[i] : 0;
        const int corner = above != nullptr && i >= bpp ? above[i - bpp] : 0;
        row[i] = static_cast<std::uint8_t>(row[i] + paeth_predictor(left, up, corner));
      }
      break;
    default:
      break;
  }
}

// Unfilters the `pass` rows that start at `filtered`, in place, and moves them (without
// their filter bytes) to their place in `pixels`, `stride` bytes a row.
void place_pass(const Pass& pass, std::uint8_t* filtered, unsigned bpp, std::uint8_t* pixels,
                std::size_t stride) {
  const std::size_t row_bytes = std::size_t{pass.width} * bpp;
  const std::uint8_t* above = nullptr;
  for (std::uint32_t y = 0; y < pass.height; ++y) {
    std::uint8_t* row = filtered + y * (row_bytes + 1);
    unfilter_row(row[0], row + 1, above, row_bytes, bpp);
    std::uint8_t* target = pixels + (std::size_t{pass.y0} + std::size_t{y} * pass.dy) * stride;
    if (pass.dx == 1) {
      // In place (pixels == filtered) the move overwrites this row's own source, so
      // the next row is unfiltered against the moved copy.
      std::memmove(target, row + 1, row_bytes);
      above = target;
      continue;
    }
    above = row + 1;
    for (std::uint32_t x = 0; x < pass.width; ++x) {
      std::memcpy(target + (std::size_t{pass.x0} + std::size_t{x} * pass.dx) * bpp, row + 1 + x * bpp, bpp);
    }
  }
}

bool known_color_type(std::uint8_t type) {
  return type == 0 || type == 2 || type == 3 || type == 4 || type == 6;
}

}  // namespace

unsigned png_bytes_per_pixel(PngColorType type) {
  switch (type) {
    case PngColorType::Gray: return 1;
    case PngColorType::Rgb: return 3;
    case PngColorType::Palette: return 1;
    case PngColorType::GrayAlpha: return 2;
    case PngColorType::Rgba: return 4;
  }
  return 1;
}

std::optional<PngImage> read_png(Bytes data) {
  if (data.size() < 16) return std::nullopt;
  const Chunks chunks = walk_chunks(data);
  if (!chunks.header || chunks.image_data.empty()) return std::nullopt;
  const Header& header = *chunks.header;
  if (header.width == 0 || header.height == 0 || header.bit_depth != 8) return std::nullopt;
  if (!known_color_type(header.color_type) || header.interlace > 1) return std::nullopt;
  if (std::uint64_t{header.width} * header.height > kMaxImagePixels) return std::nullopt;

  PngImage image;
  image.width = header.width;
  image.height = header.height;
  image.color_type = static_cast<PngColorType>(header.color_type);
  const unsigned bpp = png_bytes_per_pixel(image.color_type);
  const std::size_t stride = std::size_t{image.width} * bpp;

  const std::vector<Pass> passes = passes_of(header);
  std::size_t filtered_size = 0;
  for (const Pass& pass : passes) {
    if (pass.width != 0 && pass.height != 0) filtered_size += (std::size_t{pass.width} * bpp + 1) * pass.height;
  }
  std::vector<std::uint8_t> filtered(filtered_size);
  if (!inflate_exactly(chunks.image_data, filtered)) return std::nullopt;

  if (header.interlace == 0) {
    // Unfiltered in place, then the filter bytes squeezed out: no second image buffer.
    place_pass(passes[0], filtered.data(), bpp, filtered.data(), stride);
    filtered.resize(stride * image.height);
    filtered.shrink_to_fit();
    image.pixels = std::move(filtered);
  } else {
    image.pixels.assign(stride * image.height, 0);
    std::uint8_t* pass_data = filtered.data();
    for (const Pass& pass : passes) {
      if (pass.width == 0 || pass.height == 0) continue;
      place_pass(pass, pass_data, bpp, image.pixels.data(), stride);
      pass_data += (std::size_t{pass.width} * bpp + 1) * pass.height;
    }
  }
  if (image.color_type == PngColorType::Palette) {
    if (chunks.palette.size() < 3) return std::nullopt;
    image.palette.assign(chunks.palette.begin(), chunks.palette.end());
    image.transparency.assign(chunks.transparency.begin(), chunks.transparency.end());
  }
  return image;
}

}  // namespace tavro::media::detail
