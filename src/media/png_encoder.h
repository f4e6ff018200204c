// encode_png_rgba: 8-bit RGBA pixels as a PNG file (colour type 6, not interlaced,
// no ancillary chunks).
// Tested by tests/cpp/media/png_encoder_test.cpp.
//
//   std::optional<std::vector<std::uint8_t>> file = encode_png_rgba(pixels, 640, 480);
#ifndef TAVRO_MEDIA_PNG_ENCODER_H_
#define TAVRO_MEDIA_PNG_ENCODER_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavro::media {

// The PNG file of `rgba` (straight alpha, rows top to bottom, width × height × 4 bytes),
// or nothing when the pixels are fewer than that, a side is 0 or above 2^31 − 1, or
// the compressor fails. Each row gets the filter whose output has the smallest sum of
// absolute values (the usual heuristic); the data is one zlib stream at level 6.
// Memory: the filtered image and its compressed form.
std::optional<std::vector<std::uint8_t>> encode_png_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                         std::uint32_t height);

}  // namespace tavro::media

#endif  // TAVRO_MEDIA_PNG_ENCODER_H_
