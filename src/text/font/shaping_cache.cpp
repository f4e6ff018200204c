// Tested by tests/cpp/text/font/shaping_cache_test.cpp.
//
// The segment properties are set here, never guessed by HarfBuzz: its guess takes the
// language from the process's locale, so the same text would shape differently on two
// machines. The script is that of the first character with a real script, the
// direction that script's horizontal one.
#include "text/font/shaping_cache.h"

#include <hb.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/utf8.h"
#include "text/font/font_context.h"
#include "text/font/detail/errors.h"
#include "text/font/detail/shaped_pieces.h"
#include "text/font/detail/shaping_features.h"

namespace tavro::text {

namespace {

hb_script_t text_script(std::string_view text) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      // ASCII letters are Latin and every other ASCII character is Common.
      if ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z') return HB_SCRIPT_LATIN;
      ++pos;
      continue;
    }
    const std::optional<char32_t> c = decode_utf8(text, pos);
    if (!c) {
      ++pos;
      continue;
    }
    const hb_script_t s = hb_unicode_script(unicode, *c);
    if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN) return s;
  }
  return HB_SCRIPT_UNKNOWN;
}

// Glyphs of scratch room a cache keeps between misses.
constexpr size_t kKeptScratchGlyphs = size_t{1} << 16;

// A face id has 32 bits, so kerning takes the bit above them.
static_assert(sizeof(FontId) == 4);
uint64_t key_hash(FontId id, double size, bool kerning, std::string_view text) {
  return detail::shaping_key_hash(static_cast<uint64_t>(id) | (uint64_t{kerning} << 32), std::bit_cast<uint64_t>(size),
                                  text);
}

// Whether `text` holds more than one piece as ShapedPieces cuts them: a space followed
// by another character.
bool has_piece_cut(std::string_view text) {
  for (size_t i = text.find(' '); i != std::string_view::npos && i + 1 < text.size(); i = text.find(' ', i + 1)) {
    if (text[i + 1] != ' ') return true;
  }
  return false;
}

uint64_t entry_bytes(std::string_view text, const ShapedGlyphs& g) {
  return text.size() + 2 * g.glyph_ids.size() + 8 * g.advances.size() + 112;
}

}  // namespace

ShapingCache::Fifo::Fifo(size_t max_entries, uint64_t max_bytes)
    : max_entries_(max_entries),
      max_bytes_(max_bytes),
      // Twice the most entries, a power of two: probe runs stay short.
      mask_(std::bit_ceil(2 * max_entries) - 1),
      index_(mask_ + 1) {}

void ShapingCache::Fifo::clear() {
  entries_.clear();
  index_.assign(mask_ + 1, Slot{});
  total_ = 0;
}

void ShapingCache::Fifo::drop_oldest() {
  const Entry& e = entries_.front();
  uint64_t i = e.hash & mask_;
  while (index_[i].seq_plus_one != 0 && index_[i].seq_plus_one != first_seq_ + 1) i = (i + 1) & mask_;
  if (index_[i].seq_plus_one != 0) {
    // Backward shift: every later slot of the probe run whose home lies at or before
    // the hole moves into it, so that no look-up stops early at the hole.
    uint64_t j = i;
    for (;;) {
      j = (j + 1) & mask_;
      if (index_[j].seq_plus_one == 0) break;
      const uint64_t home = index_[j].hash & mask_;
      const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (between) continue;
      index_[i] = index_[j];
      i = j;
    }
    index_[i] = Slot{};
  }
  total_ -= std::min(total_, e.bytes);
  entries_.pop_front();
  ++first_seq_;
}

void ShapingCache::Fifo::append(Entry entry) {
  uint64_t i = entry.hash & mask_;
  while (index_[i].seq_plus_one != 0) i = (i + 1) & mask_;
  index_[i] = Slot{entry.hash, first_seq_ + entries_.size() + 1};
  total_ += entry.bytes;
  entries_.push_back(std::move(entry));
}

void ShapingCache::Fifo::add(Entry entry) {
  if (entry.bytes > max_bytes_) return;
  while (entries_.size() >= max_entries_ || (!entries_.empty() && total_ + entry.bytes > max_bytes_)) drop_oldest();
  append(std::move(entry));
}

void ShapingCache::Fifo::retain_fonts(const std::function<bool(FontId)>& keep) {
  std::deque<Entry> old = std::move(entries_);
  clear();
  for (Entry& e : old) {
    if (keep(e.id)) append(std::move(e));
  }
}

const ShapingCache::Entry* ShapingCache::Fifo::find(uint64_t hash, FontId id, double size, bool kerning,
                                                    std::string_view text) const {
  for (uint64_t i = hash & mask_; index_[i].seq_plus_one != 0; i = (i + 1) & mask_) {
    if (index_[i].hash != hash) continue;
    const Entry& e = entries_[index_[i].seq_plus_one - 1 - first_seq_];
    if (e.size == size && e.id == id && e.kerning == kerning && e.text == text) return &e;
  }
  return nullptr;
}

