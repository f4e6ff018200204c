// Hand-built picture files and independent readers for the media and raster tests:
// PNG files assembled chunk by chunk (with their CRCs computed here), a chunk reader
// that checks CRCs, JPEG files encoded through the library with chosen frame types,
// and a walk over JPEG markers. None of it shares code with src/media.
#ifndef TAVRO_TESTS_SUPPORT_IMAGE_FILES_H_
#define TAVRO_TESTS_SUPPORT_IMAGE_FILES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavro::media::testing {

using ByteVector = std::vector<std::uint8_t>;

// One PNG chunk: a type and its data.
struct PngChunk {
  std::string type;
  ByteVector data;
};

void append_be32(ByteVector& out, std::uint32_t value);
std::uint32_t read_be32(const std::uint8_t* p);

// The 13 bytes of an IHDR chunk.
ByteVector png_header_data(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth,
                           std::uint8_t color_type, std::uint8_t interlace = 0);

// The signature followed by the chunks, each with its length and a correct CRC.
ByteVector png_file(const std::vector<PngChunk>& chunks);

// zlib compression of `data` at the default level.
ByteVector zlib_compress(const ByteVector& data);

// A whole 8-bit PNG of `pixels` (width × height × bytes per pixel, rows top to bottom),
// every row with filter 0, optionally Adam7 interlaced, with PLTE and tRNS when given.
ByteVector simple_png(std::uint32_t width, std::uint32_t height, std::uint8_t color_type,
                      const ByteVector& pixels, bool interlaced = false, const ByteVector& palette = {},
                      const ByteVector& transparency = {});

// The chunks of a PNG file, or nothing when the signature, a length or a CRC is wrong
// or the file does not end with IEND.
std::optional<std::vector<PngChunk>> read_png_chunks(const ByteVector& file);

// A JPEG of `pixels` (RGB triples, grey bytes when `components` is 1, CMYK when 4) through
// libjpeg-turbo: baseline, or progressive, or arithmetic coded (SOF9).
enum class JpegKind { Baseline, Progressive, Arithmetic };
ByteVector encode_test_jpeg(std::uint32_t width, std::uint32_t height, int components, const ByteVector& pixels,
                            JpegKind kind = JpegKind::Baseline, int quality = 90);

// The markers of a JPEG file up to the first scan: code and segment data.
struct JpegSegment {
  std::uint8_t code = 0;
  ByteVector data;
};
std::optional<std::vector<JpegSegment>> read_jpeg_segments(const ByteVector& file);

}  // namespace tavro::media::testing

#endif  // TAVRO_TESTS_SUPPORT_IMAGE_FILES_H_
