// The Unicode scalar values of a UTF-8 text as the writer counts them: a byte that
// begins no valid sequence is one character, U+FFFD, as glyph clusters count it.
// Tested by tests/cpp/pdf/pdf_syntax_test.cpp.
#ifndef TAVRO_PDF_DETAIL_UTF8_CHARS_H_
#define TAVRO_PDF_DETAIL_UTF8_CHARS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/utf8.h"

namespace tavro::pdf::detail {

// Whether every byte is ASCII (below 0x80): then each byte is one character.
inline bool is_ascii(std::string_view utf8) {
  size_t pos = 0;
  for (; pos + 8 <= utf8.size(); pos += 8) {
    uint64_t w;
    __builtin_memcpy(&w, utf8.data() + pos, 8);
    if (w & 0x8080808080808080ULL) return false;
  }
  for (; pos < utf8.size(); ++pos) {
    if (static_cast<unsigned char>(utf8[pos]) >= 0x80) return false;
  }
  return true;
}

// Calls `f` with each character in order. Linear in the bytes.
template <class F>
void for_each_char(std::string_view utf8, F&& f) {
  size_t pos = 0;
  while (pos < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[pos]);
    if (byte < 0x80) {
      f(char32_t{byte});
      ++pos;
    } else if (const std::optional<char32_t> c = decode_utf8(utf8, pos)) {
      f(*c);
    } else {
      f(U'\uFFFD');
      ++pos;
    }
  }
}

// Replaces the contents of `chars`, whose storage a caller may reuse.
inline void decode_chars_into(std::string_view utf8, std::vector<char32_t>& chars) {
  chars.clear();
  for_each_char(utf8, [&](char32_t c) { chars.push_back(c); });
}

inline std::vector<char32_t> decode_chars(std::string_view utf8) {
  std::vector<char32_t> chars;
  chars.reserve(utf8.size());
  decode_chars_into(utf8, chars);
  return chars;
}

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_UTF8_CHARS_H_
