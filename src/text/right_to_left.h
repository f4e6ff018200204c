// Characters of the right-to-left scripts (Hebrew, Arabic, Syriac, Thaana, N'Ko,
// Samaritan, Mandaic and their presentation forms, the historic blocks and Adlam of
// the supplementary planes): a run that holds them is shaped in reverse, so its
// glyphs come in drawing order, against its text.
// Tested by tests/cpp/pdf/font_registry_test.cpp.
#ifndef TAVRO_TEXT_RIGHT_TO_LEFT_H_
#define TAVRO_TEXT_RIGHT_TO_LEFT_H_

#include <cstddef>
#include <string_view>

namespace tavro::text {

constexpr bool is_right_to_left_char(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// Whether UTF-8 `text` holds such a character. Every one of them is encoded from the
// lead byte 0xD6 up, so plain ASCII and Latin text is passed over byte by byte.
constexpr bool has_right_to_left_char(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0xD6 || (b & 0xC0) == 0x80) continue;
    char32_t c = 0;
    std::size_t extra = 0;
    if (b < 0xE0) {
      c = b & 0x1F;
      extra = 1;
    } else if (b < 0xF0) {
      c = b & 0x0F;
      extra = 2;
    } else {
      c = b & 0x07;
      extra = 3;
    }
    if (i + extra >= text.size()) return false;  // a cut sequence at the end
    for (std::size_t k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (is_right_to_left_char(c)) return true;
    i += extra;
  }
  return false;
}

}  // namespace tavro::text

#endif  // TAVRO_TEXT_RIGHT_TO_LEFT_H_
