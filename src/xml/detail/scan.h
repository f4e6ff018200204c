// Byte search helpers shared by the reader, the attribute iterator and the writer.
// Tested by tests/cpp/xml/detail/scan_test.cpp.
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

#include "core/cpu_features.h"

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

#if defined(__SSE2__)
// Bit k set when p[k] is XML white space, for the sixteen bytes at p.
inline unsigned blank_mask(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
  return static_cast<unsigned>(_mm_movemask_epi8(blank));
}
#endif

// As skip_spaces, for the runs of indentation between tags, which are often longer
// than a few bytes: sixteen at a time.
inline size_t skip_space_run(const char* d, size_t from, size_t to) {
  size_t i = from;
#if defined(__SSE2__)
  while (i + 16 <= to) {
    const unsigned other = ~blank_mask(d + i) & 0xFFFFu;
    if (other != 0) return i + static_cast<size_t>(__builtin_ctz(other));
    i += 16;
  }
#endif
  return skip_spaces(d, i, to);
}

// The end of a start tag that begins at d[lt] == '<': the position of the first '>'
// outside a quoted value. A quote opens a value that runs to the next byte equal to it,
// so a '>' or the other quote inside it is not a delimiter. On failure `gt` is kNpos
// and `in_value` says whether the input ended inside a value.
struct TagEnd {
  size_t gt = kNpos;
  bool in_value = false;
};

// find_tag_end byte by byte from d[from], inside a value of `quote` when it is not 0:
// the tail of the wide scan, and the plain form that tests compare it with.
inline TagEnd find_tag_end_plain(const char* d, size_t from, size_t to, char quote = 0) {
  for (size_t i = from; i < to; ++i) {
    const char c = d[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '>') {
      return TagEnd{i, false};
    } else if (c == '"' || c == '\'') {
      quote = c;
    }
  }
  return TagEnd{kNpos, quote != 0};
}

#if defined(__SSE2__)
// Bit k set when p[k] == c, for the sixteen bytes at p.
inline uint32_t byte_mask(const char* p, char c) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

// One block of find_tag_end: the masks of its '>', '"' and '\'' bytes (bit k for the
// block's byte k, `width` bits). Returns the offset of the '>' that ends the tag, or
// `width` when the block holds none, with `quote` updated to the state after the block.
inline uint32_t tag_end_in_block(const char* block, uint32_t gt, uint32_t dq, uint32_t sq, uint32_t width,
                                 char& quote) {
  const uint32_t all = width == 32 ? ~0u : (1u << width) - 1;
  if (sq == 0 && quote != '\'') {
    // No '>' (most blocks of a long tag): only where the block leaves a value matters,
    // which the number of its quotes tells.
    if (gt == 0) {
      if (__builtin_popcount(dq) & 1) quote = quote == '"' ? 0 : '"';
      return width;
    }
    // Double quotes only, the usual case: the bytes inside values are the running
    // parity of the quotes before them (a prefix xor over the mask), so the block's
    // first '>' outside a value is found without visiting each quote.
    uint32_t inside = dq;
    inside ^= inside << 1;
    inside ^= inside << 2;
    inside ^= inside << 4;
    inside ^= inside << 8;
    inside ^= inside << 16;
    if (quote == '"') inside = ~inside;
    inside &= all;
    const uint32_t outside_gt = gt & ~inside;
    if (outside_gt != 0) return static_cast<uint32_t>(__builtin_ctz(outside_gt));
    quote = (inside >> (width - 1)) != 0 ? '"' : 0;
    return width;
  }
  // Both quotes: each delimiter in turn, only the closing quote counting inside a value.
  const uint32_t any = gt | dq | sq;
  uint32_t live = quote == 0 ? any : (quote == '"' ? dq : sq);
  while (live != 0) {
    const uint32_t bit = static_cast<uint32_t>(__builtin_ctz(live));
    const uint32_t above = ~0u << bit << 1;  // the block's bytes after this one
    if (quote != 0) {
      quote = 0;
      live = any & above;
    } else if ((gt >> bit) & 1u) {
      return bit;
    } else {
      quote = block[bit];
      live = (quote == '"' ? dq : sq) & above;
    }
  }
  return width;
}
#endif

