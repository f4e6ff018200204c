// Tested by tests/cpp/text/font/glyph_run_rules_test.cpp.
#include "text/font/glyph_run_rules.h"

#include <cmath>
#include <utility>

#include "core/utf8.h"
#include "text/detail/next_char.h"

namespace tavro::text {

namespace {

// Holds the rules that decide whether glyph positions and clusters belong together.
// build_glyph_run tests its loose arguments and moves them into a GlyphRun only when they pass,
// while glyph_run_is_consistent applies the tests to a finished page item. Both turn the text into
// a character count with count_chars and hand it, with the glyph count, to clusters_cover_text,
// where the low bit of the bidi level picks the direction. The functions share no state.
bool all_finite(const std::vector<double>& values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

std::uint32_t count_chars(std::string_view utf8) {
  std::uint32_t n = 0;
  size_t pos = 0;
  while (pos < utf8.size()) {
    // When no character can be decoded, the position is moved one byte by hand, so the loop ends
    // on malformed text too.
    if (!detail::next_char(utf8, pos)) ++pos;
    ++n;
  }
  return n;
}

bool clusters_cover_text(std::span<const GlyphCluster> c, std::uint32_t n, std::uint32_t m,
                         bool rtl) {
  if (n == 0) return m == 0 && c.empty();
  if (m == 0 || c.empty()) return false;
  std::uint64_t chars = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const GlyphCluster& k = c[i];
    // Empty and reversed ranges fail here, so the unsigned subtraction of the character ends below
    // cannot wrap.
    if (!(k.glyph_start < k.glyph_end && k.glyph_end <= n)) return false;
    if (!(k.char_start < k.char_end && k.char_end <= m)) return false;
    if (i == 0) {
      if (k.glyph_start != 0) return false;
    } else {
      const GlyphCluster& prev = c[i - 1];
      if (k.glyph_start != prev.glyph_end) return false;
      // In a right-to-left run the next cluster must end where the one before starts. Three glyphs
      // and three characters pass as glyphs [0,1) with characters [2,3), then glyphs [1,3) with
      // characters [0,2).
      if (rtl ? k.char_end != prev.char_start : k.char_start != prev.char_end) return false;
    }
    chars += k.char_end - k.char_start;
  }
  if (c.back().glyph_end != n || chars != m) return false;
  if (rtl) return c.back().char_start == 0 && c.front().char_end == m;
  return c.front().char_start == 0 && c.back().char_end == m;
}

Result<GlyphRun, document::TextLayoutError> build_glyph_run(
    ShapedRun run, std::uint64_t glyph_run_index, std::optional<std::string> language,
    ScriptClass script, TextDirection direction, std::uint8_t bidi_level,
    std::vector<double> x_advances, std::vector<double> y_advances,
    std::vector<double> x_offsets, std::vector<double> y_offsets,
    std::vector<GlyphCluster> clusters, bool break_after) {
  const size_t n = run.glyph_ids.size();
  // The order of the tests matters: n is known to fit 32 bits before it is narrowed for the
  // cluster test.
  const bool valid =
      x_advances.size() == n && y_advances.size() == n && x_offsets.size() == n &&
      y_offsets.size() == n && bidi_level <= kMaxBidiLevel && run.advances.size() == n &&
      std::isfinite(run.width) && all_finite(x_advances) && all_finite(y_advances) &&
      all_finite(x_offsets) && all_finite(y_offsets) && n <= UINT32_MAX &&
      clusters_cover_text(clusters, static_cast<std::uint32_t>(n), count_chars(run.text),
                          (bidi_level & 1) != 0);
  if (!valid) {
    return Err(document::TextLayoutError{
        document::TextLayoutErrorKind::Layout,
        "invalid multilingual glyph positioning or cluster range"});
  }
  GlyphRun out;
  out.run = std::move(run);
  out.language = std::move(language);
  out.x_advances = std::move(x_advances);
  out.y_advances = std::move(y_advances);
  out.x_offsets = std::move(x_offsets);
  out.y_offsets = std::move(y_offsets);
  out.clusters = std::move(clusters);
  out.glyph_run_index = glyph_run_index;
  out.break_after = break_after;
  out.direction = direction;
  out.script = script;
  out.bidi_level = bidi_level;
  return out;
}

bool glyph_run_is_consistent(const RichText& item) {
  const size_t n = item.glyph_ids.size();
  if (item.x_advances.size() != n || item.y_advances.size() != n ||
      item.x_offsets.size() != n || item.y_offsets.size() != n) {
    return false;
  }
  if (item.bidi_level > kMaxBidiLevel || n > UINT32_MAX) return false;
  if (n != 0) {
    // Finite advances can still add up to infinity, as 1e308 + 1e308 does, so the sum is tested as
    // well as the values; build_glyph_run tests the run's width in its place.
    double sum = -0.0;
    for (double a : item.x_advances) sum += a;
    if (!std::isfinite(sum)) return false;
  }
  if (!all_finite(item.x_advances) || !all_finite(item.y_advances) ||
      !all_finite(item.x_offsets) || !all_finite(item.y_offsets)) {
    return false;
  }
  return clusters_cover_text(item.clusters, static_cast<std::uint32_t>(n),
                             count_chars(item.text), (item.bidi_level & 1) != 0);
}

}  // namespace tavro::text
