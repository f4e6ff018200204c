// Tested by tests/cpp/oxml/common/quick_tag_scan_test.cpp.
//
// The grammar followed is the attribute iterator's: the element name runs to the first
// white space; then each attribute is white space, a name (here: printable ASCII only),
// optional white space, '=', optional white space, a quoted value up to the same quote;
// white space must separate a value from the next name. A printable name stops at
// white space or '=', exactly where the iterator's name stops, so both read the same
// names. Names and values are searched sixteen bytes at a time where SSE2 is there, then
// eight, and a name's first ':' is found in the blocks searched for its end.
#include "oxml/common/detail/quick_tag_scan.h"

#include "oxml/common/detail/word_at_a_time.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavro::oxml::detail {

namespace {

using word_at_a_time::bytes_below;
using word_at_a_time::bytes_equal;
using word_at_a_time::is_value_stop;
using word_at_a_time::kHighs;
using word_at_a_time::load_word;
using word_at_a_time::value_stops;

// A byte that ends or spoils a plain name: white space and other control bytes, '=',
// DEL and non-ASCII bytes.
uint64_t name_stops(uint64_t x) {
  return bytes_below(x, 0x21) | bytes_equal(x, '=') | bytes_equal(x, 0x7F) | (x & kHighs);
}
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_name_stop(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b <= 0x20 || b == '=' || b >= 0x7F;
}

#if defined(__SSE2__)
using word_at_a_time::block_equal;
using word_at_a_time::block_mask;
using word_at_a_time::block_value_stops;
using word_at_a_time::load_block;

// A mask whose bit i is set when byte i of the block is one of name_stops.
uint32_t block_name_stops(__m128i v) {
  return block_mask(_mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x21)), block_equal(v, '=')),
                                 block_equal(v, 0x7F)));
}
#endif

// No search sixteen bytes at a time.
struct NoBlockStops {};
constexpr NoBlockStops kNoBlockStops;
#if defined(__SSE2__)
constexpr auto kBlockValueStops = block_value_stops;
#else
constexpr NoBlockStops kBlockValueStops;
#endif

// The first position from `p` on whose byte `stops` (eight at a time) or `stop` (one at
// a time, near the end) flags, or `n`; `block_stops` tries sixteen at a time first
// where it can.
// `Padded`: the bytes from `n` on are sixteen zero bytes, a stop for every search, so
// blocks are read up to the end and no word or byte loop is needed.
template <bool Padded, class BlockStops, class Stops, class Stop>
size_t find_stop(const char* d, size_t p, size_t n, [[maybe_unused]] BlockStops block_stops, Stops stops,
                 Stop stop) {
#if defined(__SSE2__)
  if constexpr (!std::is_same_v<BlockStops, NoBlockStops>) {
    while (Padded || n - p >= 16) {
      if (const uint32_t m = block_stops(load_block(d + p)); m != 0) return p + static_cast<size_t>(std::countr_zero(m));
      p += 16;
    }
  }
#endif
  while (n - p >= 8) {
    if (const uint64_t m = stops(load_word(d + p)); m != 0) return p + static_cast<size_t>(std::countr_zero(m)) / 8;
    p += 8;
  }
  while (p < n && !stop(d[p])) ++p;
  return p;
}

// The end of the plain name from `p` on, and in `colon` the position of its first ':'
// within it, or kNoColon. Sixteen bytes at a time the colon is found with the end; past
// those blocks a loop over the name finds it (a prefix is a byte or a few: sooner than
// a call would, or a test of every word).
template <bool Padded>
size_t find_name_end(const char* d, size_t p, size_t n, size_t& colon) {
  colon = TagAttributeMemo::kNoColon;
  const size_t start = p;
#if defined(__SSE2__)
  while (Padded || n - p >= 16) {
    const __m128i v = load_block(d + p);
    const uint32_t m = block_name_stops(v);
    if (const uint32_t c = block_mask(block_equal(v, ':')); c != 0 && colon == TagAttributeMemo::kNoColon) {
      const size_t at = static_cast<size_t>(std::countr_zero(c));
      if (m == 0 || at < static_cast<size_t>(std::countr_zero(m))) colon = p + at - start;
    }
    if (m != 0) return p + static_cast<size_t>(std::countr_zero(m));
    p += 16;
  }
#endif
  const size_t rest = p;
  p = find_stop<false>(d, p, n, kNoBlockStops, name_stops, is_name_stop);
  if (colon == TagAttributeMemo::kNoColon) {
    for (size_t i = rest; i < p; ++i) {
      if (d[i] == ':') {
        colon = i - start;
        break;
      }
    }
  }
  return p;
}

