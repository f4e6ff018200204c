// find_jpeg_frame: the marker walk of image inspection, from the start of a JPEG file
// to its first frame header, checking every segment's length on the way.
// Tested by tests/cpp/media/image_info_test.cpp.
#ifndef TAVRO_MEDIA_DETAIL_JPEG_FRAME_H_
#define TAVRO_MEDIA_DETAIL_JPEG_FRAME_H_

#include <cstdint>
#include <optional>
#include <span>

namespace tavro::media::detail {

// The first frame header of a JPEG file.
struct JpegFrame {
  std::uint8_t marker = 0;      // 0xC0 baseline, 0xC1 extended, 0xC2 progressive, 0xC3 lossless, ...
  std::uint8_t precision = 0;   // bits per sample
  std::uint16_t height = 0;
  std::uint16_t width = 0;
  std::uint8_t components = 0;
};

// Walks the markers from offset 2 to the first frame header (SOF0 to SOF15 but DHT,
// JPG and DAC). Nothing when a byte where a marker belongs is not 0xFF, the data ends
// first (also inside 0xFF fill bytes), an end-of-image or 0x00 code comes first, a
// segment's length is below 2 or runs past the end, a JFIF APP0 segment is shorter
// than 12 bytes of data or has a zero density or a units byte above 2, or the frame
// header is shorter than its component list or has a zero precision, size or
// component count. Reads each segment's length only: linear in the number of segments.
std::optional<JpegFrame> find_jpeg_frame(std::span<const std::uint8_t> data);

}  // namespace tavro::media::detail

#endif  // TAVRO_MEDIA_DETAIL_JPEG_FRAME_H_
