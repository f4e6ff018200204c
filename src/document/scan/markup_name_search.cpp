// Tested by tests/cpp/document/scan/markup_name_search_test.cpp.
//
// A needle of two or more bytes is stood for by two of its positions, `first` before
// `second`, where the product of the bytes' frequencies in WordprocessingML is lowest
// (among its first kMaxAnchorSpan bytes); a one-byte needle by its byte twice. Anchoring
// on one byte fails in this markup, as each letter of a needle is frequent somewhere
// ('P' in every "pPr", "tcPr", "paraId"); two bytes at a fixed distance are rare
// together even where each alone is not, "d" three bytes before "P" for "docPr".
//
// A step of a vector kernel covers the 32 starts pos .. pos + 31: for each needle it
// loads the text at pos + first and at pos + second, compares the loads with the two
// bytes, and ORs the needles' ANDed compares. Zero passes the step over; else each
// start whose bit is set is checked in order (position first, then needle index),
// which keeps the first hit with the lowest index, and a pair that matched by chance
// only costs that check. The kernels run while a step's loads stay inside the text; the
// last starts go to the scalar check. A kernel is instantiated per needle count and
// its loop over the needles unrolled (also where the build does not unroll on its
// own), so the compared bytes stay in registers. The 16-byte kernel needs nothing
// beyond x86-64 itself; the 32-byte one is compiled for AVX2 alone and chosen at run
// time where the processor has it. The steps ask for their bytes well ahead: a main
// part of 10 MB is never in the near caches when it is searched, not even right after
// inflating it, and without that the kernels wait on memory most of the time. Over
// such a part with the quick scan's four names the 32-byte kernel takes about 1.1 ms
// (1.9 ms without asking ahead; memchr for an absent byte over the same bytes: 1 ms).
#include "document/scan/markup_name_search.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <utility>

#include "document/scan/detail/markup_byte_frequency.h"
#include "document/scan/detail/markup_search_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TAVRO_MARKUP_SEARCH_AVX2 1
#endif

namespace tavro::document {
namespace {

using detail::MarkupSearchKernel;

// The starts a step of a vector kernel covers.
constexpr size_t kMarkupSearchStep = 32;

// How far ahead of a step its bytes are asked for: 128 cache lines, the best of the
// distances tried (256 bytes to 16 KiB).
constexpr size_t kMarkupPrefetchDistance = 8192;

#if defined(__SSE2__)
// Asks for the bytes a later step will load; the address stays inside the text.
inline void prefetch_ahead(const char* data, size_t size, size_t pos) {
  _mm_prefetch(data + std::min(pos + kMarkupPrefetchDistance, size - 1), _MM_HINT_T0);
}
#endif

// The anchor pair is chosen among a needle's first bytes, so that preparing a long
// needle stays cheap.
constexpr size_t kMaxAnchorSpan = 32;

using detail::PreparedMarkupNeedles;

uint64_t markup_byte_cost(char c) {
  return uint64_t{detail::kMarkupByteFrequency[static_cast<unsigned char>(c)]} + 1;
}

PreparedMarkupNeedles prepare_needles(std::span<const std::string_view> needles) {
  assert(needles.size() <= kMaxMarkupNames);
  PreparedMarkupNeedles prepared;
  prepared.needles = needles.first(std::min(needles.size(), kMaxMarkupNames));
  for (size_t k = 0; k < prepared.needles.size(); ++k) {
    const std::string_view needle = prepared.needles[k];
    prepared.has_empty = prepared.has_empty || needle.empty();
    const size_t span = std::min(needle.size(), kMaxAnchorSpan);
    uint64_t best = UINT64_MAX;
    for (size_t i = 0; i + 1 < span; ++i) {
      for (size_t j = i + 1; j < span; ++j) {
        const uint64_t cost = markup_byte_cost(needle[i]) * markup_byte_cost(needle[j]);
        if (cost < best) {
          best = cost;
          prepared.first[k] = static_cast<uint32_t>(i);
          prepared.second[k] = static_cast<uint32_t>(j);
        }
      }
    }
    prepared.reach = std::max<size_t>(prepared.reach, prepared.second[k]);
  }
  return prepared;
}

// The lowest index of a needle that occurs at `start` (< text.size()), if any.
std::optional<size_t> needle_at(const PreparedMarkupNeedles& prepared, std::string_view text, size_t start) {
  const char* const data = text.data();
  for (size_t k = 0; k < prepared.needles.size(); ++k) {
    const std::string_view needle = prepared.needles[k];
    if (text.size() - start < needle.size()) continue;
    const uint32_t first = prepared.first[k];
    const uint32_t second = prepared.second[k];
    if (data[start + first] != needle[first] || data[start + second] != needle[second]) continue;
    if (std::memcmp(data + start, needle.data(), needle.size()) == 0) return k;
  }
  return std::nullopt;
}

// The first start in [from, to) where a needle occurs, with the lowest index there;
// to <= text.size().
std::optional<MarkupNameHit> check_starts(const PreparedMarkupNeedles& prepared, std::string_view text, size_t from,
                                          size_t to) {
  for (size_t start = from; start < to; ++start)
    if (const std::optional<size_t> k = needle_at(prepared, text, start)) return MarkupNameHit{start, *k};
  return std::nullopt;
}

// A vector kernel: the first step start at or after `pos` whose starts may hold a
// needle, with those starts as bits of `candidates` (bit i for the start pos + i), or
// the first at which a step would read past the text.
using CandidateStep = size_t (*)(const char* data, size_t size, size_t pos, const PreparedMarkupNeedles& prepared,
                                 uint32_t& candidates);

#if defined(__SSE2__)
template <size_t N>
size_t sse2_candidate_step(const char* data, size_t size, size_t pos, const PreparedMarkupNeedles& prepared,
                           uint32_t& candidates) {
  __m128i first_bytes[N];
  __m128i second_bytes[N];
  size_t first[N];
  size_t second[N];
  for (size_t k = 0; k < N; ++k) {
    first[k] = prepared.first[k];
    second[k] = prepared.second[k];
    first_bytes[k] = _mm_set1_epi8(prepared.needles[k][first[k]]);
    second_bytes[k] = _mm_set1_epi8(prepared.needles[k][second[k]]);
  }
  const auto load = [data](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)); };
  for (; pos + prepared.reach + kMarkupSearchStep <= size; pos += kMarkupSearchStep) {
    prefetch_ahead(data, size, pos);
    __m128i any_low = _mm_setzero_si128();
    __m128i any_high = _mm_setzero_si128();
#pragma GCC unroll 8
    for (size_t k = 0; k < N; ++k) {
      const size_t a = pos + first[k];
      const size_t b = pos + second[k];
      const __m128i low = _mm_and_si128(_mm_cmpeq_epi8(load(a), first_bytes[k]),
                                        _mm_cmpeq_epi8(load(b), second_bytes[k]));
      const __m128i high = _mm_and_si128(_mm_cmpeq_epi8(load(a + 16), first_bytes[k]),
                                         _mm_cmpeq_epi8(load(b + 16), second_bytes[k]));
      any_low = _mm_or_si128(any_low, low);
      any_high = _mm_or_si128(any_high, high);
    }
    const auto low_bits = static_cast<uint32_t>(_mm_movemask_epi8(any_low));
    const auto high_bits = static_cast<uint32_t>(_mm_movemask_epi8(any_high));
    candidates = low_bits | high_bits << 16;
    if (candidates != 0) break;
  }
  return pos;
}

