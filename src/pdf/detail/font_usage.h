// FontUsage and CidMap: which glyphs of each face the pages use, in first-use order,
// and the character each glyph stands for. The CIDs of the embedded fonts are the
// positions in a CidMap, so glyph 0 (.notdef) is always CID 0.
// Tested by tests/cpp/pdf/font_registry_test.cpp.
#ifndef TAVRO_PDF_DETAIL_FONT_USAGE_H_
#define TAVRO_PDF_DETAIL_FONT_USAGE_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/detail/truetype_subset.h"
#include "text/font_id.h"
#include "text/page_item.h"

namespace tavro::pdf::detail {

class CidMap {
 public:
  // Holds glyph 0 from the start.
  CidMap() { add(0); }

  // Appends the glyph when absent; a full map (65535 glyphs) takes no more. Inline:
  // the font usage walk calls it for every glyph of the document.
  void add(uint16_t glyph) {
    if (glyph < index_.size() && index_[glyph] != kNone) return;
    add_new(glyph);
  }
  std::optional<uint16_t> cid(uint16_t glyph) const {
    if (glyph >= index_.size()) return std::nullopt;
    const uint16_t c = index_[glyph];
    if (c == kNone) return std::nullopt;
    return c;
  }
  const std::vector<uint16_t>& glyphs() const { return glyphs_; }

 private:
  static constexpr uint16_t kNone = 0xFFFF;        // no CID: the map ends at 65534
  // Appends a glyph the map does not hold, the index growing by doubling (at most to
  // 65536 entries) to reach it.
  void add_new(uint16_t glyph);
  std::vector<uint16_t> glyphs_;                   // CID -> face glyph id
  // Face glyph id -> CID, as far as the highest glyph seen: a document uses a few
  // hundred glyphs of a face, and a map is made per face and copied per embedded font.
  std::vector<uint16_t> index_;
};

struct FontUsage {
  CidMap cid_map;
  std::map<uint16_t, char32_t> glyph_chars;        // the first character recorded wins
  // Glyphs that stand for several characters (a ligature, marks shaped as one glyph),
  // in logical order; glyph_chars holds their first.
  std::map<uint16_t, std::u32string> glyph_strings;
  // Glyphs that glyph_chars holds, so that the walk over every glyph of a document
  // looks each one up in the map only once.
  std::vector<bool> charted = std::vector<bool>(65536, false);

  // Inline, the check of a glyph already charted: the walk calls it for every glyph.
  void chart(uint16_t glyph, char32_t c) {
    if (!charted[glyph]) chart_new(glyph, c);
  }
  void chart(uint16_t glyph, std::u32string_view chars) {
    if (charted[glyph] || chars.empty()) return;
    chart(glyph, chars.front());
    if (chars.size() > 1) glyph_strings.emplace(glyph, chars);
  }

 private:
  void chart_new(uint16_t glyph, char32_t c);
};

// Whether the glyphs of a rich text run carry its characters themselves, so that it
// needs no replacement-text span: a right-to-left run (drawn against its text, which a
// replacement span would have readers reverse) whose every cluster has no more glyphs
// than characters. In logical order, each glyph of such a cluster stands for one
// character and its last glyph for the rest.
bool rich_glyphs_carry_text(const text::RichText& run);

using FontUsageMap = std::map<text::FontId, FontUsage>;

// How the glyphs of a plain text pair with its characters. With as many glyphs as
// characters, glyph k stands for character k in a run without right-to-left
// characters, and for character n-1-k in a run of right-to-left characters and
// spaces only (a word and the space after it), whose glyphs come in drawing order,
// against its text. Any other run (a ligature, right-to-left letters mixed with
// digits or Latin letters) records its glyphs without
// characters and carries its text in a replacement-text span, so that a glyph never
// maps to a wrong character for the whole file.
enum class PlainPairing : uint8_t { None, InOrder, Reversed };
PlainPairing plain_glyph_pairing(const text::PlainText& run);

// Records the glyphs and characters of one leaf item; other kinds than text are
// ignored, as are empty texts and rich text that fails glyph_run_is_consistent. Plain
// text whose glyphs do not pair with its characters records its glyphs only.
void collect_font_usage(FontUsageMap& usage, const text::PageItem& item);

// Adds to `into` what `later` recorded of the items that follow those `into` holds,
// giving what recording all of them into `into` in that order would have: glyphs in
// first-use order, the first character of a glyph winning. Runs of pages are recorded
// apart (on several threads) and merged in page order this way.
void merge_font_usage(FontUsageMap& into, const FontUsageMap& later);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_FONT_USAGE_H_
