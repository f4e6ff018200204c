// decode_jpeg: JPEG pictures decoded to 8-bit pixels through libjpeg-turbo, for painting
// and for the frame types that cannot be embedded in a PDF as they are.
// Tested by tests/cpp/media/jpeg_codec_test.cpp.
//
//   std::optional<DecodedImage> image = decode_jpeg(bytes, JpegPixels::Rgba, kMaxJpegDecodeSide);
//   // image->pixels.size() == width × height × 4
//
// The library decodes baseline, extended and progressive 8-bit frames, Huffman or
// arithmetic coded; lossless, hierarchical and 12-bit frames fail.
#ifndef TAVRO_MEDIA_JPEG_DECODER_H_
#define TAVRO_MEDIA_JPEG_DECODER_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavro::media {

enum class JpegPixels : std::uint8_t {
  Rgba,       // four bytes a pixel, alpha 255
  GrayOrRgb,  // one byte a pixel for a one-component file, three (R, G, B) otherwise
};

struct DecodedImage {
  std::vector<std::uint8_t> pixels;  // rows top to bottom, `components` bytes a pixel
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  unsigned components = 0;
};

// The file's header as the library reads it (markers up to the first scan), without
// decoding anything: whether the library takes the file at all.
struct JpegHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  unsigned components = 0;
};
std::optional<JpegHeader> read_jpeg_header(std::span<const std::uint8_t> data);

// The decoded pixels, or nothing when the library rejects the file, the data ends
// before the image does, a side exceeds `max_side` or the picture has more than
// kMaxImagePixels pixels, or its colour model is not grey, YCbCr, RGB, CMYK or YCCK.
// Four-component pictures are converted to RGB (inverted, as Adobe writes them, when
// the file has an Adobe marker). Memory: the output plus the library's buffers (for a
// progressive file, the whole image's coefficients).
std::optional<DecodedImage> decode_jpeg(std::span<const std::uint8_t> data, JpegPixels pixels,
                                        std::uint32_t max_side);

}  // namespace tavro::media

#endif  // TAVRO_MEDIA_JPEG_DECODER_H_
