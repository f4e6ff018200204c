// Script itemization and multilingual shaping.
//
// The word segmenter is ICU's word break iterator of the root locale ("und"). ICU
// segments Thai, Lao, Khmer and Burmese with its dictionaries (the data packaged with
// the system's ICU has no machine-learned models for them) and Chinese and Japanese
// with its CJK dictionary.
//
// The shaping buffer gets the script and direction of the item and, when given, its
// language; nothing is guessed from the process or the text.
//
// Tested by tests/cpp/text/font/script_itemizer_test.cpp.
#include "text/font/script_itemizer.h"

#include <hb.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "core/str_cat.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "text/font/detail/shaping_features.h"
#include "text/font/font_fallback.h"
#include "text/font/glyph_run_rules.h"

namespace tavro::text {

namespace {

using document::TextLayoutError;
using document::TextLayoutErrorKind;

// Cuts a styled run into items and shapes each with HarfBuzz. ICU iterators supply grapheme, word
// and line boundaries; the itemizer walks the graphemes and closes an item where script class or
// level changes or a break position falls. Face assignment then splits items whose graphemes need
// different fonts, so it must run after itemization and before shaping, which looks up each item's
// face by id. Items refer to the text by byte offset, and the break positions are used twice: to
// cut items and to mark the runs after which a break is allowed.
enum class IteratorKind { Character, Word, Line };

// Made once and cloned per use: the prototypes are never used for breaking, so cloning
// them from several threads is safe.
std::unique_ptr<icu::BreakIterator> new_iterator(IteratorKind kind) {
  static const auto make = [](IteratorKind k) -> icu::BreakIterator* {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale& root = icu::Locale::getRoot();
    icu::BreakIterator* it = nullptr;
    switch (k) {
      case IteratorKind::Character: it = icu::BreakIterator::createCharacterInstance(root, status); break;
      case IteratorKind::Word: it = icu::BreakIterator::createWordInstance(root, status); break;
      case IteratorKind::Line: it = icu::BreakIterator::createLineInstance(root, status); break;
    }
    // A failed prototype stays null for the life of the process, and later requests for that kind
    // return null.
    if (U_FAILURE(status)) {
      delete it;
      return nullptr;
    }
    return it;
  };
  static const icu::BreakIterator* character = make(IteratorKind::Character);
  static const icu::BreakIterator* word = make(IteratorKind::Word);
  static const icu::BreakIterator* line = make(IteratorKind::Line);
  const icu::BreakIterator* prototype =
      kind == IteratorKind::Character ? character : kind == IteratorKind::Word ? word : line;
  if (prototype == nullptr) return nullptr;
  return std::unique_ptr<icu::BreakIterator>(prototype->clone());
}

// Every boundary of `kind` after 0, ascending, as byte offsets.
std::vector<std::size_t> boundaries(IteratorKind kind, std::string_view text) {
  std::vector<std::size_t> out;
  auto it = new_iterator(kind);
  // Without an iterator the list is empty, and grapheme_boundaries then treats the whole text as
  // one cluster.
  if (it == nullptr || text.empty()) return out;
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) return out;
  it->setText(ut, status);
  if (U_SUCCESS(status)) {
    // A UText opened over UTF-8 reports native indexes, which are byte offsets, so they compare
    // directly with the text's size.
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next()) {
      const auto q = static_cast<std::size_t>(p);
      if (q > 0 && q <= text.size() && (out.empty() || q > out.back())) out.push_back(q);
    }
  }
  utext_close(ut);
  return out;
}

// break_positions drops a break just after one of these, which keeps the bracket with the text it
// opens.
bool is_opening_bracket(char32_t c) {
  switch (c) {
    case U'(': case U'[': case U'{': case 0x3008: case 0x300A: case 0x300C: case 0x300E:
    case 0x3010: case 0x3014: case 0x3016:
      return true;
    default:
      return false;
  }
}

