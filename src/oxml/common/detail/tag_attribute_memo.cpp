// Tested by tests/cpp/oxml/common/tag_attribute_memo_test.cpp.
#include "oxml/common/detail/tag_attribute_memo.h"

#include "oxml/common/detail/word_at_a_time.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tavro::oxml::detail {

TagAttributeMemo& TagAttributeMemo::for_thread() {
  static constinit thread_local TagAttributeMemo memo;
  return memo;
}

void TagAttributeMemo::make_slots() {
  // Owns the thread's slots. When the thread ends, the memo is turned off with them gone,
  // so that nothing in the rest of the thread's teardown reads or stores into them.
  struct Owner {
    std::unique_ptr<Slot[]> slots;
    ~Owner() {
      TagAttributeMemo& memo = for_thread();
      memo.slots_ = nullptr;
      memo.off_ = true;
    }
  };
  thread_local Owner owner;
  owner.slots = std::make_unique<Slot[]>(kSlots);
  slots_ = owner.slots.get();
}

const TagAttributeMemo::Hit* TagAttributeMemo::Recording::store(TagAttributeMemo& memo) const {
  if (memo.is_off()) return nullptr;
  ++memo.stores_;
  Slot& slot = memo.slot_to_store(tag_);
  if (!fits_) {
    slot.held = false;
    return nullptr;
  }
  std::copy_n(tag_.data(), tag_.size(), slot.bytes.begin());
  slot.size = tag_.size();
  slot.hit.count_ = count_;
  slot.hit.declares_ = declares_;
  slot.hit.plain_ = plain_;
  slot.hit.kept_.layout.clear();
  std::copy_n(spans_.begin(), count_, slot.hit.spans_.begin());
  if (plain_) {
    std::fill_n(slot.value_bits.begin(), (tag_.size() + 15) / 16, uint16_t{0});
    for (size_t i = 0; i < count_; ++i) {
      // The bits of [at, end), a block's part at a time.
      const size_t end = spans_[i].value_at + spans_[i].value_size;
      for (size_t at = spans_[i].value_at; at < end;) {
        const size_t block_end = std::min(end, (at / 16 + 1) * 16);
        const uint32_t bits = ((1u << (block_end - at)) - 1) << (at % 16);
        slot.value_bits[at / 16] = static_cast<uint16_t>(slot.value_bits[at / 16] | bits);
        at = block_end;
      }
    }
  }
  slot.held = true;
  return &slot.hit;
}

namespace {

using word_at_a_time::is_value_stop;
using word_at_a_time::load_word;
using word_at_a_time::value_stops;

#if !defined(__SSE2__)
// Whether a[0, n) equals b[0, n): the few bytes between two values, compared a word
// at a time (a call to memcmp costs more at these lengths).
bool same_bytes(const char* a, const char* b, size_t n) {
  if (n < 8) {
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  for (size_t i = 0; i + 8 <= n; i += 8)
    if (load_word(a + i) != load_word(b + i)) return false;
  return load_word(a + n - 8) == load_word(b + n - 8);
}
#endif

// Whether the value now[at, end) holds no byte of `quote`, and in `as_is` whether it
// reads as its own bytes. `size` is the tag's: bytes past the value may be loaded.
bool value_keeps_its_end(const char* now, size_t at, size_t end, size_t size, char quote, bool& as_is) {
  size_t j = at;
  for (; j + 8 <= end; j += 8)
    if (value_stops(load_word(now + j)) != 0) goto by_bytes;
  if (j < end) {
    if (j + 8 > size) goto by_bytes;
    // Only a true stop sets a bit below the tail's end (false hits lie above a true one).
    const uint64_t tail = (uint64_t{1} << ((end - j) * 8)) - 1;  // end - j < 8
    if ((value_stops(load_word(now + j)) & tail) != 0) goto by_bytes;
  }
  as_is = true;
  return true;
by_bytes:
  as_is = true;
  // A quote of the other kind reads as itself, as the quick scan takes it.
  for (size_t i = at; i < end; ++i) {
    const char c = now[i];
    if (c == quote) return false;
    if (is_value_stop(c) && c != '"' && c != '\'') as_is = false;
  }
  return true;
}

#if defined(__SSE2__)
// Whether now[0, n) and held[0, n) differ only at bytes whose bits `values` sets (see
// TagAttributeMemo's Slot), sixteen bytes a step; `clean` then tells whether every byte
// at those places in `now` reads as itself. The bytes of `now` are read only up to n.
bool differs_only_in_values(const char* now, const char* held, size_t n, const uint16_t* values, bool& clean) {
  using word_at_a_time::block_mask;
  using word_at_a_time::block_value_stops;
  using word_at_a_time::load_block;
  uint32_t stops = 0;  // value bytes that do not read as themselves, of every block
  const auto step = [&](__m128i v, __m128i h, uint32_t in_values, uint32_t valid) {
    const uint32_t diff = ~block_mask(_mm_cmpeq_epi8(v, h)) & valid;
    stops |= block_value_stops(v) & in_values & valid;
    return (diff & ~in_values) == 0;
  };
  size_t at = 0;
  for (; at + 16 <= n; at += 16, ++values)
    if (!step(load_block(now + at), load_block(held + at), *values, 0xFFFF)) return false;
  if (at < n) {
    char tail[16] = {};
    std::memcpy(tail, now + at, n - at);
    if (!step(load_block(tail), load_block(held + at), *values, (1u << (n - at)) - 1)) return false;
  }
  clean = stops == 0;
  return true;
}
#endif

}  // namespace

const TagAttributeMemo::Hit* TagAttributeMemo::take_same_shape(std::string_view tag) {
  if (off_ || quick_scan_off_ || slots_ == nullptr) return nullptr;
  Slot& slot = slots_[slot_of(tag)];
  if (!slot.held || !slot.hit.plain_ || slot.size != tag.size()) return nullptr;
  const char* now = tag.data();
  const char* held = slot.bytes.data();
  const size_t count = slot.hit.count_;
  // The scan reads the same names at the same places when everything between the values
  // is equal and no value holds its own quote, which would end it sooner.
  std::array<bool, kMaxAttributes> as_is;
#if defined(__SSE2__)
  // The held bytes are read in whole blocks: a tag fits the slot's bytes, which are a
  // whole number of blocks.
  static_assert(kMaxTagBytes % 16 == 0);
  bool clean = false;
  if (!differs_only_in_values(now, held, tag.size(), slot.value_bits.data(), clean)) return nullptr;
  if (clean) {
    as_is.fill(true);
  } else {
    for (size_t i = 0; i < count; ++i) {
      const Span& span = slot.hit.spans_[i];
      if (!value_keeps_its_end(now, span.value_at, span.value_at + span.value_size, tag.size(), span.quote,
                               as_is[i]))
        return nullptr;
    }
  }
#else
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    const Span& span = slot.hit.spans_[i];
    if (!same_bytes(now + at, held + at, span.value_at - at)) return nullptr;
    const size_t end = span.value_at + span.value_size;
    if (!value_keeps_its_end(now, span.value_at, end, tag.size(), span.quote, as_is[i])) return nullptr;
    at = end;
  }
  if (!same_bytes(now + at, held + at, tag.size() - at)) return nullptr;
#endif
  for (size_t i = 0; i < count; ++i) slot.hit.spans_[i].value_as_is = as_is[i];
  std::memcpy(slot.bytes.data(), now, tag.size());
  ++stores_;
  return &slot.hit;
}

}  // namespace tavro::oxml::detail
