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

constexpr std::array<uint8_t, 256> make_byte_classes() {
  std::array<uint8_t, 256> t{};
  for (const unsigned char c : {' ', '\t', '\n', '\r'}) t[c] = kSpaceByte;
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<size_t>(c)] = kNameByte;
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = kNameByte;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = kNameByte;
  for (const unsigned char c : {':', '_', '-', '.'}) t[c] = kNameByte;
  return t;
}

constexpr std::array<uint8_t, 256> kByteClass = make_byte_classes();

bool is_space(char c) { return kByteClass[static_cast<unsigned char>(c)] == kSpaceByte; }
bool is_name_byte(char c) { return kByteClass[static_cast<unsigned char>(c)] == kNameByte; }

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
    while (p < n && is_name_byte(d[p])) ++p;
    const size_t name_size = p - name_at;
    if (name_size == 0 || (p < n && d[p] != '=' && !is_space(d[p]))) return false;
    if (name_size >= 5 && std::memcmp(d + name_at, "xmlns", 5) == 0) return false;
    while (p < n && is_space(d[p])) ++p;
    if (p >= n || d[p] != '=') return false;
    ++p;
    while (p < n && is_space(d[p])) ++p;
    if (p >= n || (d[p] != '"' && d[p] != '\'')) return false;
    const char quote = d[p];
    const void* close = std::memchr(d + p + 1, quote, n - p - 1);
    if (close == nullptr) return false;
    const size_t value_at = p + 1;
    const size_t value_end = static_cast<size_t>(static_cast<const char*>(close) - d);
    const size_t count = recording.size();
    if (count == TagAttributeMemo::kMaxAttributes) return false;
    for (size_t i = 0; i < count; ++i) {
      const TagAttributeMemo::Span& s = recording.span(i);
      if (s.name_size == name_size && std::memcmp(d + s.name_at, d + name_at, name_size) == 0) return false;
    }
    recording.add(xml::Attribute{tag.substr(name_at, name_size), tag.substr(value_at, value_end - value_at), quote,
                                 name_at});
    p = value_end + 1;
    need_space = true;
  }
  recording.plain();
  return true;
}

}  // namespace tavro::oxml::detail
