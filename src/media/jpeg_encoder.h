// encode_jpeg_rgb: 8-bit RGB pixels as a baseline JFIF 1.02 file through libjpeg-turbo.
// Tested by tests/cpp/media/jpeg_codec_test.cpp.
//
//   std::optional<std::vector<std::uint8_t>> file = encode_jpeg_rgb(rgb, 640, 480, 90);
#ifndef TAVRO_MEDIA_JPEG_ENCODER_H_
#define TAVRO_MEDIA_JPEG_ENCODER_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavro::media {

// The JPEG file of `rgb` (rows top to bottom, width × height × 3 bytes): baseline
// sequential, Y Cb Cr at 8 bits, the example tables of the JPEG standard scaled by
// `quality` (1 to 100) the usual way and limited to 8-bit entries, 4:2:0 chroma
// subsampling below quality 90 and none from 90 on, the standard Huffman tables, no
// restart markers, and a JFIF APP0 segment (version 1.02, density 1 × 1 without unit,
// no thumbnail). Nothing when the pixels are fewer than that, the quality is outside
// 1..100, a side is 0, or the library fails; libjpeg-turbo refuses sides above 65,500
// pixels (JPEG_MAX_DIMENSION), so sides from 65,501 to 65,535 fail here.
std::optional<std::vector<std::uint8_t>> encode_jpeg_rgb(std::span<const std::uint8_t> rgb, std::uint32_t width,
                                                         std::uint32_t height, int quality);

}  // namespace tavro::media

#endif  // TAVRO_MEDIA_JPEG_ENCODER_H_
