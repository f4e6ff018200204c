// FontContext: the fonts of one layout engine. It holds the font database with the
// document's embedded faces added, the faces loaded so far under their FontIds, the
// caches that make family resolution cheap, the font-usage log, the fallback state of
// font fallback (text/font/font_fallback.h) and the shaping cache (shaping_cache.h).
// Tested by tests/cpp/text/font/font_context_test.cpp.
//
//   FontContext context(load_builtin_fonts());
//   Result<FontId, TextLayoutError> id = context.resolve_font_family("Calibri", false, false, false);
//   // a face of Carlito, loaded on first use
//   Result<FontMetrics, TextLayoutError> m = context.font_metrics_at_size(*id, 11.0);
//
// Resolution, recording and reordering change the context and need exclusive use;
// look-ups and shaping only read it. Font bytes are shared, never copied per load.
#ifndef TAVRO_TEXT_FONT_FONT_CONTEXT_H_
#define TAVRO_TEXT_FONT_FONT_CONTEXT_H_

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/result.h"
#include "core/shared_bytes.h"
#include "text/font/font_database.h"
#include "text/font_id.h"
#include "text/font/shaping_cache.h"
#include "text/font_metrics.h"
#include "document/text_layout_error.h"

struct hb_font_t;

namespace tavro::text {

using document::TextLayoutError;

// Bounds of the context's caches and logs.
inline constexpr size_t kFaceCacheMaxEntries = 256;
inline constexpr size_t kUsageLogMaxEntries = 4096;
inline constexpr size_t kFallbackMemoMaxEntries = 256;
inline constexpr size_t kUnmappableCharsMax = 4096;
inline constexpr size_t kFallbackAnswersMax = 4096;

// One loaded face.
struct LoadedFont {
  std::string family;                      // the face's first declared family, else the requested name
  std::shared_ptr<hb_font_t> shaper_data;  // HarfBuzz's font, made once at load, used by every shaping
  FaceId face_id = 0;                      // in the context's database
  SharedBytes data;                        // the whole font file
  FontId id = 0;
  uint32_t face_index = 0;
  uint16_t units_per_em = 0;               // never 0
  int16_t ascender = 0;                    // font units
  int16_t descender = 0;                   // font units, negative below the baseline
  int16_t line_gap = 0;
  bool bold = false;                       // as requested, not what the face is
  bool italic = false;
  // Which ASCII characters the face maps, read once at load (every run's coverage
  // test asks about them); meaningful only when `ascii_known`.
  std::bitset<128> ascii_mapped;
  bool ascii_known = false;
};

// The handle of a loaded face that a layout result hands to the output writers.
struct LayoutFont {
  std::string family;
  SharedBytes data;
  FontId id = 0;
  uint32_t face_index = 0;
  bool bold = false;
  bool italic = false;
};

// The characters a face maps, as sorted inclusive ranges.
struct CharacterCoverage {
  std::vector<std::pair<char32_t, char32_t>> ranges;
  bool covers(char32_t c) const;
};

class FontContext {
 public:
  // new_font_context: a context over `database`, which it also keeps as the base that
  // set_embedded_fonts restores; nothing loaded, ids from 0, not recording.
  explicit FontContext(FontDatabase database);
  FontContext(FontContext&&) noexcept = default;
  FontContext& operator=(FontContext&&) noexcept = default;

  // The loaded face for a family (none: "Arial"), bold and italic, loaded on first use.
  // Order of search: the document's embedded faces declaring the name, the database's
  // faces of that name, embedded fonts the document calls by that name (any letter
  // case), the name's substitution list and the fallback families, then the generic
  // sans-serif, serif and monospace families. With `record`, the id is recorded as by
  // record_font_id.
  // Errors: FontNotFound "No font found for family '{}'"; FontParse "Failed to load
  // font data", "sfnt reader: {}" (a face our table reader cannot read), "font '{}'
  // declares zero units per em", "failed to read font face: {}" (HarfBuzz). A failed
  // load has used up its id all the same.
  [[nodiscard]] Result<FontId, TextLayoutError> resolve_font_family(std::optional<std::string_view> family,
                                                                   bool bold, bool italic, bool record);

  // Ascent, descent (positive below) and line gap at `size` points.
  // Errors: FontNotFound "FontId({}) not loaded".
  [[nodiscard]] Result<FontMetrics, TextLayoutError> font_metrics_at_size(FontId id, double size) const;
  // Errors: FontNotFound "FontId({}) not loaded".
  [[nodiscard]] Result<LayoutFont, TextLayoutError> loaded_font_handle(FontId id) const;
  // One handle per loaded face, in loading order (or the order of the last sort).
  std::vector<LayoutFont> collect_loaded_font_handles() const;

