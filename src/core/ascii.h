// ASCII-only case handling, for names and tokens that the formats define as ASCII
// case-insensitive (part names, extensions, hex digits). Locale-independent.
// Tested by tests/cpp/core/unicode_test.cpp.
#ifndef TAVRO_CORE_ASCII_H_
#define TAVRO_CORE_ASCII_H_

#include <string>
#include <string_view>

namespace tavro {

constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

inline std::string ascii_lowercase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

constexpr bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_hex_digit(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Non-empty and ASCII digits only.
constexpr bool is_ascii_digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (!is_ascii_digit(c)) return false;
  return true;
}

// Digits, optionally followed by "." and digits ("12", "0.5"; not ".5", "5." or "+5"):
// the unsigned decimal of measures and percentages. Linear in the text.
constexpr bool is_unsigned_plain_decimal(std::string_view s) {
  const size_t dot = s.find('.');
  if (dot == std::string_view::npos) return is_ascii_digits(s);
  return is_ascii_digits(s.substr(0, dot)) && is_ascii_digits(s.substr(dot + 1));
}

}  // namespace tavro

#endif  // TAVRO_CORE_ASCII_H_
