// Byte search helpers shared by the reader and the attribute iterator.
#ifndef TAVRO_XML_DETAIL_SCAN_H_
#define TAVRO_XML_DETAIL_SCAN_H_

#include <cstddef>
#include <cstring>
#include <string_view>

namespace tavro::xml::detail {

inline constexpr size_t kNpos = std::string_view::npos;

// Position of the first `c` in d[from, to), or kNpos. memchr is vectorised by the C
// library, which is where most of the reader's speed comes from.
inline size_t find_byte(const char* d, size_t from, size_t to, char c) {
  if (from >= to) return kNpos;
  const void* p = std::memchr(d + from, static_cast<unsigned char>(c), to - from);
  return p ? static_cast<size_t>(static_cast<const char*>(p) - d) : kNpos;
}

}  // namespace tavro::xml::detail

#endif  // TAVRO_XML_DETAIL_SCAN_H_