// Besides closing brackets the list holds CJK and fullwidth punctuation. The ASCII comma and full
// stop are not in it, so a break before them is kept.
bool is_closing_punctuation(char32_t c) {
  switch (c) {
    case U')': case U']': case U'}': case 0x3009: case 0x300B: case 0x300D: case 0x300F:
    case 0x3011: case 0x3015: case 0x3017: case 0x3001: case 0x3002: case 0x2030:
    case 0xFF01: case 0xFF05: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF1F:
      return true;
    default:
      return false;
  }
}

// The character that ends just before `pos`, and the one that starts at it.
std::optional<char32_t> char_before(std::string_view text, std::size_t pos) {
  // Steps back over continuation bytes, at most four bytes in all, and accepts the character only
  // if it ends exactly at pos. For the bytes 61 E3 80 8C and pos 4 it stops at offset 1 and
  // decodes U+300C.
  std::size_t start = pos;
  while (start > 0 && pos - start < 4) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
  }
  std::size_t p = start;
  auto c = decode_utf8(text, p);
  if (!c || p != pos) return std::nullopt;
  return c;
}

std::optional<char32_t> char_at(std::string_view text, std::size_t pos) {
  return decode_utf8(text, pos);
}

// The class of a cluster: its first classified character's, else the class before.
ScriptClass cluster_class(std::string_view cluster, ScriptClass before) {
  std::size_t pos = 0;
  while (pos < cluster.size()) {
    auto c = decode_utf8(cluster, pos);
    if (!c) {
      ++pos;
      continue;
    }
    if (auto s = classified_script(*c)) return *s;
  }
  return before;
}

std::vector<char32_t> fallback_characters(std::string_view cluster) {
  std::vector<char32_t> out;
  std::size_t pos = 0;
  while (pos < cluster.size()) {
    auto c = decode_utf8(cluster, pos);
    if (!c) {
      ++pos;
      continue;
    }
    // White space and control characters need no glyph from another face. A cluster made only of
    // them yields an empty list, and assign_faces leaves it on the run's own face.
    if (!is_white_space(*c) && u_charType(static_cast<UChar32>(*c)) != U_CONTROL_CHAR) {
      out.push_back(*c);
    }
  }
  return out;
}

// Items cut further where consecutive clusters take different faces.
std::vector<TextItem> assign_faces(FontContext& context, std::string_view text,
                                   const std::vector<TextItem>& items, const ShapedRun& run) {
  // When the run's face is not loaded, no fallback is looked for and each item keeps that id;
  // shape_item then reports the error.
  const LoadedFont* primary = context.find_loaded(run.font_id);
  std::vector<TextItem> out;
  for (const TextItem& item : items) {
    const std::string_view item_text = text.substr(item.start, item.end - item.start);
    const std::vector<std::size_t> bounds = grapheme_boundaries(item_text);
    std::optional<FontId> current;
    std::uint32_t piece_start = item.start;
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
      const std::string_view cluster = item_text.substr(bounds[k], bounds[k + 1] - bounds[k]);
      FontId face = run.font_id;
      if (primary != nullptr && !unmapped_characters(*primary, cluster).empty()) {
        const std::vector<char32_t> wanted = fallback_characters(cluster);
        if (!wanted.empty()) {
          face = find_script_fallback(context, wanted, run.bold, run.italic).value_or(run.font_id);
          // The fallback may have loaded a face and moved the loaded list.
          primary = context.find_loaded(run.font_id);
        }
      }
      const auto cluster_start = static_cast<std::uint32_t>(item.start + bounds[k]);
      // A piece closes where the face changes. With clusters at 10, 11 and 12 taking faces 1, 1
      // and 4, an item [10,13) becomes [10,12) in face 1 and [12,13) in face 4.
      if (current && *current != face) {
        out.push_back({piece_start, cluster_start, item.script, item.level, *current});
        piece_start = cluster_start;
      }
      current = face;
    }
    out.push_back({piece_start, item.end, item.script, item.level, current.value_or(run.font_id)});
  }
  return out;
}

