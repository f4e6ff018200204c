// Byte search helpers shared by the reader and the attribute iterator.
#ifndef TAVRO_XML_DETAIL_SCAN_H_
#define TAVRO_XML_DETAIL_SCAN_H_

#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavro::xml::detail {

inline constexpr size_t kNpos = std::string_view::npos;

// Position of the first `c` in d[from, to), or kNpos. memchr is vectorised by the C
// library and wins on long spans.
inline size_t find_byte(const char* d, size_t from, size_t to, char c) {
  if (from >= to) return kNpos;
  const void* p = std::memchr(d + from, static_cast<unsigned char>(c), to - from);
  return p ? static_cast<size_t>(static_cast<const char*>(p) - d) : kNpos;
}

// Position of the first byte of d[from, to) that is one of Cs, or kNpos. Inlined and
// sixteen bytes at a time: markup spans are short, so a call to memchr per span
// costs more than the search itself, and one pass finds any of several delimiters.
template <char... Cs>
inline size_t find_any(const char* d, size_t from, size_t to) {
  size_t i = from;
#if defined(__SSE2__)
  while (i + 16 <= to) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i hit = _mm_setzero_si128();
    ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(Cs)))), ...);
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    i += 16;
  }
#endif
  for (; i < to; ++i) {
    const char c = d[i];
    if (((c == Cs) || ...)) return i;
  }
  return kNpos;
}

}  // namespace tavro::xml::detail

#endif  // TAVRO_XML_DETAIL_SCAN_H_
