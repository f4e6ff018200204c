// Tested by tests/cpp/pdf/pdf_syntax_test.cpp.
//
// Reals use std::to_chars on the float without a precision, which gives the shortest
// digits that read back as the same float.
#include "pdf/detail/pdf_syntax.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "pdf/detail/utf8_chars.h"

namespace tavro::pdf::detail {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr bool is_delimiter(unsigned char c) {
  switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']':
    case '{': case '}': case '/': case '%': case '#':
      return true;
    default:
      return false;
  }
}

// The bytes a name holds as they are (regular printable characters); every other byte
// is written #XX. One lookup a byte: names are most of what a structure tree writes.
constexpr std::array<bool, 256> kNameAsIs = [] {
  std::array<bool, 256> as_is{};
  for (unsigned c = 0x21; c <= 0x7E; ++c) as_is[c] = !is_delimiter(static_cast<unsigned char>(c));
  return as_is;
}();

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
  if (c == '(' || c == ')') {
    if (escape_parentheses) *p++ = '\\';
    *p++ = static_cast<char>(c);
    return p;
  }
  const LiteralByte& e = kLiteralBytes[c];
  std::memcpy(p, e.text, 4);  // the room is there: callers allow four bytes a byte
  return p + e.size;
}

void append_literal_string(std::string& out, std::string_view bytes) {
  const bool escape_parentheses = !parentheses_nest(bytes);
  out += '(';
  constexpr size_t kChunk = 64;
  char buffer[kChunk * 4];
  for (size_t i = 0; i < bytes.size(); i += kChunk) {
    const std::string_view chunk = bytes.substr(i, kChunk);
    // Most of a text is bytes that stand for themselves: such a chunk goes as it is.
    if (std::all_of(chunk.begin(), chunk.end(), [](char ch) {
          return ch >= 0x20 && ch < 0x7F && ch != '(' && ch != ')' && ch != '\\';
        })) {
      out.append(chunk);
      continue;
    }
    char* p = buffer;
    for (const char ch : chunk) {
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

char* put_real(char* p, double value) {
  // The commonest operand of all, the zero adjustments between glyphs.
  if (value == 0) {
    *p++ = '0';
    return p;
  }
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
  if (static_cast<float>(truncated) == f) return put_int(p, truncated);
  // Below 2^31 a float that is not integral is below 2^23, where every integer is a
  // float: its shortest digits keep the whole integer part, so the shortest fixed form
  // is the shortest scientific one placed, and to_chars writes it directly.
  if (std::fabs(f) < 2147483648.0f) {
    const auto [end, ec] = std::to_chars(p, p + kMaxRealChars, f, std::chars_format::fixed);
    return ec == std::errc() ? end : p;
  }
  // The shortest digits come in scientific form, d.ddd e±x; they are then placed.
  char buffer[kMaxRealChars];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f, std::chars_format::scientific);
  if (ec != std::errc()) {
    *p++ = '0';
    return p;
  }
  const std::string_view text(buffer, static_cast<size_t>(end - buffer));
  const size_t e = text.find('e');
  const bool negative = text[0] == '-';
  char digits[kMaxRealChars];
  size_t digit_count = 0;
  for (const char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
    if (c != '.') digits[digit_count++] = c;
  }
  int exponent = 0;
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  if (negative) *p++ = '-';
  const int point = exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    *p++ = '0';
    *p++ = '.';
    p = std::fill_n(p, -point, '0');
    p = std::copy_n(digits, digit_count, p);
  } else if (static_cast<size_t>(point) >= digit_count) {
    p = std::copy_n(digits, digit_count, p);
    p = std::fill_n(p, static_cast<size_t>(point) - digit_count, '0');
    // Integral: below 10^12 (and above 10^-6) it says so with ".0".
    if (exponent < 12) {
      *p++ = '.';
      *p++ = '0';
    }
  } else {
    p = std::copy_n(digits, static_cast<size_t>(point), p);
    *p++ = '.';
    p = std::copy_n(digits + point, digit_count - static_cast<size_t>(point), p);
  }
  return p;
}

char* put_int(char* p, int64_t value) {
  if (value >= 0 && value < 10) {
    *p++ = static_cast<char>('0' + value);
    return p;
  }
  const auto [end, ec] = std::to_chars(p, p + kMaxIntChars, value);
  return ec == std::errc() ? end : p;
}

void append_real(std::string& out, double value) {
  char buffer[kMaxRealChars];
  out.append(buffer, put_real(buffer, value));
}

void append_int(std::string& out, int64_t value) {
  char buffer[kMaxIntChars];
  out.append(buffer, put_int(buffer, value));
}

char* put_name(char* p, std::string_view name) {
  *p++ = '/';
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (!kNameAsIs[c]) {
      *p++ = '#';
      *p++ = kHexDigits[c >> 4];
      *p++ = kHexDigits[c & 15];
    } else {
      *p++ = ch;
    }
  }
  return p;
}

void append_name(std::string& out, std::string_view name) {
  const size_t size = out.size();
  out.resize(size + 1 + 3 * name.size());
  out.resize(static_cast<size_t>(put_name(out.data() + size, name) - out.data()));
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

char* put_wide_glyph_code(char* p, uint16_t code) {
  const auto high = static_cast<unsigned char>(code >> 8);
  const auto low = static_cast<unsigned char>(code & 0xFF);
  if (high >= 0x80 || low >= 0x80) {
    *p++ = '<';
    for (const int shift : {12, 8, 4, 0}) *p++ = kHexDigits[(code >> shift) & 15];
    *p++ = '>';
    return p;
  }
  // Of two bytes, only "()" nests.
  const bool escape_parentheses = !(high == '(' && low == ')');
  *p++ = '(';
  p = put_literal_byte(p, high, escape_parentheses);
  p = put_literal_byte(p, low, escape_parentheses);
  *p++ = ')';
  return p;
}

void append_glyph_code(std::string& out, uint16_t code) {
  char buffer[kMaxGlyphCodeChars];
  out.append(buffer, put_glyph_code(buffer, code));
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