template <size_t... Counts>
constexpr std::array<CandidateStep, sizeof...(Counts)> sse2_candidate_steps(std::index_sequence<Counts...>) {
  return {&sse2_candidate_step<Counts + 1>...};
}
#endif

#if defined(TAVRO_MARKUP_SEARCH_AVX2)
template <size_t N>
__attribute__((target("avx2"))) size_t avx2_candidate_step(const char* data, size_t size, size_t pos,
                                                            const PreparedMarkupNeedles& prepared,
                                                            uint32_t& candidates) {
  __m256i first_bytes[N];
  __m256i second_bytes[N];
  size_t first[N];
  size_t second[N];
  for (size_t k = 0; k < N; ++k) {
    first[k] = prepared.first[k];
    second[k] = prepared.second[k];
    first_bytes[k] = _mm256_set1_epi8(prepared.needles[k][first[k]]);
    second_bytes[k] = _mm256_set1_epi8(prepared.needles[k][second[k]]);
  }
  static_assert(kMarkupSearchStep == 32);
  for (; pos + prepared.reach + kMarkupSearchStep <= size; pos += kMarkupSearchStep) {
    prefetch_ahead(data, size, pos);
    __m256i any = _mm256_setzero_si256();
#pragma GCC unroll 8
    for (size_t k = 0; k < N; ++k) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos + first[k]));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos + second[k]));
      any = _mm256_or_si256(
          any, _mm256_and_si256(_mm256_cmpeq_epi8(a, first_bytes[k]), _mm256_cmpeq_epi8(b, second_bytes[k])));
    }
    candidates = static_cast<uint32_t>(_mm256_movemask_epi8(any));
    if (candidates != 0) break;
  }
  return pos;
}

template <size_t... Counts>
constexpr std::array<CandidateStep, sizeof...(Counts)> avx2_candidate_steps(std::index_sequence<Counts...>) {
  return {&avx2_candidate_step<Counts + 1>...};
}
#endif

