/*
 * Builds small PNG and JPEG files in memory and splits such files back into chunks or segments. On
 * the PNG side simple_png lays out the rows, compresses them and hands the chunks to png_file,
 * which adds lengths and checksums; read_png_chunks undoes that framing and leaves the chunk data
 * compressed. On the JPEG side encode_test_jpeg drives the library, and read_jpeg_segments walks
 * the headers up to the first scan. The readers return nothing on malformed framing, while the
 * builders rely on valid arguments.
 */
#include "support/image_files.h"

#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace tavro::media::testing {

void append_be32(ByteVector& out, std::uint32_t value) {
  // The highest byte goes first: 0x01020304 is appended as 01 02 03 04. `shift` is signed so that
  // the loop can end below zero.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t read_be32(const std::uint8_t* p) {
  // Each byte is widened before its shift; a plain byte would become a signed int, which 0x89 <<
  // 24 does not fit. The caller provides four readable bytes.
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

ByteVector png_header_data(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth,
                           std::uint8_t color_type, std::uint8_t interlace) {
  ByteVector data;
  append_be32(data, width);
  append_be32(data, height);
  // The two zeros are the compression and filter methods, for which PNG defines only 0. Together 4
  // + 4 + 5 = 13 bytes.
  data.insert(data.end(), {bit_depth, color_type, 0, 0, interlace});
  return data;
}

ByteVector png_file(const std::vector<PngChunk>& chunks) {
  ByteVector out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (const PngChunk& chunk : chunks) {
    append_be32(out, static_cast<std::uint32_t>(chunk.data.size()));
    // Taken after the length is written, because the CRC covers the type and data but not the
    // length.
    const std::size_t type_at = out.size();
    out.insert(out.end(), chunk.type.begin(), chunk.type.end());
    out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    const uLong crc = crc32(0, &out[type_at], static_cast<uInt>(out.size() - type_at));
    append_be32(out, static_cast<std::uint32_t>(crc));
  }
  return out;
}

ByteVector zlib_compress(const ByteVector& data) {
  // compressBound gives the worst case; compress then sets `size` to the bytes really written, and
  // the resize cuts the rest.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  ByteVector out(size);
  if (compress(out.data(), &size, data.data(), static_cast<uLong>(data.size())) != Z_OK) std::abort();
  out.resize(size);
  return out;
}

namespace {

// Holds for 8-bit samples only: RGB 3, grey with alpha 2, RGB with alpha 4, grey or palette index
// 1.
unsigned bytes_per_pixel(std::uint8_t color_type) {
  switch (color_type) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

}  // namespace

ByteVector simple_png(std::uint32_t width, std::uint32_t height, std::uint8_t color_type, const ByteVector& pixels,
                      bool interlaced, const ByteVector& palette, const ByteVector& transparency) {
  const unsigned bpp = bytes_per_pixel(color_type);
  ByteVector raw;
  auto add_pass = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t dx, std::uint32_t dy) {
    for (std::uint32_t y = y0; y < height; y += dy) {
      // A pass without columns must give no filter bytes either. At width 1 the pass that starts
      // at x = 4 adds nothing.
      if (x0 >= width) return;
      raw.push_back(0);
      for (std::uint32_t x = x0; x < width; x += dx) {
        const std::size_t at = (std::size_t{y} * width + x) * bpp;
        raw.insert(raw.end(), pixels.begin() + static_cast<std::ptrdiff_t>(at),
                   pixels.begin() + static_cast<std::ptrdiff_t>(at + bpp));
      }
    }
  };
  if (interlaced) {
    // Each row is x start, y start, x step, y step. An 8 × 8 picture gives 1 + 1 + 2 + 4 + 8 + 16
    // + 32 = 64 pixels, each once.
    const std::array<std::array<std::uint32_t, 4>, 7> passes = {{
        {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
    for (const auto& p : passes) add_pass(p[0], p[1], p[2], p[3]);
  } else {
    add_pass(0, 0, 1, 1);
  }
  std::vector<PngChunk> chunks = {{"IHDR", png_header_data(width, height, 8, color_type, interlaced ? 1 : 0)}};
  // PNG requires PLTE before tRNS and both before IDAT.
  if (!palette.empty()) chunks.push_back({"PLTE", palette});
  if (!transparency.empty()) chunks.push_back({"tRNS", transparency});
  chunks.push_back({"IDAT", zlib_compress(raw)});
  chunks.push_back({"IEND", {}});
  return png_file(chunks);
}

std::optional<std::vector<PngChunk>> read_png_chunks(const ByteVector& file) {
  static const ByteVector signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (file.size() < 8 || !std::equal(signature.begin(), signature.end(), file.begin())) return std::nullopt;
  std::vector<PngChunk> chunks;
  std::size_t at = 8;
  // 12 is the size of a chunk without data: length, type and CRC, 4 bytes each. It also keeps the
  // subtraction below from wrapping.
  while (at + 12 <= file.size()) {
    const std::uint32_t length = read_be32(&file[at]);
    if (length > file.size() - at - 12) return std::nullopt;
    const uLong crc = crc32(0, &file[at + 4], length + 4);
    if (read_be32(&file[at + 8 + length]) != static_cast<std::uint32_t>(crc)) return std::nullopt;
    chunks.push_back({std::string(reinterpret_cast<const char*>(&file[at + 4]), 4),
                      ByteVector(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                 file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length))});
    at += 12 + length;
  }
  // This refuses 1 to 11 stray bytes at the end, and a file that is only a signature.
  if (at != file.size() || chunks.empty() || chunks.back().type != "IEND") return std::nullopt;
  return chunks;
}

ByteVector encode_test_jpeg(std::uint32_t width, std::uint32_t height, int components, const ByteVector& pixels,
                            JpegKind kind, int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);  // test inputs are valid: the default exit is fine
  jpeg_create_compress(&info);
  // A null buffer makes the library allocate one, and the caller must free it.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  // Set before jpeg_set_defaults, which derives its settings from the input colour space.
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (kind == JpegKind::Progressive) jpeg_simple_progression(&info);
  if (kind == JpegKind::Arithmetic) info.arith_code = TRUE;
  jpeg_start_compress(&info, TRUE);
  const std::size_t stride = std::size_t{width} * static_cast<std::size_t>(components);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&pixels[info.next_scanline * stride]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // Copied only after jpeg_finish_compress, which flushes the data and sets the final buffer and
  // size.
  ByteVector out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

std::optional<std::vector<JpegSegment>> read_jpeg_segments(const ByteVector& file) {
  if (file.size() < 2 || file[0] != 0xFF || file[1] != 0xD8) return std::nullopt;
  std::vector<JpegSegment> segments;
  std::size_t at = 2;
  while (at + 4 <= file.size()) {
    if (file[at] != 0xFF) return std::nullopt;
    const std::uint8_t code = file[at + 1];
    // The length counts its own two bytes: 16 means 14 bytes of data, and the next marker is 18
    // bytes on.
    const std::size_t length = std::size_t{file[at + 2]} << 8 | file[at + 3];
    if (length < 2 || at + 2 + length > file.size()) return std::nullopt;
    segments.push_back({code, ByteVector(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                         file.begin() + static_cast<std::ptrdiff_t>(at + 2 + length))});
    // Entropy-coded data follows this marker, so the walk stops with the scan header as its last
    // segment. A file that ends before a scan gives nothing.
    if (code == 0xDA) return segments;
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace tavro::media::testing
