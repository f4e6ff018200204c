// Tested by tests/cpp/oxml/body/property_interning_test.cpp.
//
// Entries are found by a hash of the element's bytes up to its first end tag spelled
// with its own name ("</w:pPr>"): a function of the bytes alone, so an element whose
// bytes begin with a remembered element's has the same key, and for elements that
// differ early it separates them without reading to their end. The hash only picks the
// candidates; a candidate is taken after comparing its whole bytes, its type, scope,
// bindings, reader settings and depth.
#include "oxml/body/detail/property_interning.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "oxml/common/detail/markup_bytes.h"
#include "xml/limits.h"

namespace tavro::oxml::detail {
namespace {

bool same_settings(const xml::ReaderSettings& a, const xml::ReaderSettings& b) {
  return a.trim_text_start == b.trim_text_start && a.trim_text_end == b.trim_text_end &&
         a.check_end_names == b.check_end_names && a.skip_bom == b.skip_bom &&
         a.expand_empty_elements == b.expand_empty_elements && a.strict == b.strict;
}

// The count of '<' in `bytes`, sixteen bytes at a time: a remembered element is mostly
// markup, and counting it byte by byte cost a good part of remembering it.
size_t count_markup(std::string_view bytes) {
  const char* d = bytes.data();
  const size_t n = bytes.size();
  size_t count = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // Each match subtracts -1 from its byte lane; the lanes are summed before any can pass
  // 255. The target has no popcount instruction, and the library's took longer than this.
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i zero = _mm_setzero_si128();
  __m128i sums = zero;
  while (i + 16 <= n) {
    const size_t blocks = std::min<size_t>((n - i) / 16, 255);
    __m128i lanes = zero;
    for (size_t b = 0; b < blocks; ++b, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, lt));
    }
    sums = _mm_add_epi64(sums, _mm_sad_epu8(lanes, zero));
  }
  count += static_cast<size_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
  for (; i < n; ++i) count += d[i] == '<' ? 1 : 0;
  return count;
}

// The first "</name>" of `input` at or after `from`, or npos: each end tag compared in
// place (no string made of the end tag).
size_t find_end_tag(std::string_view input, size_t from, std::string_view name) {
  const char* d = input.data();
  const size_t n = input.size();
  for (size_t at = find_end_tag_open(input, from); at != std::string_view::npos;
       at = find_end_tag_open(input, at + 2)) {
    if (n - at < name.size() + 3) return std::string_view::npos;
    if (d[at + 2 + name.size()] == '>' && std::memcmp(d + at + 2, name.data(), name.size()) == 0) return at;
  }
  return std::string_view::npos;
}

bool same_scope(const WordPrefixScope& a, const WordPrefixScope& b) {
  const std::vector<std::string>& x = a.entries();
  const std::vector<std::string>& y = b.entries();
  return &x == &y || x == y;
}

}  // namespace

InternProbe InternTable::probe(const xml::Reader& reader, const xml::Event& start, size_t type,
                               const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings) const {
  InternProbe p;
  const std::string_view input = reader.input();
  // Only a start tag the reader has just delivered, whose element its end tag closes
  // and checks, can be skipped to that end tag.
  if (!start.is_start() || !reader.settings().check_end_names || reader.offset() != start.end ||
      start.begin >= input.size() || input[start.begin] != '<' || reader.depth() == 0)
    return p;
  p.begin = start.begin;
  p.depth = reader.depth();
  p.settings = reader.settings();
  const std::string_view rest = input.substr(p.begin);
  // Repeats mostly repeat the element of their type met last: that one is tried first,
  // before the end tag is searched for and the bytes hashed. Its whole bytes matching
  // means the key matches too (the key is a prefix of them, found in the same bytes).
  if (const size_t last = last_[type];
      last != 0 && matches(entry(last - 1), rest, p.depth, p.settings, scope, bindings)) {
    const Entry& e = entry(last - 1);
    p.usable = true;
    p.key_size = e.key_size;
    p.hash = e.hash;
    p.found = &e.value;
    p.found_size = e.bytes.size();
    p.found_after = e.after;
    return p;
  }
  const size_t close = find_end_tag(input, start.end, start.name);
  if (close == std::string_view::npos) return p;
  p.usable = true;
  p.key_size = close + start.name.size() + 3 - start.begin;
  p.hash = markup_bytes_hash(input.substr(p.begin, p.key_size)) ^ (type * 0x9E3779B97F4A7C15ULL);
  for (size_t i = bucket(p.hash); i != 0; i = entry(i - 1).next) {
    const Entry& e = entry(i - 1);
    if (e.hash != p.hash || e.type != type || e.key_size != p.key_size) continue;
    if (!matches(e, rest, p.depth, p.settings, scope, bindings)) continue;
    last_[type] = i;
    p.found = &e.value;
    p.found_size = e.bytes.size();
    p.found_after = e.after;
    return p;
  }
  return p;
}

