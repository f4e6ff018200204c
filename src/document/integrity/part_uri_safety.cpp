// Tested by tests/cpp/document/integrity/part_uri_safety_test.cpp.
//
// is_safe_part_uri applies its tests in a fixed order and stops at the first that
// fails: shape (empty, trailing "/", "//"), forbidden characters, non-ASCII bytes, a
// scheme-like first segment, the character grammar with its escape rules, and last
// the dot-terminated segments.
#include "document/integrity/part_uri_safety.h"

#include <cstdint>

#include "core/ascii.h"
#include "core/utf8.h"

namespace tavro::document {
namespace {

bool is_upper_hex_digit(char c) { return is_ascii_digit(c) || (c >= 'A' && c <= 'F'); }

int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Characters that stand for themselves in a part URI.
bool is_plain_uri_char(char c) {
  if (is_ascii_alpha(c) || is_ascii_digit(c)) return true;
  switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+':
    case ',': case '-': case '.': case '/': case ':': case ';': case '=': case '@':
    case '_': case '~':
      return true;
    default:
      return false;
  }
}

// An escape may encode only what could not be written plainly without changing the
// URI's meaning: never a letter, a digit, an unreserved mark, a separator or a control.
bool is_escapable_byte(uint8_t b) {
  if (b < 32 || b == 127) return false;
  const char c = static_cast<char>(b);
  if (is_ascii_alpha(c) || is_ascii_digit(c)) return false;
  switch (c) {
    case '-': case '.': case '/': case '\\': case '_': case '~':
      return false;
    default:
      return true;
  }
}

bool follows_uri_grammar(std::string_view uri) {
  for (size_t i = 0; i < uri.size(); ++i) {
    const char c = uri[i];
    if (c == '%') {
      if (uri.size() - i < 3) return false;
      const char hi = uri[i + 1];
      const char lo = uri[i + 2];
      if (!is_upper_hex_digit(hi) || !is_upper_hex_digit(lo)) return false;
      if (!is_escapable_byte(static_cast<uint8_t>(hex_value(hi) * 16 + hex_value(lo)))) return false;
      i += 2;
    } else if (!is_plain_uri_char(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool has_dot_terminated_segment(std::string_view uri) {
  size_t start = 0;
  while (start <= uri.size()) {
    size_t end = uri.find('/', start);
    if (end == std::string_view::npos) end = uri.size();
    const std::string_view segment = uri.substr(start, end - start);
    if (!segment.empty() && segment.back() == '.' && segment != "..") return true;
    start = end + 1;
  }
  return false;
}

bool is_safe_part_uri(std::string_view uri) {
  if (uri.empty()) return false;
  if (uri.back() == '/') return false;
  if (uri.find("//") != std::string_view::npos) return false;
  if (uri.find_first_of("#?\\") != std::string_view::npos) return false;
  for (char c : uri)
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  if (uri.front() != '/') {
    const std::string_view first_segment = uri.substr(0, uri.find('/'));
    if (first_segment.find(':') != std::string_view::npos) return false;
  }
  if (!follows_uri_grammar(uri)) return false;
  return !has_dot_terminated_segment(uri);
}

std::optional<std::string> percent_decode_part_uri(std::string_view uri) {
  std::string out;
  out.reserve(uri.size());
  for (size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] != '%') {
      out += uri[i];
      continue;
    }
    if (uri.size() - i < 3 || !is_ascii_hex_digit(uri[i + 1]) || !is_ascii_hex_digit(uri[i + 2]))
      return std::nullopt;
    out += static_cast<char>(hex_value(uri[i + 1]) * 16 + hex_value(uri[i + 2]));
    i += 2;
  }
  if (!is_valid_utf8(out)) return std::nullopt;
  return out;
}

}  // namespace tavro::document
