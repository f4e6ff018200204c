// Searches of tag bytes eight and sixteen at a time, shared by the quick scan of a tag
// (quick_tag_scan.cpp) and the memo's reading of a tag shaped like one it holds
// (tag_attribute_memo.cpp). Tested through them (tests/cpp/oxml/common/).
//
// Each mask helper gives a word whose lowest set bit, when there is one, is the high bit
// of the first byte that matches; bits above it may be false hits, so only the lowest
// is used (also of an OR of such words).
#ifndef TAVRO_OXML_COMMON_DETAIL_WORD_AT_A_TIME_H_
#define TAVRO_OXML_COMMON_DETAIL_WORD_AT_A_TIME_H_

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavro::oxml::detail::word_at_a_time {

inline constexpr uint64_t kOnes = 0x0101010101010101u;
inline constexpr uint64_t kHighs = 0x8080808080808080u;

// The eight bytes at `p`, the first in the lowest bits.
inline uint64_t load_word(const char* p) {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
  return x;
}
inline uint64_t bytes_below(uint64_t x, unsigned char c) { return (x - kOnes * c) & ~x & kHighs; }  // c <= 0x80
inline uint64_t bytes_equal(uint64_t x, unsigned char c) { return bytes_below(x ^ (kOnes * c), 1); }

// A byte of an attribute value that is a quote or does not read as itself (a control
// byte, '&', DEL, non-ASCII).
inline uint64_t value_stops(uint64_t x) {
  return bytes_below(x, 0x20) | bytes_equal(x, '&') | bytes_equal(x, '"') | bytes_equal(x, '\'') |
         bytes_equal(x, 0x7F) | (x & kHighs);
}

// value_stops one byte at a time.
inline bool is_value_stop(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == '&' || b == '"' || b == '\'' || b >= 0x7F;
}

#if defined(__SSE2__)
// Sixteen bytes at a time, where the SSE2 instructions are there: a mask whose bit i is
// set when byte i of the block is one of value_stops. The comparison below a bound is
// signed, so that it also takes the non-ASCII bytes, which are negative.
inline __m128i load_block(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline uint32_t block_mask(__m128i m) { return static_cast<uint32_t>(_mm_movemask_epi8(m)); }
inline __m128i block_equal(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
inline uint32_t block_value_stops(__m128i v) {
  const __m128i quotes = _mm_or_si128(block_equal(v, '"'), block_equal(v, '\''));
  const __m128i spoils = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                                      _mm_or_si128(block_equal(v, '&'), block_equal(v, 0x7F)));
  return block_mask(_mm_or_si128(quotes, spoils));
}
#endif

}  // namespace tavro::oxml::detail::word_at_a_time

#endif  // TAVRO_OXML_COMMON_DETAIL_WORD_AT_A_TIME_H_