ShapingCache::ShapingCache() : buffer_(hb_buffer_create()) {}
ShapingCache::~ShapingCache() { hb_buffer_destroy(buffer_); }

ShapingCache::ShapingCache(ShapingCache&& other) noexcept : buffer_(hb_buffer_create()) { *this = std::move(other); }

ShapingCache& ShapingCache::operator=(ShapingCache&& other) noexcept {
  if (this == &other) return *this;
  std::scoped_lock lock(mutex_, other.mutex_);
  damaged_ = other.damaged_;
  main_ = std::move(other.main_);
  joined_ = std::move(other.joined_);
  pieces_ = std::move(other.pieces_);
  other.pieces_.clear();
  other.drop_all();
  return *this;
}

void ShapingCache::drop_all() {
  main_.clear();
  joined_.clear();
  damaged_ = false;
}

const ShapingCache::Entry* ShapingCache::find(uint64_t hash, FontId id, double size, bool kerning,
                                              std::string_view text) const {
  // A text of several pieces is only ever kept apart, and any other only in the main store.
  if (const Entry* e = main_.find(hash, id, size, kerning, text)) return e;
  return joined_.find(hash, id, size, kerning, text);
}

void ShapingCache::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  drop_all();
  pieces_.clear();
}

void ShapingCache::retain_fonts(const std::function<bool(FontId)>& keep) {
  std::lock_guard<std::mutex> lock(mutex_);
  pieces_.retain_fonts(keep);
  main_.retain_fonts(keep);
  joined_.retain_fonts(keep);
}

size_t ShapingCache::entry_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return main_.size() + joined_.size();
}

uint64_t ShapingCache::total_bytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return main_.bytes() + joined_.bytes();
}

uint64_t ShapingCache::hits() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return hits_;
}

uint64_t ShapingCache::misses() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return misses_;
}

// What shape_text_run gives, handed to `use` as a ShapedGlyphs that lives only for the
// call: the cache's own entry on a hit, so that a caller that copies the glyphs
// elsewhere copies them once.
struct ShapingCacheAccess {
  template <typename Use>
  static Result<void, TextLayoutError> with_shaped_text(const FontContext& context, FontId id, std::string_view text,
                                                        double size, bool kerning, Use&& use) {
    if (text.empty()) {
      use(ShapedGlyphs{});
      return Ok{};
    }
    // The texts of whole runs are hashed too: eight bytes at a time, collisions only
    // cost a comparison.
    const uint64_t hash = key_hash(id, size, kerning, text);
    ShapingCache& cache = context.shaping_cache();
    std::lock_guard<std::mutex> lock(cache.mutex_);
    if (cache.damaged_) {
      cache.drop_all();
      cache.pieces_.clear();
    }
    // Two entries never share a key (a hit returns before one is added), so which of
    // several equal hashes is looked at first does not matter.
    if (const ShapingCache::Entry* e = cache.find(hash, id, size, kerning, text)) {
      ++cache.hits_;
      use(e->glyphs);
      return Ok{};
    }
    const LoadedFont* font = context.find_loaded(id);
    if (!font) return Err(detail::font_not_found("FontId(" + std::to_string(id) + ") not loaded"));

    ++cache.misses_;
    cache.damaged_ = true;  // cleared below; left set only if something throws meanwhile
    hb_buffer_t* buffer = cache.buffer_;
    const hb_script_t script = text_script(text);
    hb_direction_t direction = hb_script_get_horizontal_direction(script);
    if (direction == HB_DIRECTION_INVALID) direction = HB_DIRECTION_LTR;
    const hb_script_t buffer_script = script == HB_SCRIPT_UNKNOWN ? HB_SCRIPT_COMMON : script;
    std::vector<uint16_t>& glyph_ids = cache.scratch_glyphs_;
    std::vector<int32_t>& units = cache.scratch_advances_;
    glyph_ids.clear();
    units.clear();
    const detail::PieceShaping how{font->shaper_data.get(), id, static_cast<uint32_t>(buffer_script),
                                   static_cast<uint32_t>(direction), kerning};
    std::vector<uint32_t>& piece_ends = cache.scratch_piece_ends_;
    piece_ends.clear();
    const bool from_pieces = cache.pieces_.shape(buffer, how, text, glyph_ids, units, &piece_ends);
    if (!from_pieces) {
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
      hb_buffer_set_script(buffer, buffer_script);
      hb_buffer_set_direction(buffer, direction);
      hb_shape(font->shaper_data.get(), buffer, detail::kerning_feature(kerning), 1);
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
      for (unsigned i = 0; i < count; ++i) {
        glyph_ids.push_back(static_cast<uint16_t>(info[i].codepoint & 0xFFFF));
        units.push_back(pos[i].x_advance);
      }
    }

    ShapedGlyphs out;
    out.glyph_ids = glyph_ids;
    out.advances.reserve(units.size());
    const double scale = size / font->units_per_em;
    for (const int32_t u : units) {
      const double advance = u * scale;
      out.advances.push_back(advance);
      out.width += advance;
    }
    // The scratch lists are kept for the next miss, but not the room of a huge text.
    if (units.capacity() > kKeptScratchGlyphs) {
      glyph_ids = {};
      units = {};
    }

    use(out);
    const bool joined = from_pieces && has_piece_cut(text);
    std::vector<uint32_t> piece_glyph_ends;
    if (joined) piece_glyph_ends.assign(piece_ends.begin(), piece_ends.end());
    if (piece_ends.capacity() > kKeptScratchGlyphs) piece_ends = {};
    const uint64_t bytes = entry_bytes(text, out) + 4 * piece_glyph_ends.size();
    ShapingCache::Fifo& store = joined ? cache.joined_ : cache.main_;
    store.add({hash, id, size, kerning, std::string(text), std::move(out), bytes, std::move(piece_glyph_ends)});
    cache.damaged_ = false;
    return Ok{};
  }
};

