// shape_text_run, the measurement of a text in one loaded face at one size, and the
// ShapingCache of shaped texts that every font context keeps behind its own mutex.
// Tested by tests/cpp/text/font/shaping_cache_test.cpp.
//
//   Result<ShapedGlyphs, TextLayoutError> g = shape_text_run(context, id, "Hello", 12.0);
//   Result<ShapedGlyphs, TextLayoutError> kerned = shape_text_run(context, id, "AV", 12.0, true);
//
// The cache keeps two first-in-first-out stores (a hit does not make an entry younger).
// Texts put together from several remembered words (detail/shaped_pieces.h), mostly
// whole runs and lines, are asked for again soon or never; they go to a store of their
// own, bounded by kShapingCacheMaxTexts entries and kShapingCacheMaxTextBytes, so that
// they never push out the words, which recur all through a document. Every other text
// goes to the main store, bounded by kShapingCacheMaxEntries entries and
// kShapingCacheMaxBytes. Sizes are estimated (text bytes + 2 per glyph + 8 per advance
// + 112, and 4 per piece of a text put together from pieces); a text whose entry alone
// exceeds its store's byte bound is shaped every time.
// A hit costs a hash, look-ups and a copy; so does a miss before the shaping, which
// for a text of words already met is a look-up per word.
#ifndef TAVRO_TEXT_FONT_SHAPING_CACHE_H_
#define TAVRO_TEXT_FONT_SHAPING_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "text/font_id.h"
#include "text/font/detail/shaped_pieces.h"
#include "text/shaped_glyphs.h"
#include "document/text_layout_error.h"

struct hb_buffer_t;

namespace tavro::text {

using document::TextLayoutError;

class FontContext;
struct ShapingCacheAccess;

inline constexpr size_t kShapingCacheMaxEntries = 2048;
inline constexpr uint64_t kShapingCacheMaxBytes = uint64_t{16} << 20;
inline constexpr size_t kShapingCacheMaxTexts = 256;
inline constexpr uint64_t kShapingCacheMaxTextBytes = uint64_t{4} << 20;

class ShapingCache {
 public:
  ShapingCache();
  ~ShapingCache();
  // A moved cache keeps the entries; each cache has its own mutex.
  ShapingCache(ShapingCache&& other) noexcept;
  ShapingCache& operator=(ShapingCache&& other) noexcept;

  // Drops every entry.
  void clear();
  // Drops the entries of the faces for which `keep` is false.
  void retain_fonts(const std::function<bool(FontId)>& keep);

  size_t entry_count() const;
  uint64_t total_bytes() const;
  // Calls answered from the cache and calls that shaped, since the cache was made.
  uint64_t hits() const;
  uint64_t misses() const;

 private:
  friend Result<ShapedGlyphs, TextLayoutError> shape_text_run(const FontContext& context, FontId id,
                                                             std::string_view text, double size, bool kerning);
  friend struct ShapingCacheAccess;
  friend bool cached_segment_glyphs(const FontContext& context, FontId id, std::string_view text, double size,
                                    bool kerning, std::span<const size_t> ends, std::vector<uint16_t>& glyph_ids,
                                    std::vector<double>& advances, std::vector<size_t>& glyph_ends);
  friend std::optional<ShapedExtent> cached_text_extent(const FontContext& context, FontId id, std::string_view text,
                                                        double size, bool kerning);
  struct Entry {
    uint64_t hash;
    FontId id;
    double size;
    bool kerning;
    std::string text;
    ShapedGlyphs glyphs;
    uint64_t bytes;  // estimated size
    // A text put together from several pieces: the glyph count up to each piece's end.
    std::vector<uint32_t> piece_glyph_ends;
  };
  // One slot of the index: a key hash and the entry's sequence number plus one (0 for
  // an empty slot).
  struct Slot {
    uint64_t hash = 0;
    uint64_t seq_plus_one = 0;
  };
  // One first-in-first-out store. Key hash -> sequence number of the entry
  // (entries_[seq - first_seq_]), so that a look-up costs a probe or two instead of a
  // scan of every entry: open addressing with linear probing, twice as many slots as
  // entries at most, and deletion by shifting the probe run back (no tombstones).
  class Fifo {
   public:
    Fifo(size_t max_entries, uint64_t max_bytes);
    // The entry with this key, or null.
    const Entry* find(uint64_t hash, FontId id, double size, bool kerning, std::string_view text) const;
    // Keeps `entry`, dropping the oldest ones as the bounds ask; an entry over the byte
    // bound alone is not kept.
    void add(Entry entry);
    void clear();
    // Drops the entries of the faces for which `keep` is false.
    void retain_fonts(const std::function<bool(FontId)>& keep);
    size_t size() const { return entries_.size(); }
    uint64_t bytes() const { return total_; }

