// Tested by tests/cpp/pdf/pdf_syntax_test.cpp.
//
// Reals use std::to_chars on the float in fixed notation without a precision, which
// gives the shortest digits that read back as the same float.
#include "pdf/detail/pdf_syntax.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "pdf/detail/utf8_chars.h"

namespace tavro::pdf::detail {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool is_delimiter(unsigned char c) {
  switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']':
    case '{': case '}': case '/': case '%': case '#':
      return true;
    default:
      return false;
  }
}

bool parentheses_nest(std::string_view bytes) {
  int64_t depth = 0;
  for (const char c : bytes) {
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) return false;
      --depth;
    }
  }
  return depth == 0;
}

// Writes the literal-string form of byte `c` at `p` (four bytes at most) and returns
// the end: callers fill a small buffer and append it whole, since a content stream
// writes several such bytes per glyph.
char* put_literal_byte(char* p, unsigned char c, bool escape_parentheses) {
  switch (c) {
    case '\b': *p++ = '\\'; *p++ = 'b'; return p;
    case '\t': *p++ = '\\'; *p++ = 't'; return p;
    case '\n': *p++ = '\\'; *p++ = 'n'; return p;
    case '\f': *p++ = '\\'; *p++ = 'f'; return p;
    case '\r': *p++ = '\\'; *p++ = 'r'; return p;
    case '\\': *p++ = '\\'; *p++ = '\\'; return p;
    case '(':
    case ')':
      if (escape_parentheses) *p++ = '\\';
      *p++ = static_cast<char>(c);
      return p;
    default:
      if (c < 0x20 || c == 0x7F) {
        *p++ = '\\';
        *p++ = static_cast<char>('0' + ((c >> 6) & 7));
        *p++ = static_cast<char>('0' + ((c >> 3) & 7));
        *p++ = static_cast<char>('0' + (c & 7));
      } else {
        *p++ = static_cast<char>(c);
      }
      return p;
  }
}

void append_literal_string(std::string& out, std::string_view bytes) {
  const bool escape_parentheses = !parentheses_nest(bytes);
  out += '(';
  constexpr size_t kChunk = 64;
  char buffer[kChunk * 4];
  for (size_t i = 0; i < bytes.size(); i += kChunk) {
    char* p = buffer;
    for (const char ch : bytes.substr(i, kChunk)) {
      p = put_literal_byte(p, static_cast<unsigned char>(ch), escape_parentheses);
    }
    out.append(buffer, static_cast<size_t>(p - buffer));
  }
  out += ')';
}

}  // namespace

float pdf_real_value(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (std::isnan(value)) return 0.0f;
  if (value > kMax) return std::numeric_limits<float>::max();
  if (value < -kMax) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

void append_real(std::string& out, double value) {
  const float f = pdf_real_value(value);
  // Truncation toward zero, saturating at the 32-bit limits.
  int64_t truncated;
  if (f >= 2147483647.0f) {
    truncated = 2147483647;
  } else if (f <= -2147483648.0f) {
    truncated = -2147483648LL;
  } else {
    truncated = static_cast<int64_t>(f);
  }
  if (static_cast<float>(truncated) == f) {
    append_int(out, truncated);
    return;
  }
  // The shortest digits come in scientific form, d.ddd e±x; they are then placed.
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f, std::chars_format::scientific);
  if (ec != std::errc()) {
    out += '0';
    return;
  }
  const std::string_view text(buffer, static_cast<size_t>(end - buffer));
  const size_t e = text.find('e');
  const bool negative = text[0] == '-';
  std::string digits;
  for (const char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  if (negative) out += '-';
  const int point = exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<size_t>(point) - digits.size(), '0');
    // Integral: below 10^12 (and above 10^-6) it says so with ".0".
    if (exponent < 12) out += ".0";
  } else {
    out.append(digits, 0, static_cast<size_t>(point));
    out += '.';
    out.append(digits, static_cast<size_t>(point));
  }
}

void append_int(std::string& out, int64_t value) {
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, ec == std::errc() ? end : buffer);
}

void append_name(std::string& out, std::string_view name) {
  out += '/';
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x21 || c > 0x7E || is_delimiter(c)) {
      out += '#';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
    } else {
      out += ch;
    }
  }
}

void append_hex(std::string& out, std::string_view bytes) {
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 15];
  }
}

void append_hex4(std::string& out, uint16_t value) {
  const char digits[4] = {kHexDigits[(value >> 12) & 15], kHexDigits[(value >> 8) & 15],
                          kHexDigits[(value >> 4) & 15], kHexDigits[value & 15]};
  out.append(digits, 4);
}

void append_utf16_hex(std::string& out, char32_t c) {
  if (c >= 0x10000) {
    const char32_t v = c - 0x10000;
    append_hex4(out, static_cast<uint16_t>(0xD800 + (v >> 10)));
    append_hex4(out, static_cast<uint16_t>(0xDC00 + (v & 0x3FF)));
  } else {
    append_hex4(out, static_cast<uint16_t>(c));
  }
}

void append_byte_string(std::string& out, std::string_view bytes) {
  for (const char ch : bytes) {
    if (static_cast<unsigned char>(ch) >= 0x80) {
      out += '<';
      append_hex(out, bytes);
      out += '>';
      return;
    }
  }
  append_literal_string(out, bytes);
}

void append_glyph_code(std::string& out, uint16_t code) {
  const auto high = static_cast<unsigned char>(code >> 8);
  const auto low = static_cast<unsigned char>(code & 0xFF);
  if (high >= 0x80 || low >= 0x80) {
    out += '<';
    append_hex4(out, code);
    out += '>';
    return;
  }
  // Of two bytes, only "()" nests.
  const bool escape_parentheses = !(high == '(' && low == ')');
  char buffer[10];
  char* p = buffer;
  *p++ = '(';
  p = put_literal_byte(p, high, escape_parentheses);
  p = put_literal_byte(p, low, escape_parentheses);
  *p++ = ')';
  out.append(buffer, static_cast<size_t>(p - buffer));
}

void append_text_string(std::string& out, std::string_view utf8) {
  bool printable = true;
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7E) {
      printable = false;
      break;
    }
  }
  if (printable) {
    append_literal_string(out, utf8);
    return;
  }
  out += "<FEFF";
  for_each_char(utf8, [&](char32_t c) { append_utf16_hex(out, c); });
  out += '>';
}

}  // namespace tavro::pdf::detail
