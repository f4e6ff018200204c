// The lexical forms every PDF object and content stream of the writer shares: reals,
// integers, names, byte strings and text strings, appended to a byte buffer.
// Tested by tests/cpp/pdf/pdf_syntax_test.cpp.
//
//   std::string out;
//   append_real(out, 0.5);            // "0.5"
//   append_name(out, "A B");          // "/A#20B"
//   append_text_string(out, "Été");   // "<FEFF00C9007400E9>"
//
// Every real goes through a 32-bit float first. A value that no reader could take
// (NaN, an infinity, or a double beyond the float range) is clamped before that, NaN
// to 0 and the rest to the largest float of its sign, so that the file stays valid
// whatever the layout handed in.
#ifndef TAVRO_PDF_DETAIL_PDF_SYNTAX_H_
#define TAVRO_PDF_DETAIL_PDF_SYNTAX_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tavro::pdf::detail {

// The float a real is written as, after the clamp above.
float pdf_real_value(double value);

// The real in its shortest form: a float holding a 32-bit integer as that integer
// (negative zero as "0"); otherwise the shortest digits that read back as the same
// float, positional, without an exponent, and ending in ".0" when integral but beyond
// the 32-bit range yet below 10^12 in magnitude.
void append_real(std::string& out, double value);
void append_int(std::string& out, int64_t value);

// The most bytes put_real and put_int write.
inline constexpr size_t kMaxRealChars = 64;
inline constexpr size_t kMaxIntChars = 20;
// The forms of append_real and append_int, written at `p`, which has room for the most
// they write; they return the end. Writers that put several numbers per glyph keep
// their own room and use these, so that no number costs a string append of its own.
char* put_real(char* p, double value);
char* put_int(char* p, int64_t value);

// "/" and the name; "#", the delimiters and bytes outside 0x21..0x7E as "#XX".
void append_name(std::string& out, std::string_view name);
// The same at `p`, which has room for 1 + 3 * name.size() bytes; returns the end.
char* put_name(char* p, std::string_view name);

// A hexadecimal string when any byte is 0x80 or above, else a literal string with the
// escapes of the string syntax; parentheses are escaped only when they do not nest.
void append_byte_string(std::string& out, std::string_view bytes);
// The byte string of a 2-byte big-endian glyph code, as append_byte_string writes it,
// without its scans: content streams write one per glyph.
void append_glyph_code(std::string& out, uint16_t code);
// The most bytes of a glyph code's string (put_glyph_code below).
inline constexpr size_t kMaxGlyphCodeChars = 10;

// The literal-string form of every byte but the parentheses, whose form depends on the
// string: the escapes, a backslash and three octal digits for the other controls and
// 0x7F, the byte itself otherwise.
struct LiteralByte {
  uint8_t size;
  char text[4];
};

constexpr std::array<LiteralByte, 256> make_literal_bytes() {
  std::array<LiteralByte, 256> table{};
  for (unsigned c = 0; c < 256; ++c) {
    LiteralByte& e = table[c];
    const char escape = c == '\b' ? 'b' : c == '\t' ? 't' : c == '\n' ? 'n' : c == '\f' ? 'f' : c == '\r' ? 'r'
                        : c == '\\' ? '\\' : 0;
    if (escape != 0) {
      e = {2, {'\\', escape, 0, 0}};
    } else if (c < 0x20 || c == 0x7F) {
      e = {4, {'\\', static_cast<char>('0' + ((c >> 6) & 7)), static_cast<char>('0' + ((c >> 3) & 7)),
               static_cast<char>('0' + (c & 7))}};
    } else {
      e = {1, {static_cast<char>(c), 0, 0, 0}};
    }
  }
  return table;
}

inline constexpr std::array<LiteralByte, 256> kLiteralBytes = make_literal_bytes();

// put_glyph_code for codes of 0x80 and above and for the two parentheses.
char* put_wide_glyph_code(char* p, uint16_t code);

// append_glyph_code at `p`, which has room for kMaxGlyphCodeChars; returns the end.
inline char* put_glyph_code(char* p, uint16_t code) {
  // The codes of a subset's first 128 glyphs, nearly every code of a Latin page: a
  // zero byte, then one of no parenthesis. Inline: a page writes one per glyph.
  if (code < 0x80 && code != '(' && code != ')') {
    std::memcpy(p, "(\\000", 5);
    const LiteralByte& e = kLiteralBytes[code];
    std::memcpy(p + 5, e.text, 4);  // the room is there: kMaxGlyphCodeChars
    p += 5 + e.size;
    *p++ = ')';
    return p;
  }
  return put_wide_glyph_code(p, code);
}

// A literal string when every byte is printable ASCII; otherwise the text in UTF-16BE
// behind a byte-order mark, as a hexadecimal string. Malformed UTF-8 bytes stand for
// U+FFFD.
void append_text_string(std::string& out, std::string_view utf8);

// Upper-case hexadecimal digits of the bytes, without brackets.
void append_hex(std::string& out, std::string_view bytes);
// Four upper-case hexadecimal digits of a 16-bit value.
void append_hex4(std::string& out, uint16_t value);
// The UTF-16BE code units of a character (a surrogate pair beyond U+FFFF), four
// upper-case hexadecimal digits each.
void append_utf16_hex(std::string& out, char32_t c);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_PDF_SYNTAX_H_
