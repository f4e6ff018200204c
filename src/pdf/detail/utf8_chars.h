// The Unicode scalar values of a UTF-8 text as the writer counts them: a byte that
// begins no valid sequence is one character, U+FFFD, as glyph clusters count it.
// Tested by tests/cpp/pdf/pdf_syntax_test.cpp.
#ifndef TAVRO_PDF_DETAIL_UTF8_CHARS_H_
#define TAVRO_PDF_DETAIL_UTF8_CHARS_H_

#include <string_view>
#include <vector>

#include "core/utf8.h"

namespace tavro::pdf::detail {

// Calls `f` with each character in order. Linear in the bytes.
template <class F>
void for_each_char(std::string_view utf8, F&& f) {
  size_t pos = 0;
  while (pos < utf8.size()) {
    if (const std::optional<char32_t> c = decode_utf8(utf8, pos)) {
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
