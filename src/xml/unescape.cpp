// The decoders of escaped text and attribute values.
// Tested by tests/cpp/xml/unescape_test.cpp.
#include "xml/unescape.h"

#include "core/utf8.h"
#include "xml/detail/scan.h"

namespace tavro::xml {

namespace {

// Turns raw XML text and attribute values into the characters they stand for. Both public decoders
// go through one loop, decode, which copies stretches of ordinary bytes, hands the name in each
// reference to append_reference, and with a flag set also rewrites literal blanks. The scratch
// forms first scan for something to decode and skip the loop when there is nothing; the owning
// forms run it at once. Decoding stops at the first bad reference, and its error carries the
// position of the '&'.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The one decoding loop behind both decoders; `normalize` selects attribute-value
// normalisation of literal tab, LF and CR. The bytes between two of those (or two
// references) are copied as one stretch.
Result<void, Error> decode(std::string_view raw, bool normalize, std::string& out) {
  const char* d = raw.data();
  const size_t n = raw.size();
  size_t i = 0;
  while (i < n) {
    const size_t stop = normalize ? detail::find_any<'&', '\t', '\n', '\r'>(d, i, n) : detail::find_byte(d, i, n, '&');
    if (stop == detail::kNpos) {
      out.append(d + i, n - i);
      break;
    }
    out.append(d + i, stop - i);
    i = stop;
    const char c = d[i];
    if (c == '&') {
      // The name runs to the next ';' however far away, so "a & b;" is tried as entity " b" and
      // fails as unknown, not as unterminated.
      const size_t semi = detail::find_byte(d, i + 1, n, ';');
      if (semi == detail::kNpos) return Err(Error(ErrorKind::EscapeUnterminated, i));
      const std::string_view name = detail::view(d, i + 1, semi);
      // The resolved character goes straight to `out` and is not scanned again: "&amp;lt;" gives
      // "&lt;", and "&#10;" stays a line feed even when normalizing.
      if (!append_reference(name, out)) {
        const bool char_ref = !name.empty() && name[0] == '#';
        return Err(Error(char_ref ? ErrorKind::EscapeInvalidCharRef : ErrorKind::EscapeUnknownEntity, i,
                         name));
      }
      i = semi + 1;
    } else {
      out.push_back(' ');
      i += (c == '\r' && i + 1 < n && d[i + 1] == '\n') ? 2 : 1;
    }
  }
  return Ok{};
}

bool needs_decoding(std::string_view raw, bool normalize) {
  const size_t n = raw.size();
  if (!normalize) return detail::find_byte(raw.data(), 0, n, '&') != detail::kNpos;
  return detail::find_any<'&', '\t', '\n', '\r'>(raw.data(), 0, n) != detail::kNpos;
}

Result<std::string_view, Error> decode_view(std::string_view raw, bool normalize, std::string& scratch) {
  if (!needs_decoding(raw, normalize)) return raw;
  // `raw` must not be a view of `scratch`, since this would wipe it before it is read.
  scratch.clear();
  TAVRO_TRY(decode(raw, normalize, scratch));
  return std::string_view(scratch);
}

Result<std::string, Error> decode_owned(std::string_view raw, bool normalize) {
  std::string out;
  // A reference is longer than the UTF-8 it yields ("&#9;" is four bytes for one), so the input
  // size is enough.
  out.reserve(raw.size());
  TAVRO_TRY(decode(raw, normalize, out));
  return out;
}

}  // namespace

std::optional<char32_t> parse_char_ref(std::string_view name) {
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  // Only a lower-case 'x' selects hexadecimal; "#X41" is read as decimal and fails at the 'X'.
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return std::nullopt;
  uint32_t v = 0;
  for (char c : digits) {
    const int d = hex ? hex_value(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return std::nullopt;
    v = v * (hex ? 16 : 10) + static_cast<uint32_t>(d);
    // Checked after each digit so that `v` cannot wrap: at most 0x10FFFF goes into the next step,
    // which gives at most 0x10FFFFF.
    if (v > 0x10FFFF) return std::nullopt;
  }
  if (v == 0 || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(v);
}

bool is_predefined_entity(std::string_view name) {
  return name == "amp" || name == "lt" || name == "gt" || name == "apos" || name == "quot";
}

bool append_reference(std::string_view name, std::string& out) {
  if (name.size() >= 2 && name[0] == '#') {
    const std::optional<char32_t> c = parse_char_ref(name);
    if (!c) return false;
    append_utf8(out, *c);
    return true;
  }
  if (name == "amp") out.push_back('&');
  else if (name == "lt") out.push_back('<');
  else if (name == "gt") out.push_back('>');
  else if (name == "apos") out.push_back('\'');
  else if (name == "quot") out.push_back('"');
  else return false;
  return true;
}

Result<std::string_view, Error> unescape(std::string_view raw, std::string& scratch) {
  return decode_view(raw, false, scratch);
}
Result<std::string, Error> unescape(std::string_view raw) { return decode_owned(raw, false); }

Result<std::string_view, Error> normalize_attribute_value(std::string_view raw, std::string& scratch) {
  return decode_view(raw, true, scratch);
}
Result<std::string, Error> normalize_attribute_value(std::string_view raw) {
  return decode_owned(raw, true);
}

}  // namespace tavro::xml