// One deleter serves the four HarfBuzz types by overload. Each destroy call drops one reference,
// so an object lives on while another still refers to it.
struct HbDeleter {
  void operator()(hb_blob_t* p) const { hb_blob_destroy(p); }
  void operator()(hb_face_t* p) const { hb_face_destroy(p); }
  void operator()(hb_font_t* p) const { hb_font_destroy(p); }
  void operator()(hb_buffer_t* p) const { hb_buffer_destroy(p); }
};
template <class T>
using HbPtr = std::unique_ptr<T, HbDeleter>;

Result<GlyphRun, TextLayoutError> shape_item(const FontContext& context, const ShapedRun& run,
                                             std::string_view text, const TextItem& item,
                                             const std::optional<std::string>& language,
                                             std::uint64_t index, bool break_after) {
  const LoadedFont* face = context.find_loaded(item.font);
  // The zero test also protects the division that computes the scale.
  if (face == nullptr || face->units_per_em == 0) {
    return Err(TextLayoutError{TextLayoutErrorKind::FontNotFound,
                               str_cat({"FontId(", std::to_string(item.font), ") not loaded"})});
  }
  const double scale = run.font_size / face->units_per_em;
  // The face's own shaper, made once at load (at a scale of its units per em, the
  // engine's default), unless the record came without one.
  HbPtr<hb_font_t> own_font;
  hb_font_t* font = face->shaper_data.get();
  if (font == nullptr) {
    // Read-only mode makes the blob refer to the face's bytes without copying them, so they must
    // outlive the font. The font keeps the HarfBuzz face alive and that face the blob, so both
    // local handles may go at the end of this block.
    HbPtr<hb_blob_t> blob(hb_blob_create(face->data.data(), static_cast<unsigned>(face->data.size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    HbPtr<hb_face_t> hb_face(hb_face_create(blob.get(), face->face_index));
    own_font.reset(hb_font_create(hb_face.get()));
    font = own_font.get();
  }
  // HarfBuzz reports unreadable font data by returning an empty face and no error, so a glyph
  // count of zero is how the failure shows.
  if (hb_face_get_glyph_count(hb_font_get_face(font)) == 0) {
    return Err(TextLayoutError{TextLayoutErrorKind::Shaping,
                               "failed to read font face: the face has no glyphs"});
  }
  const std::string_view item_text = text.substr(item.start, item.end - item.start);
  HbPtr<hb_buffer_t> buffer(hb_buffer_create());
  // Only the item's own bytes are added, so cluster values count from the item's start and
  // neighbouring text does not influence the shaping.
  hb_buffer_add_utf8(buffer.get(), item_text.data(), static_cast<int>(item_text.size()), 0,
                     static_cast<int>(item_text.size()));
  const std::string_view tag = script_tag(item.script);
  hb_buffer_set_script(buffer.get(), hb_script_from_string(tag.data(), static_cast<int>(tag.size())));
  const bool rtl = (item.level & 1) != 0;
  // For right to left, HarfBuzz returns glyphs in visual order, with cluster values falling. That
  // matches the descending order clusters_cover_text expects for an odd level.
  hb_buffer_set_direction(buffer.get(), rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  if (language && !language->empty()) {
    hb_buffer_set_language(buffer.get(), hb_language_from_string(language->data(),
                                                                 static_cast<int>(language->size())));
  }
  hb_shape(font, buffer.get(), detail::kerning_feature(run.kerning), 1);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);

  ShapedRun out = run;
  out.text = std::string(item_text);
  out.glyph_ids.clear();
  out.advances.clear();
  std::vector<double> ya, xo, yo;
  std::vector<std::uint32_t> cluster_values;
  for (unsigned g = 0; g < count; ++g) {
    // After shaping, the codepoint field holds a glyph index and no longer a character.
    out.glyph_ids.push_back(static_cast<std::uint16_t>(infos[g].codepoint));
    // Positions come in font units. At size 12 with 1000 units per em, an advance of 500 becomes
    // 6.
    out.advances.push_back(positions[g].x_advance * scale);
    ya.push_back(positions[g].y_advance * scale);
    xo.push_back(positions[g].x_offset * scale);
    yo.push_back(positions[g].y_offset * scale);
    cluster_values.push_back(infos[g].cluster);
  }
  out.width = 0;
  for (double a : out.advances) out.width += a;
  out.ascent = face->ascender * scale;
  // The sign is flipped, so a descender of -200 units at scale 0.012 gives a descent of 2.4.
  out.descent = -(face->descender * scale);
  out.line_gap = face->line_gap * scale;
  out.font_id = item.font;
  if (run.char_range) {
    const std::uint32_t base = run.char_range->first;
    // Byte offsets become character offsets by counting from the start of the whole text. With a
    // base of 10, item [6,11) of an ASCII text gets the range 16 to 21.
    out.char_range = std::make_pair(base + count_chars(text.substr(0, item.start)),
                                    base + count_chars(text.substr(0, item.end)));
  }

  // A cluster ends at the next larger cluster value, whichever way the glyphs run; the item's
  // length closes the last one. Glyph values 4, 2, 0 over three two-byte characters sort to 0, 2,
  // 4, 6, so the first glyph covers bytes 4 to 6, which is character [2,3).
  std::vector<std::uint32_t> sorted = cluster_values;
  sorted.push_back(static_cast<std::uint32_t>(item_text.size()));
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  const auto chars_up_to = [&](std::uint32_t byte) {
    return count_chars(item_text.substr(0, std::min<std::size_t>(byte, item_text.size())));
  };
  std::vector<GlyphCluster> clusters;
  // Neighbouring glyphs with the same value form one cluster. A ligature is the reverse case: one
  // glyph whose next larger value lies several characters on.
  for (unsigned g = 0; g < count;) {
    unsigned h = g;
    while (h < count && cluster_values[h] == cluster_values[g]) ++h;
    const auto next = std::upper_bound(sorted.begin(), sorted.end(), cluster_values[g]);
    const std::uint32_t next_value =
        next == sorted.end() ? static_cast<std::uint32_t>(item_text.size()) : *next;
    clusters.push_back({g, h, chars_up_to(cluster_values[g]), chars_up_to(next_value)});
    g = h;
  }
  // Copied before out is moved away, because build_glyph_run wants the advances both inside the
  // run and as its own argument.
  std::vector<double> xa = out.advances;
  // If shaping gives no glyphs for an item that has characters, the cluster test fails and the
  // Layout error is returned.
  return build_glyph_run(std::move(out), index, language, item.script,
                         rtl ? TextDirection::RightToLeft : TextDirection::LeftToRight, item.level,
                         std::move(xa), std::move(ya), std::move(xo), std::move(yo),
                         std::move(clusters), break_after);
}

}  // namespace

std::optional<ScriptClass> classified_script(char32_t c) {
  // The first range runs unbroken from A, so '[' and '{' count as Latn, while digits, the space
  // and '(' lie below it and have no class.
  if ((c >= 0x0041 && c <= 0x024F) || (c >= 0x1E00 && c <= 0x1EFF)) return ScriptClass::Latn;
  if (c >= 0x0590 && c <= 0x05FF) return ScriptClass::Hebr;
  if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF)) {
    return ScriptClass::Arab;
  }
  if ((c >= 0x0900 && c <= 0x097F) || (c >= 0xA8E0 && c <= 0xA8FF)) return ScriptClass::Deva;
  if (c >= 0x0E00 && c <= 0x0E7F) return ScriptClass::Thai;
  if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)) {
    return ScriptClass::Hani;
  }
  return std::nullopt;
}

