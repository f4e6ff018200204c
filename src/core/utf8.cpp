// Tested by tests/cpp/core/utf8_test.cpp.
//
// The decoder follows the well-formed byte sequence table of the Unicode standard
// (Table 3-7), which also fixes how many bytes a fault covers: the maximal prefix of
// a well-formed sequence counts as one bad sequence.
#include "core/utf8.h"

namespace tavro {
namespace {

// Length of the well-formed prefix at `pos` and the sequence's full length, or 0
// for the length when the lead byte is invalid. `full` is 0 for invalid leads.
struct SeqCheck {
  size_t full;   // expected length from the lead byte (0: invalid lead)
  size_t good;   // bytes that form a valid prefix of that sequence
};

SeqCheck check_sequence(std::string_view s, size_t pos) {
  const auto b0 = static_cast<uint8_t>(s[pos]);
  if (b0 < 0x80) return {1, 1};
  size_t full;
  uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    full = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    full = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    full = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {0, 0};
  }
  size_t good = 1;
  for (size_t i = 1; i < full; ++i) {
    if (pos + i >= s.size()) break;
    const auto b = static_cast<uint8_t>(s[pos + i]);
    const uint8_t l = (i == 1) ? lo : 0x80, h = (i == 1) ? hi : 0xBF;
    if (b < l || b > h) break;
    ++good;
  }
  return {full, good};
}

}  // namespace

std::string error_text(const Utf8Error& e) {
  if (e.error_len) {
    return "invalid utf-8 sequence of " + std::to_string(*e.error_len) + " bytes from index " +
           std::to_string(e.valid_up_to);
  }
  return "incomplete utf-8 byte sequence from index " + std::to_string(e.valid_up_to);
}

Result<void, Utf8Error> validate_utf8(std::string_view s) {
  size_t pos = 0;
  while (pos < s.size()) {
    // Fast path over ASCII, eight bytes at a time.
    while (pos + 8 <= s.size()) {
      uint64_t w;
      __builtin_memcpy(&w, s.data() + pos, 8);
      if (w & 0x8080808080808080ULL) break;
      pos += 8;
    }
    // and byte by byte over the rest of a run: a short name (most are under eight
    // bytes) is otherwise one sequence check per byte.
    while (pos < s.size() && static_cast<unsigned char>(s[pos]) < 0x80) ++pos;
    if (pos >= s.size()) break;
    const SeqCheck c = check_sequence(s, pos);
    if (c.full == 0) return Err(Utf8Error{pos, uint8_t{1}});
    if (c.good < c.full) {
      if (pos + c.good >= s.size()) return Err(Utf8Error{pos, std::nullopt});
      return Err(Utf8Error{pos, static_cast<uint8_t>(c.good)});
    }
    pos += c.full;
  }
  return Ok{};
}

std::optional<char32_t> decode_utf8(std::string_view s, size_t& pos) {
  if (pos >= s.size()) return std::nullopt;
  const SeqCheck c = check_sequence(s, pos);
  if (c.full == 0 || c.good < c.full) return std::nullopt;
  const auto* p = reinterpret_cast<const uint8_t*>(s.data() + pos);
  char32_t cp;
  switch (c.full) {
    case 1: cp = p[0]; break;
    case 2: cp = (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F); break;
    case 3: cp = (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F); break;
    default:
      cp = (char32_t(p[0] & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
           (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
      break;
  }
  pos += c.full;
  return cp;
}

void append_utf8(std::string& out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    const SeqCheck c = check_sequence(s, pos);
    if (c.full != 0 && c.good == c.full) {
      out.append(s.substr(pos, c.full));
      pos += c.full;
    } else {
      append_utf8(out, 0xFFFD);
      pos += c.good == 0 ? 1 : c.good;
    }
  }
  return out;
}

}  // namespace tavro
