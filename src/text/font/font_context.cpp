// Tested by tests/cpp/text/font/font_context_test.cpp.
//
// Loading a face reads its metrics with our own table reader (detail/sfnt_reader.h)
// and opens it with HarfBuzz once; the HarfBuzz font made then is the shaper of every
// later shaping call. Bytes of in-memory faces are shared through face_bytes_ (one
// buffer however many times a face is loaded), those of file faces through the
// process's FontFileCache.
#include "text/font/font_context.h"
#include "text/font/detail/errors.h"

#include <hb.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "text/font/detail/face_coverage.h"
#include "text/font/detail/sfnt_reader.h"
#include "text/font/family_aliases.h"
#include "text/font/font_file_cache.h"

namespace tavro::text {

namespace {

// The name under which select_face_by_style files the candidates it matches among.
constexpr std::string_view kCandidateName = "__tavro_caller_candidate__";

// Makes the keys of alias_faces_: set_embedded_fonts stores under this form and choose_face looks
// up by it, so both must keep using the same function. The root locale keeps the result
// independent of the user's language.
std::string lower_case_full(std::string_view s) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

TextLayoutError not_loaded(FontId id) {
  return detail::font_not_found("FontId(" + std::to_string(id) + ") not loaded");
}

}  // namespace

bool CharacterCoverage::covers(char32_t c) const {
  // Finds the first range that starts after c; the range before it is the one candidate, which
  // holds only while the ranges are sorted and do not overlap. With 20-7E and A0-FF (hex), 80
  // steps back to 20-7E and fails its upper bound.
  auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                             [](char32_t v, const std::pair<char32_t, char32_t>& r) { return v < r.first; });
  // Either there are no ranges or c lies below the first one, so there is nothing to step back to.
  if (it == ranges.begin()) return false;
  --it;
  return c >= it->first && c <= it->second;
}

// Members are initialised in declaration order, and database_ is declared first, so the copy is
// taken before the argument is moved from. Swapping the two declarations would copy an emptied
// database.
FontContext::FontContext(FontDatabase database) : database_(database), base_database_(std::move(database)) {}

// An id is not an index: failed loads use up ids, and sorting or dropping faces moves positions.
std::optional<size_t> FontContext::position_of(FontId id) const {
  for (size_t i = 0; i < loaded_fonts_.size(); ++i) {
    if (loaded_fonts_[i].id == id) return i;
  }
  return std::nullopt;
}

// The pointer goes into loaded_fonts_, so loading, sorting or dropping faces can invalidate it.
const LoadedFont* FontContext::find_loaded(FontId id) const {
  const std::optional<size_t> at = position_of(id);
  return at ? &loaded_fonts_[*at] : nullptr;
}

// Reuses the database's style matching on a chosen few faces: they are copied into a temporary
// database under one shared name, which is then queried by that name.
std::optional<FaceId> FontContext::select_face_by_style(const std::vector<FaceId>& ids, uint16_t weight,
                                                        FontStyle style) const {
  FontDatabase candidates;
  std::vector<FaceId> original;
  for (const FaceId id : ids) {
    const FaceRecord* face = database_.face(id);
    // A single unknown id gives up the whole selection, not just that face.
    if (!face) return std::nullopt;
    candidates.add_face_record(*face, {std::string(kCandidateName)});
    original.push_back(id);
  }
  const FamilyName name[] = {std::string(kCandidateName)};
  const std::optional<FaceId> chosen = candidates.query(name, weight, kStretchNormal, style);
  if (!chosen) return std::nullopt;
  // The temporary database answers with its own ids, which follow the order of adding, so they
  // index the parallel list of real ids.
  return original[*chosen];
}

std::optional<FaceId> FontContext::find_family_face(const std::string& name, uint16_t weight,
                                                    FontStyle style) const {
  if (auto it = family_faces_.find(name); it != family_faces_.end()) {
    if (std::optional<FaceId> face = select_face_by_style(it->second, weight, style)) return face;
  }
  const FamilyName query[] = {name};
  return database_.query(query, weight, kStretchNormal, style);
}

// Each step runs only while the ones before it found nothing, so the order of the blocks is the
// order of preference.
Result<FaceId, TextLayoutError> FontContext::choose_face(const std::string& name, bool bold, bool italic) const {
  const uint16_t weight = bold ? 700 : 400;
  const FontStyle style = italic ? FontStyle::Italic : FontStyle::Normal;
  std::optional<FaceId> face = find_family_face(name, weight, style);
  if (!face) {
    // Tried after the exact name, so a face that really declares the name wins over an embedded
    // font the document merely calls by it.
    if (auto it = alias_faces_.find(lower_case_full(name)); it != alias_faces_.end()) {
      face = select_face_by_style(it->second, weight, style);
    }
  }
  if (!face) {
    for (const std::string_view candidate : family_substitution_list(name)) {
      face = find_family_face(std::string(candidate), weight, style);
      if (face) break;
    }
  }
  if (!face) {
    for (const GenericFamily g : {GenericFamily::SansSerif, GenericFamily::Serif, GenericFamily::Monospace}) {
      const FamilyName query[] = {g};
      face = database_.query(query, weight, kStretchNormal, style);
      if (face) break;
    }
  }
  if (!face) return Err(detail::font_not_found("No font found for family '" + name + "'"));
  return *face;
}