std::vector<std::size_t> grapheme_boundaries(std::string_view text) {
  // Empty text gives the single boundary 0, so callers that walk pairs of boundaries do nothing.
  std::vector<std::size_t> out = {0};
  for (std::size_t p : boundaries(IteratorKind::Character, text)) out.push_back(p);
  if (out.back() != text.size()) out.push_back(text.size());
  return out;
}

std::unordered_set<std::size_t> break_positions(std::string_view text) {
  std::unordered_set<std::size_t> set;
  for (std::size_t p : boundaries(IteratorKind::Word, text)) set.insert(p);
  for (std::size_t p : boundaries(IteratorKind::Line, text)) set.insert(p);
  set.insert(text.size());
  for (auto it = set.begin(); it != set.end();) {
    const std::size_t p = *it;
    bool drop = false;
    // The end of the text is exempt from the tests, so it stays a break even after an opening
    // bracket.
    if (p > 0 && p < text.size()) {
      const auto before = char_before(text, p);
      // In "a (b)" the offsets 3, after the opening bracket, and 4, before the closing one, are
      // dropped, which keeps "(b)" in one piece.
      drop = before && is_opening_bracket(*before);
      if (!drop) {
        const auto after = char_at(text, p);
        drop = after && is_closing_punctuation(*after);
      }
    }
    it = drop ? set.erase(it) : std::next(it);
  }
  return set;
}