   private:
    void drop_oldest();
    void append(Entry entry);

    size_t max_entries_;
    uint64_t max_bytes_;
    uint64_t mask_;                // index slots - 1
    std::deque<Entry> entries_;    // oldest first
    std::vector<Slot> index_;
    uint64_t first_seq_ = 0;       // sequence number of entries_.front()
    uint64_t total_ = 0;
  };
  void drop_all();
  const Entry* find(uint64_t hash, FontId id, double size, bool kerning, std::string_view text) const;

  mutable std::mutex mutex_;
  bool damaged_ = false;         // set while an update is under way; found set only after a throw
  Fifo main_{kShapingCacheMaxEntries, kShapingCacheMaxBytes};
  Fifo joined_{kShapingCacheMaxTexts, kShapingCacheMaxTextBytes};  // texts put together from several words
  uint64_t hits_ = 0;
  uint64_t misses_ = 0;
  hb_buffer_t* buffer_ = nullptr;  // reused by every shaping call, under the mutex
  // A miss is put together from the words it shares with earlier texts where the
  // face allows it (detail/shaped_pieces.h), under the mutex too.
  detail::ShapedPieces pieces_;
  std::vector<uint16_t> scratch_glyphs_;  // a miss's glyphs and advances in font units
  std::vector<int32_t> scratch_advances_;
  std::vector<uint32_t> scratch_piece_ends_;  // a miss's piece glyph ends
};

// The glyphs and advances (points: font units x size / units per em) of `text`
// shaped in loaded face `id`. Script and direction come from the first character
// whose script is neither Common, Inherited nor Unknown (left to right when there is
// none); no language is set, so the result never depends on the process's locale.
// Pair kerning (the face's `kern` feature) is on only when `kerning` is set, as a run
// whose size reaches its w:kern threshold asks; kerned and unkerned shapings of a text
// are cached apart. The engine's other default features apply. An empty text gives an
// empty result without looking at `id`.
// Needs the context shared only: the cache has its own mutex, held for the whole call.
// Errors: FontNotFound "FontId({}) not loaded".
[[nodiscard]] Result<ShapedGlyphs, TextLayoutError> shape_text_run(const FontContext& context, FontId id,
                                                                  std::string_view text, double size, bool kerning);

// shape_text_run's glyph ids and advances appended to `glyph_ids` and `advances`, and
// its width returned: the same numbers and errors through the same cache, for a caller
// that gathers many texts' glyphs in one list. Nothing is appended on an error.
[[nodiscard]] Result<double, TextLayoutError> append_shaped_text(const FontContext& context, FontId id,
                                                                 std::string_view text, double size, bool kerning,
                                                                 std::vector<uint16_t>& glyph_ids,
                                                                 std::vector<double>& advances);

// The shaping of `text` as the cache holds it, cut into the segments that end at
// `ends` (ascending, the last at text.size()): when every segment shaped alone gives
// exactly its span of the whole text's glyphs and advances, those are appended to
// `glyph_ids` and `advances`, `glyph_ends` receives, per segment, the count of them up
// to its end, and the answer is true (counted as a hit). That is known of a text put
// together from pieces (detail/shaped_pieces.h) whose segments end where pieces do and
// take the same script as the whole. Otherwise false, with nothing appended and the
// cache unchanged. Linear in the text; one look-up.
bool cached_segment_glyphs(const FontContext& context, FontId id, std::string_view text, double size, bool kerning,
                           std::span<const size_t> ends, std::vector<uint16_t>& glyph_ids,
                           std::vector<double>& advances, std::vector<size_t>& glyph_ends);

// The same unkerned.
[[nodiscard]] inline Result<ShapedGlyphs, TextLayoutError> shape_text_run(const FontContext& context, FontId id,
                                                                         std::string_view text, double size) {
  return shape_text_run(context, id, text, size, false);
}

// The glyph count and width of `text` when the cache holds it (counted as a hit), else
// nothing and the cache unchanged: a measurement without copying the glyphs.
std::optional<ShapedExtent> cached_text_extent(const FontContext& context, FontId id, std::string_view text,
                                               double size, bool kerning);

}  // namespace tavro::text

#endif  // TAVRO_TEXT_FONT_SHAPING_CACHE_H_