// Whether two names of `size` bytes are equal: the first eight bytes at once, which
// tell most distinct names apart (w14:paraId and w14:textId differ there).
bool same_name(const char* a, const char* b, size_t size) {
  if (size >= 8) return load_word(a) == load_word(b) && std::memcmp(a + 8, b + 8, size - 8) == 0;
  for (size_t i = 0; i < size; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Whether the recording has room for one more attribute and holds none of the name at
// `name_at` (the duplicate check of the iterator). `seen` has a bit set for each name
// recorded, chosen by its size and last byte: names are compared only with a bit alike,
// and the few attributes of a tag mostly differ there (w14:paraId and w14:textId do not,
// and are told apart by their first eight bytes).
bool add_distinct(std::string_view tag, const TagAttributeMemo::Recording& recording, size_t name_at,
                  size_t name_size, uint64_t& seen) {
  const size_t count = recording.size();
  if (count == TagAttributeMemo::kMaxAttributes) return false;
  const char* d = tag.data();
  const uint64_t bit = uint64_t{1} << ((name_size * 7 + static_cast<unsigned char>(d[name_at + name_size - 1])) & 63);
  if ((seen & bit) != 0) {
    for (size_t i = 0; i < count; ++i) {
      const TagAttributeMemo::Span& s = recording.span(i);
      if (s.name_size == name_size && same_name(d + s.name_at, d + name_at, name_size)) return false;
    }
  }
  seen |= bit;
  return true;
}

// The scan over `tag`; with `Padded`, sixteen zero bytes follow it (see find_stop).
template <bool Padded>
bool scan_tag(std::string_view tag, TagAttributeMemo::Recording& recording) {
  const char* d = tag.data();
  const size_t n = tag.size();
  size_t p = 0;
  while (p < n && !is_space(d[p])) ++p;
  bool need_space = false;
  uint64_t seen = 0;  // see add_distinct
  for (;;) {
    const size_t start = p;
    while (p < n && is_space(d[p])) ++p;
    if (p >= n) break;
    if (need_space && p == start) return false;
    const size_t name_at = p;
    size_t colon;
    p = find_name_end<Padded>(d, p, n, colon);
    const size_t name_size = p - name_at;
    if (name_size == 0 || (p < n && d[p] != '=' && !is_space(d[p]))) return false;
    if (name_size >= 5 && std::memcmp(d + name_at, "xmlns", 5) == 0) return false;
    while (p < n && is_space(d[p])) ++p;
    if (p >= n || d[p] != '=') return false;
    ++p;
    while (p < n && is_space(d[p])) ++p;
    if (p >= n || (d[p] != '"' && d[p] != '\'')) return false;
    const char quote = d[p];
    const size_t value_at = p + 1;
    bool as_is = true;
    for (p = value_at;; ++p) {
      p = find_stop<Padded>(d, p, n, kBlockValueStops, value_stops, is_value_stop);
      if (p >= n) return false;
      if (d[p] == quote) break;
      if (d[p] != '"' && d[p] != '\'') as_is = false;
    }
    if (!add_distinct(tag, recording, name_at, name_size, seen)) return false;
    recording.add_plain(TagAttributeMemo::Span{static_cast<uint16_t>(name_at), static_cast<uint16_t>(name_size),
                                               static_cast<uint16_t>(value_at), static_cast<uint16_t>(p - value_at),
                                               static_cast<uint16_t>(colon), quote, as_is});
    ++p;
    need_space = true;
  }
  recording.plain();
  return true;
}

}  // namespace

bool scan_plain_tag(std::string_view tag, TagAttributeMemo::Recording& recording) {
  if (tag.size() > TagAttributeMemo::kMaxTagBytes) return false;
#if defined(__SSE2__)
  // The last attributes of a tag lie within sixteen bytes of its end, where the blocks
  // would stop: scanned in a copy with a zero tail, every search stays in blocks. The
  // recording's spans are offsets, the same in the copy as in the tag.
  char padded[TagAttributeMemo::kMaxTagBytes + 16];
  std::memcpy(padded, tag.data(), tag.size());
  std::memset(padded + tag.size(), 0, 16);
  return scan_tag<true>(std::string_view(padded, tag.size()), recording);
#else
  return scan_tag<false>(tag, recording);
#endif
}

}  // namespace tavro::oxml::detail