// The vector kernel for `count` needles (1 to kMaxMarkupNames), or nothing for Scalar.
CandidateStep candidate_step(MarkupSearchKernel kernel, size_t count) {
  switch (kernel) {
    case MarkupSearchKernel::Scalar:
      return nullptr;
    case MarkupSearchKernel::Sse2: {
#if defined(__SSE2__)
      static constexpr auto steps = sse2_candidate_steps(std::make_index_sequence<kMaxMarkupNames>());
      return steps[count - 1];
#else
      break;
#endif
    }
    case MarkupSearchKernel::Avx2: {
#if defined(TAVRO_MARKUP_SEARCH_AVX2)
      static constexpr auto steps = avx2_candidate_steps(std::make_index_sequence<kMaxMarkupNames>());
      return steps[count - 1];
#else
      break;
#endif
    }
  }
  assert(false && "markup search kernel not available");
  return nullptr;
}

struct KernelList {
  std::array<MarkupSearchKernel, 3> kernels{};
  size_t count = 0;
};

KernelList find_available_kernels() {
  KernelList list;
  list.kernels[list.count++] = MarkupSearchKernel::Scalar;
#if defined(__SSE2__)
  list.kernels[list.count++] = MarkupSearchKernel::Sse2;
#endif
#if defined(TAVRO_MARKUP_SEARCH_AVX2)
  if (__builtin_cpu_supports("avx2")) list.kernels[list.count++] = MarkupSearchKernel::Avx2;
#endif
  return list;
}

const KernelList& available_kernels() {
  static const KernelList list = find_available_kernels();
  return list;
}

// The search through `kernel` (see find_first_markup_name).
std::optional<MarkupNameHit> first_hit(MarkupSearchKernel kernel, const PreparedMarkupNeedles& prepared,
                                       std::string_view text, size_t from) {
  if (from > text.size() || prepared.needles.empty()) return std::nullopt;
  if (prepared.has_empty) {
    // An empty needle occurs at `from`, so the hit is there.
    for (size_t k = 0; k < prepared.needles.size(); ++k)
      if (text.substr(from).starts_with(prepared.needles[k])) return MarkupNameHit{from, k};
  }
  size_t pos = from;
  if (const CandidateStep step = candidate_step(kernel, prepared.needles.size())) {
    for (;;) {
      uint32_t candidates = 0;
      pos = step(text.data(), text.size(), pos, prepared, candidates);
      if (pos + prepared.reach + kMarkupSearchStep > text.size()) break;
      // In order of position, so the first hit is the first start that holds a needle.
      for (; candidates != 0; candidates &= candidates - 1) {
        const size_t start = pos + static_cast<size_t>(__builtin_ctz(candidates));
        if (const std::optional<size_t> k = needle_at(prepared, text, start)) return MarkupNameHit{start, *k};
      }
      pos += kMarkupSearchStep;
    }
  }
  return check_starts(prepared, text, pos, text.size());
}

MarkupSearchKernel best_kernel() {
  const KernelList& list = available_kernels();
  return list.kernels[list.count - 1];
}

}  // namespace

namespace detail {

std::span<const MarkupSearchKernel> available_markup_search_kernels() {
  const KernelList& list = available_kernels();
  return std::span<const MarkupSearchKernel>(list.kernels.data(), list.count);
}

std::optional<MarkupNameHit> find_first_markup_name_with(MarkupSearchKernel kernel, std::string_view text,
                                                         std::span<const std::string_view> needles, size_t from) {
  return first_hit(kernel, prepare_needles(needles), text, from);
}

PlainMarkupNameSearch::PlainMarkupNameSearch(std::string_view text, std::span<const std::string_view> needles)
    : text_(text), needles_(needles) {
  for (const std::string_view needle : needles) next_.push_back(text.find(needle));
}

std::optional<MarkupNameHit> PlainMarkupNameSearch::first_from(size_t from) {
  std::optional<MarkupNameHit> best;
  for (size_t k = 0; k < needles_.size(); ++k) {
    if (next_[k] != std::string_view::npos && next_[k] < from) next_[k] = text_.find(needles_[k], from);
    if (next_[k] != std::string_view::npos && (!best || next_[k] < best->position)) best = MarkupNameHit{next_[k], k};
  }
  return best;
}

}  // namespace detail

MarkupNameSearch::MarkupNameSearch(std::span<const std::string_view> needles) : prepared_(prepare_needles(needles)) {}

std::optional<MarkupNameHit> MarkupNameSearch::first_in(std::string_view text, size_t from) const {
  return first_hit(best_kernel(), prepared_, text, from);
}

std::optional<MarkupNameHit> find_first_markup_name(std::string_view text, std::span<const std::string_view> needles,
                                                    size_t from) {
  return MarkupNameSearch(needles).first_in(text, from);
}

size_t find_markup_name(std::string_view text, std::string_view needle, size_t from) {
  const std::optional<MarkupNameHit> hit =
      find_first_markup_name(text, std::span<const std::string_view>(&needle, 1), from);
  return hit ? hit->position : std::string_view::npos;
}

}  // namespace tavro::document

// Kept to this file where unity builds join it with others.
#undef TAVRO_MARKUP_SEARCH_AVX2
