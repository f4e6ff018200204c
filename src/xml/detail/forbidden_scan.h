// The one rule for the characters of valid UTF-8 text that XML 1.0 cannot carry: a C0
// control other than tab, line feed and carriage return, U+FFFE or U+FFFF. Other code
// points that are not characters cannot occur in UTF-8 text. The writer leaves such a
// character out by this rule, and find_forbidden_character (xml/forbidden_character.h)
// finds it by the same rule before anything is stored. Header only; tested through
// tests/cpp/xml/writer_test.cpp and tests/cpp/xml/forbidden_character_test.cpp.
#ifndef TAVRO_XML_DETAIL_FORBIDDEN_SCAN_H_
#define TAVRO_XML_DETAIL_FORBIDDEN_SCAN_H_

#include <cstddef>
#include <string_view>

namespace tavro::xml::detail {

// The length of the forbidden character that starts at s[i], or 0.
inline size_t forbidden_at(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x20) return (c == '\t' || c == '\n' || c == '\r') ? 0 : 1;
  if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
      (static_cast<unsigned char>(s[i + 2]) == 0xBE || static_cast<unsigned char>(s[i + 2]) == 0xBF))
    return 3;
  return 0;
}

// The code point of the forbidden character of length `len` (from forbidden_at) at s[i].
inline char32_t forbidden_code_point_at(std::string_view s, size_t i, size_t len) {
  if (len == 1) return static_cast<unsigned char>(s[i]);
  return static_cast<unsigned char>(s[i + 2]) == 0xBE ? 0xFFFE : 0xFFFF;
}

}  // namespace tavro::xml::detail

#endif  // TAVRO_XML_DETAIL_FORBIDDEN_SCAN_H_