namespace {

std::vector<TextItem> itemize_with_breaks(std::string_view text,
                                          std::span<const std::uint8_t> levels,
                                          const std::unordered_set<std::size_t>& breaks) {
  std::vector<TextItem> items;
  if (text.empty()) return items;
  const auto level_at = [&](std::size_t byte) -> std::uint8_t {
    return byte < levels.size() ? levels[byte] : 0;
  };
  const std::vector<std::size_t> bounds = grapheme_boundaries(text);
  std::size_t item_start = 0;
  // Leading characters without a class form a Zyyy item of their own, while later ones join the
  // class before them: "1a" is cut at 1 by the change to Latn, but "a1" has no change of class.
  ScriptClass previous_class = ScriptClass::Zyyy;
  std::uint8_t previous_level = level_at(0);
  const auto close = [&](std::size_t end, ScriptClass s, std::uint8_t level) {
    // The face is left at 0 here; assign_faces builds new items with the real id.
    items.push_back({static_cast<std::uint32_t>(item_start), static_cast<std::uint32_t>(end), s, level, 0});
    item_start = end;
  };
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
    const std::size_t start = bounds[k];
    const std::size_t end = bounds[k + 1];
    const ScriptClass cls = cluster_class(text.substr(start, end - start), previous_class);
    // The level at the cluster's first byte stands for the whole cluster, so a grapheme is never
    // split between levels.
    const std::uint8_t level = level_at(start);
    // Right after a break has closed an item, start equals item_start, and this test prevents an
    // empty item.
    if (start > item_start && (cls != previous_class || level != previous_level)) {
      close(start, previous_class, previous_level);
    }
    // Only cluster ends are looked up, so a break position inside a grapheme has no effect. The
    // end of the text is left to the final close below.
    if (end < text.size() && breaks.count(end) != 0) close(end, cls, level);
    previous_class = cls;
    previous_level = level;
  }
  if (item_start < text.size()) close(text.size(), previous_class, previous_level);
  return items;
}

}  // namespace

std::vector<TextItem> itemize_text(std::string_view text, std::span<const std::uint8_t> levels) {
  return itemize_with_breaks(text, levels, break_positions(text));
}

Result<std::vector<GlyphRun>, TextLayoutError> shape_multilingual_text(
    FontContext& context, ShapedRun run, const std::optional<std::string>& language,
    std::span<const std::uint8_t> levels, std::uint64_t first_glyph_run_index) {
  // The copy keeps the text fixed for the item offsets, while run itself serves as the template
  // for each shaped item.
  const std::string text = run.text;
  const std::unordered_set<std::size_t> breaks = break_positions(text);
  const std::vector<TextItem> items =
      assign_faces(context, text, itemize_with_breaks(text, levels, breaks), run);
  std::vector<GlyphRun> out;
  out.reserve(items.size());
  for (const TextItem& item : items) {
    // The first item that fails ends the call, and the runs already shaped are discarded. Indexes
    // stay consecutive because each is the first index plus the runs finished so far. An item cut
    // only by a change of class, level or face does not end at a break position, so its
    // break_after is false.
    TAVRO_ASSIGN_OR_RETURN(GlyphRun glyphs,
                           shape_item(context, run, text, item, language,
                                      first_glyph_run_index + out.size(), breaks.count(item.end) != 0));
    out.push_back(std::move(glyphs));
  }
  return out;
}

}  // namespace tavro::text