Result<FontId, TextLayoutError> FontContext::resolve_font_family(std::optional<std::string_view> family,
                                                                 bool bold, bool italic, bool record) {
  const std::string name(family.value_or("Arial"));
  FaceKey key{name, bold, italic};
  if (auto it = face_cache_.find(key); it != face_cache_.end()) {
    // The cache holds positions, not ids, so code that reorders or removes loaded faces must also
    // rewrite or clear face_cache_.
    const FontId id = loaded_fonts_[it->second].id;
    if (record) record_font_id(id);
    return id;
  }
  TAVRO_ASSIGN_OR_RETURN(const FaceId face_id, choose_face(name, bold, italic));
  // Once the cache is full, new names are no longer remembered, and without this scan each
  // repeated request for one would load its face again. Below the limit, two names that lead to
  // the same face are loaded separately and get different ids.
  if (face_cache_.size() >= kFaceCacheMaxEntries) {
    for (const LoadedFont& f : loaded_fonts_) {
      if (f.face_id == face_id && f.bold == bold && f.italic == italic) {
        if (record) record_font_id(f.id);
        return f.id;
      }
    }
  }
  TAVRO_ASSIGN_OR_RETURN(const FontId id, load_face(face_id, name, bold, italic));
  // load_face appends on success, so the new face is the last one.
  if (face_cache_.size() < kFaceCacheMaxEntries) face_cache_.emplace(std::move(key), loaded_fonts_.size() - 1);
  if (record) record_font_id(id);
  return id;
}

Result<FontId, TextLayoutError> FontContext::load_face(FaceId face_id, const std::string& name, bool bold,
                                                       bool italic) {
  // Taken before anything can fail. If the load of id 0 fails, the next face gets id 1 at position
  // 0, and font_ids_match_positions is then false.
  const FontId id = next_font_id_++;
  const FaceRecord* face = database_.face(face_id);
  if (!face) return Err(detail::font_parse("Failed to load font data"));
  SharedBytes bytes;
  if (face->is_file()) {
    std::optional<SharedBytes> read = FontFileCache::instance().read(face->path);
    if (!read) return Err(detail::font_parse("Failed to load font data"));
    bytes = std::move(*read);
  } else {
    // An existing entry is left as it is, so a face loaded again under another name shares the
    // first buffer.
    auto [it, inserted] = face_bytes_.try_emplace(face_id, face->bytes);
    bytes = it->second;
  }

  std::string why;
  const std::optional<detail::SfntFace> tables =
      detail::read_sfnt_face(detail::memory_reader(bytes.view()), face->face_index, &why);
  if (!tables) return Err(detail::font_parse("sfnt reader: " + why));
  // font_metrics_at_size divides by this value.
  if (tables->units_per_em == 0) {
    return Err(detail::font_parse("font '" + name + "' declares zero units per em"));
  }

  // HarfBuzz takes the length as an unsigned int, and the cast below would cut off a larger size.
  if (bytes.size() > UINT_MAX) return Err(detail::font_parse("failed to read font face: font data too large"));
  // HarfBuzz reads the bytes in place: the blob holds a share of them for as long as
  // HarfBuzz keeps the face.
  auto* owner = new SharedBytes(bytes);
  hb_blob_t* blob = hb_blob_create_or_fail(
      owner->data(), static_cast<unsigned>(owner->size()), HB_MEMORY_MODE_READONLY, owner,
      [](void* p) { delete static_cast<SharedBytes*>(p); });
  if (!blob) {
    delete owner;
    return Err(detail::font_parse("failed to read font face: HarfBuzz could not take the font data"));
  }
  hb_face_t* hb_face = hb_face_create(blob, face->face_index);
  // The face took its own reference to the blob, so this gives up ours without freeing the data.
  hb_blob_destroy(blob);
  // HarfBuzz returns a usable but empty face for data it cannot read, not null, so the glyph count
  // is what reveals the failure.
  if (hb_face_get_glyph_count(hb_face) == 0) {
    hb_face_destroy(hb_face);
    return Err(detail::font_parse("failed to read font face: HarfBuzz found no glyphs"));
  }
  hb_font_t* font = hb_font_create(hb_face);
  // The font keeps the face alive from here on.
  hb_face_destroy(hb_face);
  // Advances in font units, which shaping scales by our own units per em.
  const int upem = static_cast<int>(hb_face_get_upem(hb_font_get_face(font)));
  hb_font_set_scale(font, upem, upem);
  // One font serves every later shaping call. Setters have no effect once it is immutable, so the
  // scale has to be set before this.
  hb_font_make_immutable(font);

  LoadedFont loaded;
  loaded.family = face->families.empty() ? name : face->families.front();
  loaded.shaper_data = std::shared_ptr<hb_font_t>(font, hb_font_destroy);
  loaded.face_id = face_id;
  loaded.data = std::move(bytes);
  loaded.id = id;
  loaded.face_index = face->face_index;
  loaded.units_per_em = tables->units_per_em;
  loaded.ascender = tables->ascender;
  loaded.descender = tables->descender;
  loaded.line_gap = tables->line_gap;
  loaded.bold = bold;
  loaded.italic = italic;
  for (char32_t c = 0; c < 128; ++c) {
    hb_codepoint_t glyph = 0;
    // Glyph 0 is the missing-glyph shape, so a character mapped to it counts as unmapped.
    loaded.ascii_mapped[c] = hb_font_get_nominal_glyph(font, c, &glyph) && glyph != 0;
  }
  loaded.ascii_known = true;
  // The list is touched only after every check has passed, so a failed load leaves no half-filled
  // entry.
  loaded_fonts_.push_back(std::move(loaded));
  return id;
}

