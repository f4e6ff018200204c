// Tested by tests/cpp/core/unicode_test.cpp.
#include "core/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <vector>

#include "core/utf8.h"

namespace tavro {

// Classifies code points and trims or case-maps UTF-8 text, settling ASCII by direct comparison
// and asking ICU about the rest. The trimming functions decode one sequence at a time with
// decode_utf8 and test it with is_white_space, stopping at the first one that does not decode or
// is not white space. Both case mappings share map_case_full, which goes through UTF-16 and
// returns a copy of its input when a step fails.
bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool is_grapheme_extend(char32_t c) {
  // U+0300 is the lowest code point with the property, so ASCII and Latin text skips the ICU
  // lookup.
  if (c < 0x300) return false;
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND);
}

bool is_printable(char32_t c) {
  if (c < 0x80) return c >= 0x20 && c < 0x7F;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    // U+0020 is also in this category but was accepted by the ASCII branch above; U+00A0 is an
    // example that ends here.
    case U_SPACE_SEPARATOR:
      return false;
    default:
      return true;
  }
}

std::string_view trim_white_space_start(std::string_view s) {
  size_t pos = 0;
  while (pos < s.size()) {
    size_t next = pos;
    auto c = decode_utf8(s, next);
    if (!c || !is_white_space(*c)) break;
    pos = next;
  }
  return s.substr(pos);
}

std::string_view trim_white_space_end(std::string_view s) {
  size_t end = s.size();
  while (end > 0) {
    // Step back to the lead byte of the last sequence (at most four bytes).
    size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<uint8_t>(s[start]) & 0xC0) == 0x80) --start;
    size_t probe = start;
    auto c = decode_utf8(s, probe);
    // The decoded sequence must end exactly at `end`. In a space followed by a stray byte 0x80 the
    // step back reaches the space, but probe is 1 and end is 2, so nothing is trimmed.
    if (!c || probe != end || !is_white_space(*c)) break;
    end = start;
  }
  return s.substr(0, end);
}

std::string_view trim_white_space(std::string_view s) {
  return trim_white_space_end(trim_white_space_start(s));
}

bool is_all_white_space(std::string_view s) { return trim_white_space_start(s).empty(); }

namespace {

// The full case mapping of the root locale through UTF-16; ASCII text takes the short
// way. Any failure gives the text back unchanged.
std::string map_case_full(std::string_view s, bool upper) {
  bool ascii = true;
  for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    std::string out(s);
    for (char& c : out) {
      if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
  }
  // The size limit keeps the buffer lengths given to ICU as int32_t in range, the tripled UTF-16
  // buffer included.
  if (!is_valid_utf8(s) || s.size() > INT32_MAX / 4) return std::string(s);
  UErrorCode status = U_ZERO_ERROR;
  // UTF-16 never needs more units than UTF-8 needs bytes (four bytes become two units); the extra
  // unit leaves room for the terminator.
  std::vector<UChar> wide(s.size() + 1);
  int32_t wide_len = 0;
  u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &wide_len, s.data(), static_cast<int32_t>(s.size()),
                &status);
  if (U_FAILURE(status)) return std::string(s);
  // Full mappings can grow a string up to three times.
  std::vector<UChar> mapped(static_cast<size_t>(wide_len) * 3 + 1);
  const int32_t mapped_len =
      upper ? u_strToUpper(mapped.data(), static_cast<int32_t>(mapped.size()), wide.data(), wide_len, "", &status)
            : u_strToLower(mapped.data(), static_cast<int32_t>(mapped.size()), wide.data(), wide_len, "", &status);
  if (U_FAILURE(status)) return std::string(s);
  // One UTF-16 unit takes at most three UTF-8 bytes, and a surrogate pair takes four for its two
  // units.
  std::string out(static_cast<size_t>(mapped_len) * 3 + 1, '\0');
  int32_t out_len = 0;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_len, mapped.data(), mapped_len, &status);
  if (U_FAILURE(status)) return std::string(s);
  out.resize(static_cast<size_t>(out_len));
  return out;
}

}  // namespace

std::string to_upper_full(std::string_view s) { return map_case_full(s, true); }

std::string to_lower_full(std::string_view s) { return map_case_full(s, false); }

}  // namespace tavro
