// Tested by tests/cpp/xml/markup_count_test.cpp.
//
// The marks are counted per byte lane (a lane adds one for each mark it sees) and the
// lanes summed before one could overflow: no branch and no bit count per block, which
// is what a part dense in markup needs.
#include "xml/markup_count.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/cpu_features.h"

namespace tavro::xml {
namespace {

#if defined(TAVRO_AVX2_TARGET)
// The depth change over d[pos, end), thirty-two bytes at a time, where `end - pos` is a
// multiple of 32 and d[end] may be read: twice the bytes per step of the SSE2 loop on
// the machines that have the wider registers (most do).
__attribute__((target("avx2"))) long avx2_depth_change(const char* d, size_t pos, size_t end) {
  const __m256i lt = _mm256_set1_epi8('<');
  const __m256i slash = _mm256_set1_epi8('/');
  const __m256i gt = _mm256_set1_epi8('>');
  const __m256i bang = _mm256_set1_epi8('!');
  const __m256i question = _mm256_set1_epi8('?');
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i zero = _mm256_setzero_si256();
  long change = 0;
  while (pos < end) {
    __m256i ups = zero;
    __m256i downs = zero;
    for (unsigned i = 0; i < 255 && pos < end; ++i, pos += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + pos));
      const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + pos + 1));
      const __m256i lts = _mm256_cmpeq_epi8(v, lt);
      const __m256i slash_after = _mm256_cmpeq_epi8(after, slash);
      const __m256i not_open = _mm256_or_si256(
          slash_after, _mm256_or_si256(_mm256_cmpeq_epi8(after, bang), _mm256_cmpeq_epi8(after, question)));
      const __m256i empties = _mm256_and_si256(_mm256_cmpeq_epi8(v, slash), _mm256_cmpeq_epi8(after, gt));
      ups = _mm256_add_epi8(ups, _mm256_and_si256(_mm256_andnot_si256(not_open, lts), one));
      downs = _mm256_add_epi8(
          downs, _mm256_and_si256(_mm256_or_si256(_mm256_and_si256(lts, slash_after), empties), one));
    }
    // Opened minus closed, summed over the lanes: each 64-bit quarter of the difference
    // of the two sums of absolute differences.
    const __m256i net = _mm256_sub_epi64(_mm256_sad_epu8(ups, zero), _mm256_sad_epu8(downs, zero));
    alignas(32) long long quarters[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(quarters), net);
    change += static_cast<long>(quarters[0] + quarters[1] + quarters[2] + quarters[3]);
  }
  return change;
}
#endif

}  // namespace

long markup_depth_change(std::string_view input, size_t from, size_t to) {
  const char* d = input.data();
  long change = 0;
  size_t pos = from;
  // Each block reads the byte after it too, for the second byte of a mark.
  const size_t blocks_end = input.empty() ? 0 : std::min(to, input.size() - 1);
#if defined(TAVRO_AVX2_TARGET)
  if (have_avx2() && pos + 32 <= blocks_end) {
    const size_t end = pos + (blocks_end - pos) / 32 * 32;
    change += avx2_depth_change(d, pos, end);
    pos = end;
  }
#endif
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i slash = _mm_set1_epi8('/');
  const __m128i gt = _mm_set1_epi8('>');
  const __m128i bang = _mm_set1_epi8('!');
  const __m128i question = _mm_set1_epi8('?');
  const __m128i zero = _mm_setzero_si128();
  while (pos + 16 <= blocks_end) {
    __m128i ups = zero;
    __m128i downs = zero;
    // A match is -1 in its lane, so subtracting it counts one.
    for (unsigned i = 0; i < 255 && pos + 16 <= blocks_end; ++i, pos += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + pos));
      const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + pos + 1));
      const __m128i lts = _mm_cmpeq_epi8(v, lt);
      const __m128i slash_after = _mm_cmpeq_epi8(after, slash);
      const __m128i not_open =
          _mm_or_si128(slash_after, _mm_or_si128(_mm_cmpeq_epi8(after, bang), _mm_cmpeq_epi8(after, question)));
      ups = _mm_sub_epi8(ups, _mm_andnot_si128(not_open, lts));
      downs = _mm_sub_epi8(downs, _mm_or_si128(_mm_and_si128(lts, slash_after),
                                               _mm_and_si128(_mm_cmpeq_epi8(v, slash), _mm_cmpeq_epi8(after, gt))));
    }
    const __m128i u = _mm_sad_epu8(ups, zero);
    const __m128i w = _mm_sad_epu8(downs, zero);
    change += static_cast<long>(_mm_cvtsi128_si32(u) + _mm_extract_epi16(u, 4)) -
              static_cast<long>(_mm_cvtsi128_si32(w) + _mm_extract_epi16(w, 4));
  }
#endif
  for (; pos < to; ++pos) {
    const MarkupMark m = markup_mark_at(d[pos], pos + 1 < input.size() ? d[pos + 1] : '\0');
    if (m == MarkupMark::Open) ++change;
    if (m == MarkupMark::Close || m == MarkupMark::Empty) --change;
  }
  return change;
}

}  // namespace tavro::xml
