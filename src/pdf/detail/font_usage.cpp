// Tested by tests/cpp/pdf/font_registry_test.cpp.
#include "pdf/detail/font_usage.h"

#include "pdf/detail/truetype_subset.h"
#include "pdf/detail/utf8_chars.h"
#include "text/font/glyph_run_rules.h"

namespace tavro::pdf::detail {

void CidMap::add(uint16_t glyph) {
  if (glyphs_.size() >= kMaxSubsetGlyphs || index_[glyph] != kNone) return;
  index_[glyph] = static_cast<uint16_t>(glyphs_.size());
  glyphs_.push_back(glyph);
}

void collect_font_usage(FontUsageMap& usage, const text::PageItem& item) {
  if (const auto* run = std::get_if<text::RichText>(&item)) {
    if (run->text.empty() && run->glyph_ids.empty()) return;
    if (!text::glyph_run_is_consistent(*run)) return;
    FontUsage& u = usage[run->font];
    thread_local std::vector<char32_t> chars;  // reused: one text item after another
    decode_chars_into(run->text, chars);
    for (const text::GlyphCluster& cluster : run->clusters) {
      if (cluster.char_start >= chars.size()) continue;
      for (size_t k = cluster.glyph_start; k < cluster.glyph_end && k < run->glyph_ids.size(); ++k) {
        const uint16_t glyph = run->glyph_ids[k];
        u.cid_map.add(glyph);
        u.chart(glyph, chars[cluster.char_start]);
      }
    }
  } else if (const auto* plain = std::get_if<text::PlainText>(&item)) {
    if (plain->text.empty() && plain->glyph_ids.empty()) return;
    FontUsage& u = usage[plain->font];
    thread_local std::vector<char32_t> chars;
    decode_chars_into(plain->text, chars);
    // Glyph k stands for character k only when there are as many of each: after a
    // ligature the pairs are off, and a glyph's first character would be wrong for
    // the whole file. Such text gets its characters from a replacement-text span.
    const bool aligned = chars.size() == plain->glyph_ids.size();
    for (size_t k = 0; k < plain->glyph_ids.size(); ++k) {
      const uint16_t glyph = plain->glyph_ids[k];
      u.cid_map.add(glyph);
      if (aligned) u.chart(glyph, chars[k]);
    }
  }
}

}  // namespace tavro::pdf::detail
