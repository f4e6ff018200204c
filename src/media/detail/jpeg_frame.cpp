// Tested by tests/cpp/media/image_info_test.cpp.
#include "media/detail/jpeg_frame.h"

#include <cstddef>
#include <cstring>

namespace tavro::media::detail {

namespace {

constexpr std::uint8_t kApp0 = 0xE0;
constexpr std::uint8_t kEndOfImage = 0xD9;
// JFIF APP0 data offsets.
constexpr std::size_t kJfifMinData = 12, kJfifUnits = 7, kJfifXDensity = 8, kJfifYDensity = 10;
// Frame header data offsets.
constexpr std::size_t kFrameMinData = 6, kFramePrecision = 0, kFrameHeight = 1, kFrameWidth = 3,
                      kFrameComponents = 5, kFrameComponentSize = 3;

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

bool is_frame_marker(std::uint8_t code) {
  return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// These codes stand alone with no length after them. Reading one anyway would take the next marker
// for it: in FF D8 FF E0 the length would come out as 0xFFE0.
bool has_no_segment(std::uint8_t code) { return code == 0xD8 || code == 0x01 || (code >= 0xD0 && code <= 0xD7); }

}  // namespace

std::optional<JpegFrame> find_jpeg_frame(std::span<const std::uint8_t> data) {
  std::size_t pos = 2;
  while (pos < data.size()) {
    if (data[pos] != 0xFF) return std::nullopt;
    while (pos < data.size() && data[pos] == 0xFF) ++pos;
    if (pos >= data.size()) return std::nullopt;
    const std::uint8_t code = data[pos++];
    if (code == kEndOfImage || code == 0x00) return std::nullopt;
    if (has_no_segment(code)) continue;
    // `pos` is at most `data.size()` here, since it was below it before the code was read, so the
    // subtraction cannot wrap.
    if (data.size() - pos < 2) return std::nullopt;
    const std::size_t length = be16(&data[pos]);
    // The length counts its own two bytes, so 2 means an empty segment and 16 leaves 14 bytes of
    // body.
    if (length < 2 || length > data.size() - pos) return std::nullopt;
    const std::uint8_t* body = &data[pos + 2];
    const std::size_t body_size = length - 2;
    // Moving on before the body is looked at lets every segment that is not returned or refused
    // fall through to the next marker.
    pos += length;
    // The compared five bytes include the closing zero; an APP0 with another identifier is passed
    // over like any other segment.
    if (code == kApp0 && body_size >= 5 && std::memcmp(body, "JFIF\0", 5) == 0) {
      if (body_size < kJfifMinData || be16(body + kJfifXDensity) == 0 || be16(body + kJfifYDensity) == 0 ||
          body[kJfifUnits] > 2) {
        return std::nullopt;
      }
    } else if (is_frame_marker(code)) {
      if (body_size < kFrameMinData) return std::nullopt;
      JpegFrame frame{code, body[kFramePrecision], be16(body + kFrameHeight), be16(body + kFrameWidth),
                      body[kFrameComponents]};
      // With three components the header needs 6 + 3 * 3 = 15 bytes of body.
      if (frame.precision == 0 || frame.height == 0 || frame.width == 0 || frame.components == 0 ||
          body_size < kFrameMinData + kFrameComponentSize * std::size_t{frame.components}) {
        return std::nullopt;
      }
      return frame;
    }
  }
  return std::nullopt;
}

}  // namespace tavro::media::detail