Result<FontMetrics, TextLayoutError> FontContext::font_metrics_at_size(FontId id, double size) const {
  const LoadedFont* f = find_loaded(id);
  if (!f) return Err(not_loaded(id));
  const double scale = size / f->units_per_em;
  // At size 12 with 1000 units per em the scale is 0.012: ascender 800 gives 9.6, descender -200
  // gives a descent of 2.4.
  return FontMetrics{scale * f->ascender, -(f->descender * scale), scale * f->line_gap, f->units_per_em};
}

Result<LayoutFont, TextLayoutError> FontContext::loaded_font_handle(FontId id) const {
  const LoadedFont* f = find_loaded(id);
  if (!f) return Err(not_loaded(id));
  return LayoutFont{f->family, f->data, f->id, f->face_index, f->bold, f->italic};
}

std::vector<LayoutFont> FontContext::collect_loaded_font_handles() const {
  std::vector<LayoutFont> out;
  out.reserve(loaded_fonts_.size());
  for (const LoadedFont& f : loaded_fonts_) out.push_back({f.family, f.data, f.id, f.face_index, f.bold, f.italic});
  return out;
}

void FontContext::begin_font_usage_log() {
  // Starting again while already recording discards what was logged so far.
  usage_log_.emplace();
  usage_log_overflowed_ = false;
}

void FontContext::record_font_usage(std::span<const FontId> ids) {
  for (const FontId id : ids) {
    if (usage_log_) {
      if (usage_log_->size() < kUsageLogMaxEntries) {
        usage_log_->push_back(id);
      } else {
        // The id is dropped from the log, and the flag makes take_font_usage_log return nothing
        // instead of a list with gaps. The used ids below are still updated.
        usage_log_overflowed_ = true;
      }
    }
    if (used_font_set_.insert(id).second) used_font_ids_.push_back(id);
  }
}

std::optional<std::vector<FontId>> FontContext::take_font_usage_log() {
  std::optional<std::vector<FontId>> log = std::move(usage_log_);
  // Moving from an optional leaves it engaged, so without the reset recording would go on.
  usage_log_.reset();
  if (!log || usage_log_overflowed_) return std::nullopt;
  return log;
}

void FontContext::clear_used_font_ids() {
  used_font_ids_.clear();
  // The set decides what record_font_usage appends to the list, so the two must be emptied
  // together.
  used_font_set_.clear();
}

bool FontContext::font_ids_match_positions() const {
  if (used_font_ids_.size() != loaded_fonts_.size()) return false;
  for (size_t i = 0; i < loaded_fonts_.size(); ++i) {
    if (used_font_ids_[i] != loaded_fonts_[i].id || loaded_fonts_[i].id != i) return false;
  }
  return true;
}