bool InternTable::matches(const Entry& e, std::string_view rest, size_t depth, const xml::ReaderSettings& settings,
                          const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings) {
  if (e.bytes.size() > rest.size()) return false;
  // Deeper than it was read, it must stay within the nesting limit: it opens fewer
  // elements than it has '<'.
  if (depth > e.depth && depth + e.markup >= xml::kMaxNestingDepth) return false;
  if (std::memcmp(e.bytes.data(), rest.data(), e.bytes.size()) != 0) return false;
  return same_settings(e.before, settings) && same_scope(e.scope, scope) && *e.bindings == bindings;
}

void InternTable::remember(const InternProbe& probe, const xml::Reader& reader, const WordPrefixScope& scope,
                           const std::vector<NamespaceBinding>& bindings, InternedBox value) {
  // Read to its own end tag: the element closed, and that end tag at or after the first
  // one the key ends with (else the key would not be a function of its bytes).
  const size_t end = reader.offset();
  if (!probe.usable || reader.depth() + 1 != probe.depth || end < probe.begin + probe.key_size ||
      !reader.settings().check_end_names)
    return;
  // The entry and its chain slot as well as the bytes: small elements cost mostly those.
  const size_t cost = end - probe.begin + sizeof(Entry) + 4 * sizeof(void*);
  if (cost > kMaxInternedBytes - bytes_) return;
  bytes_ += cost;
  if (!last_bindings_ || *last_bindings_ != bindings)
    last_bindings_ = std::make_shared<const std::vector<NamespaceBinding>>(bindings);
  Entry& e = add_entry();
  e.bytes = keep_bytes(reader.input().substr(probe.begin, end - probe.begin));
  e.markup = count_markup(e.bytes);
  e.key_size = probe.key_size;
  e.type = value.index();
  e.depth = probe.depth;
  e.scope = scope;
  e.bindings = last_bindings_;
  e.before = probe.settings;
  e.after = reader.settings();
  e.value = std::move(value);
  e.hash = probe.hash;
  // As many buckets as entries at least: past that the chains are rebuilt in twice as
  // many, newest first in each as before.
  if (count_ > buckets_.size()) {
    buckets_.assign(std::max<size_t>(64, buckets_.size() * 2), 0);
    for (size_t i = 0; i + 1 < count_; ++i) {
      Entry& older = entry(i);
      size_t& head = bucket(older.hash);
      older.next = head;
      head = i + 1;
    }
  }
  size_t& head = bucket(e.hash);
  e.next = head;
  head = count_;
  last_[e.type] = count_;
}

InternTable::Entry& InternTable::add_entry() {
  size_t chunk, at;
  chunk_of(count_, chunk, at);
  if (chunk == chunks_.size()) chunks_.push_back(std::make_unique<Entry[]>(kFirstChunk << chunk));
  ++count_;
  return chunks_[chunk][at];
}

std::string_view InternTable::keep_bytes(std::string_view bytes) {
  // Blocks of 4 KiB, then twice the last up to 64 KiB, or the element's size when it is
  // larger: a part's elements take a few blocks, not an allocation each.
  constexpr size_t kFirstBlock = size_t{4} << 10;
  constexpr size_t kLargestBlock = size_t{64} << 10;
  if (bytes.size() > block_left_) {
    const size_t grown = blocks_.size() >= 4 ? kLargestBlock : kFirstBlock << blocks_.size();
    const size_t size = std::max(grown, bytes.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    block_at_ = blocks_.back().get();
    block_left_ = size;
  }
  char* const kept = block_at_;
  std::memcpy(kept, bytes.data(), bytes.size());
  block_at_ += bytes.size();
  block_left_ -= bytes.size();
  return {kept, bytes.size()};
}

}  // namespace tavro::oxml::detail
