// Tested by tests/cpp/oxml/common/quick_tag_scan_test.cpp.
//
// The grammar followed is the attribute iterator's: the element name runs to the first
// white space; then each attribute is white space, a name (here: plain bytes only),
// optional white space, '=', optional white space, a quoted value up to the same quote;
// white space must separate a value from the next name. A plain name stops at white
// space or '=', exactly where the iterator's name stops, so both read the same names.
#include "oxml/common/detail/quick_tag_scan.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tavro::oxml::detail {

namespace {

constexpr uint8_t kSpaceByte = 1;  // XML white space
constexpr uint8_t kNameByte = 2;   // a plain name byte
constexpr uint8_t kColonByte = 4;  // ':', a plain name byte too

// Value bytes: 0 for one that reads as itself, else what it is.
constexpr uint8_t kDoubleQuote = 1;
constexpr uint8_t kSingleQuote = 2;
constexpr uint8_t kNotAsIs = 3;  // a control byte, a non-ASCII byte or '&'

constexpr std::array<uint8_t, 256> make_byte_classes() {
  std::array<uint8_t, 256> t{};
  for (const unsigned char c : {' ', '\t', '\n', '\r'}) t[c] = kSpaceByte;
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<size_t>(c)] = kNameByte;
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = kNameByte;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = kNameByte;
  for (const unsigned char c : {'_', '-', '.'}) t[c] = kNameByte;
  t[static_cast<unsigned char>(':')] = kNameByte | kColonByte;
  return t;
}

constexpr std::array<uint8_t, 256> make_value_classes() {
  std::array<uint8_t, 256> t{};
  for (size_t c = 0; c < 256; ++c) t[c] = c < 0x20 || c > 0x7E || c == '&' ? kNotAsIs : 0;
  t[static_cast<unsigned char>('"')] = kDoubleQuote;
  t[static_cast<unsigned char>('\'')] = kSingleQuote;
  return t;
}

constexpr std::array<uint8_t, 256> kByteClass = make_byte_classes();
constexpr std::array<uint8_t, 256> kValueClass = make_value_classes();

uint8_t byte_class(char c) { return kByteClass[static_cast<unsigned char>(c)]; }
bool is_space(char c) { return byte_class(c) == kSpaceByte; }

}  // namespace

bool scan_plain_tag(std::string_view tag, TagAttributeMemo::Recording& recording) {
  if (tag.size() > TagAttributeMemo::kMaxTagBytes) return false;
  const char* d = tag.data();
  const size_t n = tag.size();
  size_t p = 0;
  while (p < n && !is_space(d[p])) ++p;
  bool need_space = false;
  for (;;) {
    const size_t start = p;
    while (p < n && is_space(d[p])) ++p;
    if (p >= n) break;
    if (need_space && p == start) return false;
    const size_t name_at = p;
    size_t colon = TagAttributeMemo::kNoColon;
    for (; p < n; ++p) {
      const uint8_t c = byte_class(d[p]);
      if ((c & kNameByte) == 0) break;
      if ((c & kColonByte) != 0 && colon == TagAttributeMemo::kNoColon) colon = p - name_at;
    }
    const size_t name_size = p - name_at;
    if (name_size == 0 || (p < n && d[p] != '=' && !is_space(d[p]))) return false;
    if (name_size >= 5 && std::memcmp(d + name_at, "xmlns", 5) == 0) return false;
    while (p < n && is_space(d[p])) ++p;
    if (p >= n || d[p] != '=') return false;
    ++p;
    while (p < n && is_space(d[p])) ++p;
    if (p >= n || (d[p] != '"' && d[p] != '\'')) return false;
    const char quote = d[p];
    const uint8_t closing = quote == '"' ? kDoubleQuote : kSingleQuote;
    const size_t value_at = p + 1;
    bool as_is = true;
    // Values are short (ids, numbers): a byte loop finds the closing quote and tells
    // whether the value reads as itself in one go.
    for (p = value_at; p < n; ++p) {
      const uint8_t c = kValueClass[static_cast<unsigned char>(d[p])];
      if (c == 0) continue;
      if (c == closing) break;
      if (c == kNotAsIs) as_is = false;
    }
    if (p >= n) return false;
    const size_t count = recording.size();
    if (count == TagAttributeMemo::kMaxAttributes) return false;
    for (size_t i = 0; i < count; ++i) {
      const TagAttributeMemo::Span& s = recording.span(i);
      if (s.name_size == name_size && std::memcmp(d + s.name_at, d + name_at, name_size) == 0) return false;
    }
    recording.add_plain(TagAttributeMemo::Span{static_cast<uint16_t>(name_at), static_cast<uint16_t>(name_size),
                                               static_cast<uint16_t>(value_at), static_cast<uint16_t>(p - value_at),
                                               static_cast<uint16_t>(colon), quote, as_is});
    ++p;
    need_space = true;
  }
  recording.plain();
  return true;
}

}  // namespace tavro::oxml::detail