Result<ShapedGlyphs, TextLayoutError> shape_text_run(const FontContext& context, FontId id, std::string_view text,
                                                    double size, bool kerning) {
  ShapedGlyphs shaped;
  const auto keep = [&](const ShapedGlyphs& g) { shaped = g; };
  TAVRO_TRY(ShapingCacheAccess::with_shaped_text(context, id, text, size, kerning, keep));
  return shaped;
}

Result<double, TextLayoutError> append_shaped_text(const FontContext& context, FontId id, std::string_view text,
                                                   double size, bool kerning, std::vector<uint16_t>& glyph_ids,
                                                   std::vector<double>& advances) {
  double width = 0;
  TAVRO_TRY(ShapingCacheAccess::with_shaped_text(context, id, text, size, kerning, [&](const ShapedGlyphs& g) {
    glyph_ids.insert(glyph_ids.end(), g.glyph_ids.begin(), g.glyph_ids.end());
    advances.insert(advances.end(), g.advances.begin(), g.advances.end());
    width = g.width;
  }));
  return width;
}

std::optional<ShapedExtent> cached_text_extent(const FontContext& context, FontId id, std::string_view text,
                                               double size, bool kerning) {
  if (text.empty()) return ShapedExtent{};
  const uint64_t hash = key_hash(id, size, kerning, text);
  ShapingCache& cache = context.shaping_cache();
  std::lock_guard<std::mutex> lock(cache.mutex_);
  if (cache.damaged_) return std::nullopt;  // shape_text_run mends it first
  const ShapingCache::Entry* e = cache.find(hash, id, size, kerning, text);
  if (e == nullptr) return std::nullopt;
  ++cache.hits_;
  return ShapedExtent{e->glyphs.glyph_ids.size(), e->glyphs.width};
}

bool cached_segment_glyphs(const FontContext& context, FontId id, std::string_view text, double size, bool kerning,
                           std::span<const size_t> ends, std::vector<uint16_t>& glyph_ids,
                           std::vector<double>& advances, std::vector<size_t>& glyph_ends) {
  if (text.empty() || ends.empty() || ends.back() != text.size()) return false;
  const uint64_t hash = key_hash(id, size, kerning, text);
  ShapingCache& cache = context.shaping_cache();
  std::lock_guard<std::mutex> lock(cache.mutex_);
  if (cache.damaged_) return false;
  // Only the store of texts put together from pieces holds their cuts.
  const ShapingCache::Entry* e = cache.joined_.find(hash, id, size, kerning, text);
  if (e == nullptr || e->piece_glyph_ends.empty()) return false;
  // Such a text is printable ASCII and spaces, so its script is Latin when it holds a
  // letter and Common otherwise; a segment shaped alone takes its own. One pass: the
  // pieces end where a space meets another character.
  const auto is_letter = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  const bool latin = std::any_of(text.begin(), text.end(), is_letter);
  const size_t first = glyph_ends.size();
  const auto fail = [&] {
    glyph_ends.resize(first);
    return false;
  };
  size_t piece = 0;  // pieces ended before `i`
  size_t i = 0;
  for (const size_t end : ends) {
    if (end <= i) return fail();
    bool letter = false;
    for (; i < end; ++i) {
      letter = letter || is_letter(text[i]);
      if (i > 0 && text[i - 1] == ' ' && text[i] != ' ') ++piece;
    }
    // `end` must be where a piece ends: the text's end, or a space meeting another character.
    const bool cut = end == text.size() || (text[end - 1] == ' ' && text[end] != ' ');
    if (!cut || letter != latin || piece >= e->piece_glyph_ends.size()) return fail();
    glyph_ends.push_back(e->piece_glyph_ends[piece]);
  }
  ++cache.hits_;
  glyph_ids.insert(glyph_ids.end(), e->glyphs.glyph_ids.begin(), e->glyphs.glyph_ids.end());
  advances.insert(advances.end(), e->glyphs.advances.begin(), e->glyphs.advances.end());
  return true;
}

}  // namespace tavro::text