// Thirty-two or sixteen bytes at a time, the delimiters of each block taken from its
// masks, so that a tag of many short values costs a few loads per block rather than a
// search per value.
inline TagEnd find_tag_end(const char* d, size_t from, size_t to) {
  size_t i = from;
  char quote = 0;  // the quote of the value being crossed, or 0
#if defined(__SSE2__)
  while (i + 32 <= to) {
    const char* b = d + i;
    const uint32_t at = tag_end_in_block(b, byte_mask(b, '>') | byte_mask(b + 16, '>') << 16,
                                         byte_mask(b, '"') | byte_mask(b + 16, '"') << 16,
                                         byte_mask(b, '\'') | byte_mask(b + 16, '\'') << 16, 32, quote);
    if (at < 32) return TagEnd{i + at, false};
    i += 32;
  }
  if (i + 16 <= to) {
    const char* b = d + i;
    const uint32_t at = tag_end_in_block(b, byte_mask(b, '>'), byte_mask(b, '"'), byte_mask(b, '\''), 16, quote);
    if (at < 16) return TagEnd{i + at, false};
    i += 16;
  }
#endif
  return find_tag_end_plain(d, i, to, quote);
}

#if defined(__SSE2__)
// Bit k set when p[k] is XML white space or '=', for the sixteen bytes at p.
inline unsigned blank_or_equals_mask(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i eq = _mm_cmpeq_epi8(v, _mm_set1_epi8('='));
  return static_cast<unsigned>(_mm_movemask_epi8(eq)) | blank_mask(p);
}
#endif

// The first byte of d[from, to) that is XML white space or '=', or `to`: where an
// attribute's name ends. Sixteen bytes at a time while a block fits before `to`, so
// that a name costs one block rather than a table look-up per byte.
inline size_t find_attribute_name_end(const char* d, size_t from, size_t to) {
#if defined(__SSE2__)
  while (from + 16 <= to) {
    const unsigned mask = blank_or_equals_mask(d + from);
    if (mask != 0) return from + static_cast<size_t>(__builtin_ctz(mask));
    from += 16;
  }
#endif
  return scan_until(d, from, to, kSpace | kEquals);
}

#if defined(TAVRO_AVX2_TARGET)
// find_tag_end with one 32-byte compare per delimiter where the SSE2 form joins two
// halves, for the machines that have AVX2: the same blocks and the same answers.
__attribute__((target("avx2"))) inline TagEnd find_tag_end_avx2(const char* d, size_t from, size_t to) {
  size_t i = from;
  char quote = 0;
  const __m256i gts = _mm256_set1_epi8('>');
  const __m256i dqs = _mm256_set1_epi8('"');
  const __m256i sqs = _mm256_set1_epi8('\'');
  while (i + 32 <= to) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const uint32_t gt = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, gts)));
    const uint32_t dq = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, dqs)));
    const uint32_t sq = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, sqs)));
    const uint32_t at = tag_end_in_block(d + i, gt, dq, sq, 32, quote);
    if (at < 32) return TagEnd{i + at, false};
    i += 32;
  }
  if (i + 16 <= to) {
    const char* b = d + i;
    const uint32_t at = tag_end_in_block(b, byte_mask(b, '>'), byte_mask(b, '"'), byte_mask(b, '\''), 16, quote);
    if (at < 16) return TagEnd{i + at, false};
    i += 16;
  }
  return find_tag_end_plain(d, i, to, quote);
}
#endif

// The first XML white space of d[from, to), or `to`: where a tag's name ends. Names
// are short, so one sixteen-byte block at `from` nearly always holds the answer; it may
// be read up to `limit` (the end of the input), past `to`.
inline size_t find_name_end(const char* d, size_t from, size_t to, size_t limit) {
#if defined(__SSE2__)
  if (from + 16 <= limit) {
    const unsigned mask = blank_mask(d + from);
    if (mask != 0) {
      const size_t at = from + static_cast<size_t>(__builtin_ctz(mask));
      return at < to ? at : to;
    }
    if (to <= from + 16) return to;
    from += 16;
  }
#else
  (void)limit;
#endif
  return scan_until(d, from, to, kSpace);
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