  // The usage log: recording between begin and take, at most kUsageLogMaxEntries ids.
  void begin_font_usage_log();
  void record_font_usage(std::span<const FontId> ids);
  void record_font_id(FontId id) { record_font_usage(std::span<const FontId>(&id, 1)); }
  // Ends recording: the ids recorded, duplicates kept; nothing when not recording or
  // when the log overflowed.
  std::optional<std::vector<FontId>> take_font_usage_log();
  // Every id recorded since the last clear_used_font_ids, each once, in order of first record.
  const std::vector<FontId>& used_font_ids() const { return used_font_ids_; }
  void clear_used_font_ids();
  // Whether the used ids are exactly the loaded faces' ids 0, 1, 2, ... in loaded order,
  // so that collect_loaded_font_handles can be indexed by FontId.
  bool font_ids_match_positions() const;

  // Stable sort of the loaded faces by ascending rank, faces without one last in their
  // previous order; the face cache follows, and the fallback state, which holds
  // positions, is emptied.
  void sort_loaded_fonts_by_rank(const std::unordered_map<FontId, uint64_t>& ranks);

  // What a layout driver does after each layout, so that a long-lived context holds
  // only the fonts of the last layout: keeps the loaded faces whose ids were recorded
  // since the last clear_used_font_ids, in the order of first record (ids unchanged),
  // keeps the face cache entries of the faces kept, the shared bytes of faces still
  // loaded and the shaping-cache entries of the ids kept, and empties the fallback state.
  void retain_used_fonts();

  // Replaces the document-embedded fonts (the document's name for each, its bytes):
  // the database goes back to the base and each font's faces are added, found under
  // their declared names and, when no face of a font declares the document's name,
  // under that name in any letter case. Everything loaded is dropped and ids restart at 0.
  // Does nothing when the fonts are those already in place.
  void set_embedded_fonts(std::vector<std::pair<std::string, SharedBytes>> fonts);

  // The loaded face with this id, found by a linear scan; nothing when not loaded.
  const LoadedFont* find_loaded(FontId id) const;
  const std::vector<LoadedFont>& loaded_fonts() const { return loaded_fonts_; }
  const FontDatabase& database() const { return database_; }
  ShapingCache& shaping_cache() const { return shaping_cache_; }
  size_t unmappable_char_count() const { return unmappable_chars_.size(); }

 private:
  friend std::optional<FontId> find_script_fallback(FontContext& context, std::span<const char32_t> chars,
                                                    bool bold, bool italic);
  friend void remember_fallback_font(FontContext& context, bool bold, bool italic, size_t position);

  struct FaceKey {
    std::string family;
    bool bold;
    bool italic;
    friend auto operator<=>(const FaceKey&, const FaceKey&) = default;
  };
  struct FallbackKey {
    std::u32string chars;
    bool bold;
    bool italic;
    friend auto operator<=>(const FallbackKey&, const FallbackKey&) = default;
  };

  // Steps of resolution that choose a face without loading it. Errors: FontNotFound.
  Result<FaceId, TextLayoutError> choose_face(const std::string& name, bool bold, bool italic) const;
  std::optional<FaceId> find_family_face(const std::string& name, uint16_t weight, FontStyle style) const;
  std::optional<FaceId> select_face_by_style(const std::vector<FaceId>& ids, uint16_t weight,
                                             FontStyle style) const;
  Result<FontId, TextLayoutError> load_face(FaceId face_id, const std::string& name, bool bold, bool italic);
  // The characters face `face_id` maps, computed once per face; empty for a face that
  // cannot be loaded.
  std::shared_ptr<const CharacterCoverage> face_coverage(FaceId face_id);
  std::optional<size_t> position_of(FontId id) const;

  FontDatabase database_;                // base_database_ plus the embedded faces
  FontDatabase base_database_;
  std::vector<LoadedFont> loaded_fonts_;
  std::vector<std::pair<std::string, SharedBytes>> embedded_fonts_;
  std::unordered_map<std::string, std::vector<FaceId>> family_faces_;  // declared name -> embedded faces
  std::unordered_map<std::string, std::vector<FaceId>> alias_faces_;   // lower-cased document name -> faces
  std::map<FaceKey, size_t> face_cache_;                               // -> position in loaded_fonts_
  std::unordered_map<FaceId, SharedBytes> face_bytes_;                 // in-memory faces' shared bytes
  std::array<std::vector<size_t>, 4> fallback_memo_;                   // by bold * 2 + italic -> positions
  std::unordered_set<char32_t> unmappable_chars_;
  std::map<FallbackKey, std::optional<std::string>> fallback_answers_;  // -> the family that served
  std::unordered_map<FaceId, std::shared_ptr<const CharacterCoverage>> coverage_;
  std::vector<FontId> used_font_ids_;
  std::unordered_set<FontId> used_font_set_;
  std::optional<std::vector<FontId>> usage_log_;
  bool usage_log_overflowed_ = false;
  mutable ShapingCache shaping_cache_;
  FontId next_font_id_ = 0;
};

}  // namespace tavro::text

#endif  // TAVRO_TEXT_FONT_FONT_CONTEXT_H_
