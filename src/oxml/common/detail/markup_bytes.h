// Small passes over markup bytes that the readers' memos share: a cheap hash of a run
// of bytes, and the searches for the next end tag and for the end of a named one.
// Tested through their users (tests/cpp/oxml/body/property_interning_test.cpp, the
// numbering and the settings tests).
#ifndef TAVRO_OXML_COMMON_DETAIL_MARKUP_BYTES_H_
#define TAVRO_OXML_COMMON_DETAIL_MARKUP_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "xml/event.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavro::oxml::detail {

// Eight bytes a step, each mixed in by a multiply. It only spreads keys over a table's
// chains (a candidate is taken after comparing its bytes whole), and the keys are
// property elements and numbering levels of tens to hundreds of bytes, where the
// library's string hash cost as much as the rest of a look-up.
inline size_t markup_bytes_hash(std::string_view bytes) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  uint64_t h = bytes.size() * kMul;
  const char* p = bytes.data();
  size_t left = bytes.size();
  for (; left >= 8; p += 8, left -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  uint64_t tail = 0;
  if (left != 0) std::memcpy(&tail, p, left);
  h = (h ^ tail) * kMul;
  return static_cast<size_t>(h ^ (h >> 32));
}

// The first "</" of `input` at or after `from`, or npos: sixteen places a step where
// SSE2 is there. Such elements are mostly tags, and a search for each '<' in turn cost
// a call per tag.
inline size_t find_end_tag_open(std::string_view input, size_t from) {
  const char* d = input.data();
  const size_t n = input.size();
  size_t p = from;
#if defined(__SSE2__)
  const __m128i lts = _mm_set1_epi8('<');
  const __m128i slashes = _mm_set1_epi8('/');
  while (p + 17 <= n) {  // the block's bytes and the one after it
    const __m128i lt = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p)), lts);
    const __m128i slash = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p + 1)), slashes);
    const auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(lt, slash)));
    if (m != 0) return p + static_cast<size_t>(__builtin_ctz(m));
    p += 16;
  }
#endif
  for (; p + 1 < n; ++p)
    if (d[p] == '<' && d[p + 1] == '/') return p;
  return std::string_view::npos;
}

// The offset just after the first end tag named `name` ("</", the name, white space,
// '>') at or after `from`, or npos.
inline size_t first_end_tag_after(std::string_view input, size_t from, std::string_view name) {
  for (;;) {
    const size_t at = find_end_tag_open(input, from);
    if (at == std::string_view::npos) return at;
    size_t i = at + 2;
    from = i;
    if (input.compare(i, name.size(), name) != 0) continue;
    i += name.size();
    while (i < input.size() && xml::is_xml_space(input[i])) ++i;
    if (i < input.size() && input[i] == '>') return i + 1;
  }
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_MARKUP_BYTES_H_
