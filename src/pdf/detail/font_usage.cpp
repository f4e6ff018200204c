// Tested by tests/cpp/pdf/font_registry_test.cpp.
#include "pdf/detail/font_usage.h"

#include <algorithm>

#include "pdf/detail/truetype_subset.h"
#include "pdf/detail/utf8_chars.h"
#include "text/font/glyph_run_rules.h"
#include "text/right_to_left.h"

namespace tavro::pdf::detail {
// Records which glyphs of each font the page items use and which characters they stand for, as
// input for subsetting, widths and the ToUnicode map. collect_font_usage walks one item, pairs
// glyphs with characters by the run's direction and clusters, and adds both to the entry of the
// run's font. The first character recorded for a glyph is kept, so the order of items matters.
// merge_font_usage joins separate recordings under the same rule, with the earlier one as its
// target.
PlainPairing plain_glyph_pairing(const text::PlainText& run) {
  // No ASCII character is right to left.
  if (is_ascii(run.text)) return run.text.size() == run.glyph_ids.size() ? PlainPairing::InOrder : PlainPairing::None;
  size_t count = 0, rtl = 0, spaces = 0;
  for_each_char(run.text, [&](char32_t c) {
    ++count;
    rtl += text::is_right_to_left_char(c);
    spaces += c == U' ' || c == U'\u00A0';
  });
  if (count != run.glyph_ids.size()) return PlainPairing::None;
  if (rtl == 0) return PlainPairing::InOrder;
  // Reversal needs every character to be right to left or a space: three such letters and a space
  // make 4 of 4, but a digit among them gives None.
  return rtl + spaces == count ? PlainPairing::Reversed : PlainPairing::None;
}

// True only for an odd, right-to-left level where every cluster has at least one character per
// glyph. Two glyphs for three characters pass; three glyphs for two disqualify the whole run.
bool rich_glyphs_carry_text(const text::RichText& run) {
  if (run.bidi_level % 2 == 0 || run.clusters.empty()) return false;
  for (const text::GlyphCluster& cluster : run.clusters) {
    if (cluster.glyph_end <= cluster.glyph_start || cluster.char_end <= cluster.char_start) return false;
    if (cluster.glyph_end - cluster.glyph_start > cluster.char_end - cluster.char_start) return false;
  }
  return true;
}

// Does not look for an earlier entry, so the glyph must be new. Once the map is full the glyph is
// dropped silently and has no CID.
void CidMap::add_new(uint16_t glyph) {
  if (glyphs_.size() >= kMaxSubsetGlyphs) return;
  if (glyph >= index_.size()) {
    // Doubles until the glyph fits: from 256 entries, glyph 700 leads to 512 and then 1024.
    size_t size = std::max<size_t>(index_.size() * 2, 256);
    while (size <= glyph) size *= 2;
    index_.resize(std::min<size_t>(size, 65536), kNone);
  }
  // The CID is the list's size before the append; swapping the two lines would make it one too
  // high.
  index_[glyph] = static_cast<uint16_t>(glyphs_.size());
  glyphs_.push_back(glyph);
}

// Sets flag and character together, because merge_font_usage relies on the flag alone to see that
// a glyph has its character.
void FontUsage::chart_new(uint16_t glyph, char32_t c) {
  charted[glyph] = true;
  glyph_chars.emplace(glyph, c);
}

void collect_font_usage(FontUsageMap& usage, const text::PageItem& item) {
  if (const auto* run = std::get_if<text::RichText>(&item)) {
    // Returns before usage[] creates an entry, so an empty run does not cause its font to be
    // embedded.
    if (run->text.empty() && run->glyph_ids.empty()) return;
    if (!text::glyph_run_is_consistent(*run)) return;
    FontUsage& u = usage[run->font];
    thread_local std::vector<char32_t> chars;  // reused: one text item after another
    decode_chars_into(run->text, chars);
    if (rich_glyphs_carry_text(*run)) {
      // Right to left: the cluster's glyphs come in drawing order, the last first.
      for (const text::GlyphCluster& cluster : run->clusters) {
        if (cluster.char_end > chars.size() || cluster.glyph_end > run->glyph_ids.size()) continue;
        const size_t glyphs = cluster.glyph_end - cluster.glyph_start;
        for (size_t j = 0; j < glyphs; ++j) {
          const uint16_t glyph = run->glyph_ids[cluster.glyph_end - 1 - j];
          u.cid_map.add(glyph);
          const size_t from = cluster.char_start + j;
          // The last glyph takes all remaining characters. With glyphs 4 to 5 and characters 10 to
          // 12, glyph 5 gets character 10 and glyph 4 gets 11 and 12.
          const size_t to = j + 1 == glyphs ? cluster.char_end : from + 1;
          u.chart(glyph, std::u32string_view(chars.data() + from, to - from));
        }
      }
      return;
    }
    for (const text::GlyphCluster& cluster : run->clusters) {
      if (cluster.char_start >= chars.size()) continue;
      for (size_t k = cluster.glyph_start; k < cluster.glyph_end && k < run->glyph_ids.size(); ++k) {
        const uint16_t glyph = run->glyph_ids[k];
        u.cid_map.add(glyph);
        // Every glyph of the cluster is charted with the cluster's first character.
        u.chart(glyph, chars[cluster.char_start]);
      }
    }
  } else if (const auto* plain = std::get_if<text::PlainText>(&item)) {
    if (plain->text.empty() && plain->glyph_ids.empty()) return;
    FontUsage& u = usage[plain->font];
    const PlainPairing pairing = plain_glyph_pairing(*plain);
    const size_t n = plain->glyph_ids.size();
    if (pairing == PlainPairing::None) {
      // Without a pairing the glyphs still need CIDs to be drawn, but no character is recorded for
      // them.
      for (const uint16_t glyph : plain->glyph_ids) u.cid_map.add(glyph);
      return;
    }
    // In ASCII text each byte is one character, so nothing has to be decoded.
    if (pairing == PlainPairing::InOrder && is_ascii(plain->text)) {
      for (size_t k = 0; k < n; ++k) {
        const uint16_t glyph = plain->glyph_ids[k];
        u.cid_map.add(glyph);
        u.chart(glyph, static_cast<char32_t>(plain->text[k]));
      }
      return;
    }
    thread_local std::vector<char32_t> chars;
    decode_chars_into(plain->text, chars);
    for (size_t k = 0; k < n; ++k) {
      const uint16_t glyph = plain->glyph_ids[k];
      u.cid_map.add(glyph);
      if (pairing == PlainPairing::InOrder) u.chart(glyph, chars[k]);
      // With four glyphs, glyph 0 takes character 3 and glyph 3 takes character 0.
      if (pairing == PlainPairing::Reversed) u.chart(glyph, chars[n - 1 - k]);
    }
  }
}

// CIDs already given in the target stay, and those of the later recording are not carried over:
// merging glyphs 9, 7 into 5, 9 gives 5, 9, 7, so glyph 7 moves from CID 1 to CID 2.
void merge_font_usage(FontUsageMap& into, const FontUsageMap& later) {
  for (const auto& [id, from] : later) {
    FontUsage& to = into[id];
    for (const uint16_t glyph : from.cid_map.glyphs()) to.cid_map.add(glyph);
    for (const auto& [glyph, c] : from.glyph_chars) {
      if (to.charted[glyph]) continue;
      to.chart(glyph, c);
      // The strings go with the recording that set the glyph's character.
      if (const auto several = from.glyph_strings.find(glyph); several != from.glyph_strings.end()) {
        to.glyph_strings.emplace(glyph, several->second);
      }
    }
  }
}

}  // namespace tavro::pdf::detail
