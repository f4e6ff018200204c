// Byte search helpers shared by the reader, the attribute iterator and the writer.
#ifndef TAVRO_XML_DETAIL_SCAN_H_
#define TAVRO_XML_DETAIL_SCAN_H_

#include <array>
#include <cstddef>
#include <cstdint>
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

// Byte classes for the short scans over names and blanks, where one table load per
// byte replaces a chain of comparisons. A byte may be in several classes.
enum CharClass : uint8_t {
  kSpace = 1,       // XML white space: space, tab, line feed, carriage return
  kEquals = 2,      // '='
  kGt = 4,          // '>'
  kQuote = 8,       // '"' or '\''
};

inline constexpr std::array<uint8_t, 256> kCharClass = [] {
  std::array<uint8_t, 256> t{};
  for (const unsigned char c : {' ', '\t', '\n', '\r'}) t[c] |= kSpace;
  t[static_cast<unsigned char>('=')] |= kEquals;
  t[static_cast<unsigned char>('>')] |= kGt;
  t[static_cast<unsigned char>('"')] |= kQuote;
  t[static_cast<unsigned char>('\'')] |= kQuote;
  return t;
}();

inline bool in_class(char c, uint8_t classes) {
  return (kCharClass[static_cast<unsigned char>(c)] & classes) != 0;
}

// The first position of d[from, to) whose byte is in `classes`, or `to`.
inline size_t scan_until(const char* d, size_t from, size_t to, uint8_t classes) {
  while (from < to && !in_class(d[from], classes)) ++from;
  return from;
}

// The first position of d[from, to) that is not XML white space, or `to`.
inline size_t skip_spaces(const char* d, size_t from, size_t to) {
  while (from < to && in_class(d[from], kSpace)) ++from;
  return from;
}

// Byte equality for the short names of tags and attributes: a plain loop, which beats
// a call to memcmp at these lengths.
inline bool same_bytes(const char* a, const char* b, size_t n) {
  if (n > 32) return std::memcmp(a, b, n) == 0;
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}
inline bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && same_bytes(a.data(), b.data(), a.size());
}

// d[from, to) as a view, without the bounds check of string_view::substr; callers
// pass positions inside the buffer.
inline std::string_view view(const char* d, size_t from, size_t to) {
  return std::string_view(d + from, to - from);
}

}  // namespace tavro::xml::detail

#endif  // TAVRO_XML_DETAIL_SCAN_H_
