// next_char: the decoder of UTF-8 that the text primitives' scans share, with ASCII
// (most of what they read) taken without a call to the full decoder.
#ifndef TAVRO_TEXT_DETAIL_NEXT_CHAR_H_
#define TAVRO_TEXT_DETAIL_NEXT_CHAR_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/utf8.h"

namespace tavro::text::detail {

// The character at `pos`, with `pos` moved past it; nothing, with `pos` unchanged, on
// an invalid sequence (as decode_utf8). `pos` must be below the text's size.
inline std::optional<char32_t> next_char(std::string_view text, std::size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    ++pos;
    return static_cast<char32_t>(byte);
  }
  return decode_utf8(text, pos);
}

}  // namespace tavro::text::detail

#endif  // TAVRO_TEXT_DETAIL_NEXT_CHAR_H_