void FontContext::retain_used_fonts() {
  // Positions go stale as soon as faces are erased or sorted, so the cache is first translated to
  // ids and rebuilt from them afterwards.
  std::vector<std::pair<FaceKey, FontId>> cached;
  cached.reserve(face_cache_.size());
  for (const auto& [key, position] : face_cache_) cached.emplace_back(key, loaded_fonts_[position].id);
  std::erase_if(loaded_fonts_, [this](const LoadedFont& f) { return used_font_set_.count(f.id) == 0; });
  std::unordered_map<FontId, size_t> rank;
  for (size_t i = 0; i < used_font_ids_.size(); ++i) rank.emplace(used_font_ids_[i], i);
  // The rank look-up cannot fail: the faces left are those in used_font_set_, which holds the same
  // ids as used_font_ids_.
  std::stable_sort(loaded_fonts_.begin(), loaded_fonts_.end(),
                   [&rank](const LoadedFont& a, const LoadedFont& b) { return rank.at(a.id) < rank.at(b.id); });
  face_cache_.clear();
  for (auto& [key, id] : cached) {
    // Entries of dropped faces are not put back, so such a name is resolved afresh at its next
    // request.
    if (const std::optional<size_t> at = position_of(id)) face_cache_.emplace(std::move(key), *at);
  }
  for (std::vector<size_t>& memo : fallback_memo_) memo.clear();
  unmappable_chars_.clear();
  fallback_answers_.clear();
  std::unordered_set<FaceId> loaded_faces;
  for (const LoadedFont& f : loaded_fonts_) loaded_faces.insert(f.face_id);
  std::erase_if(face_bytes_, [&loaded_faces](const auto& entry) { return loaded_faces.count(entry.first) == 0; });
  shaping_cache_.retain_fonts([this](FontId id) { return used_font_set_.count(id) != 0; });
}

void FontContext::sort_loaded_fonts_by_rank(const std::unordered_map<FontId, uint64_t>& ranks) {
  // Holds ids in the map's iteration order. The map gains and loses no keys before the second
  // loop, so the same index meets the same entry there.
  std::vector<FontId> cached(face_cache_.size());
  {
    size_t i = 0;
    for (const auto& [key, position] : face_cache_) cached[i++] = loaded_fonts_[position].id;
  }
  std::stable_sort(loaded_fonts_.begin(), loaded_fonts_.end(), [&ranks](const LoadedFont& a, const LoadedFont& b) {
    const auto ra = ranks.find(a.id), rb = ranks.find(b.id);
    // A face without a rank never sorts before another, so two of them compare equal and keep
    // their order. With faces 0, 1, 2 and ranks 2→0 and 0→1, the result is 2, 0, 1.
    if (ra == ranks.end()) return false;
    if (rb == ranks.end()) return true;
    return ra->second < rb->second;
  });
  size_t i = 0;
  // Sorting removes no face, so each id is still found.
  for (auto& [key, position] : face_cache_) position = *position_of(cached[i++]);
  for (std::vector<size_t>& memo : fallback_memo_) memo.clear();
  unmappable_chars_.clear();
  fallback_answers_.clear();
}

void FontContext::set_embedded_fonts(std::vector<std::pair<std::string, SharedBytes>> fonts) {
  if (fonts == embedded_fonts_) return;
  // Starting from the base again means face ids of the previous embedded fonts are given out anew,
  // so everything keyed by them is cleared below.
  database_ = base_database_;
  family_faces_.clear();
  alias_faces_.clear();
  for (const auto& [document_name, bytes] : fonts) {
    // Faces are numbered in order of adding, so the count before the call is the first id this
    // font's faces can get.
    const FaceId first = static_cast<FaceId>(database_.faces().size());
    database_.add_font_data(bytes);
    bool declares = false;
    std::vector<FaceId> added;
    for (auto& [id, families] : next_face_family_names(database_, first)) {
      added.push_back(id);
      for (const std::string& family : families) {
        std::vector<FaceId>& ids = family_faces_[family];
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        // This comparison is exact, so a font that declares the name in other letter case still
        // gets an alias.
        if (family == document_name) declares = true;
      }
    }
    if (!declares && !added.empty()) {
      std::vector<FaceId>& ids = alias_faces_[lower_case_full(document_name)];
      // Fonts given under the same document name, such as a regular and a bold file, gather in one
      // list, from which select_face_by_style picks.
      ids.insert(ids.end(), added.begin(), added.end());
    }
  }
  // Must follow the loop, which reads its names and bytes from the argument.
  embedded_fonts_ = std::move(fonts);
  face_cache_.clear();
  face_bytes_.clear();
  loaded_fonts_.clear();
  for (std::vector<size_t>& memo : fallback_memo_) memo.clear();
  unmappable_chars_.clear();
  fallback_answers_.clear();
  coverage_.clear();
  shaping_cache_.clear();
  // Ids handed out earlier now denote other faces, so callers must not keep them across this call.
  next_font_id_ = 0;
}

std::shared_ptr<const CharacterCoverage> FontContext::face_coverage(FaceId face_id) {
  if (auto it = coverage_.find(face_id); it != coverage_.end()) return it->second;
  const FaceRecord* face = database_.face(face_id);
  // An unknown face gets an empty coverage, which is remembered like any other.
  auto coverage = face ? detail::compute_face_coverage(*face) : std::make_shared<const CharacterCoverage>();
  coverage_.emplace(face_id, coverage);
  return coverage;
}

}  // namespace tavro::text
