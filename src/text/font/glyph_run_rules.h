// The rules every glyph run satisfies: build_glyph_run checks them when a run is made,
// glyph_run_is_consistent checks the same rules on the rich text items of a laid-out
// page before a writer draws them, and clusters_cover_text is the cluster tiling test
// both use.
// Tested by tests/cpp/text/font/glyph_run_rules_test.cpp.
//
//   auto run = build_glyph_run(std::move(shaped), 0, std::nullopt, ScriptClass::Latn,
//                              TextDirection::LeftToRight, 0, xa, ya, xo, yo, clusters, true);
//   if (!run) return Err(run.error());
#ifndef TAVRO_TEXT_FONT_GLYPH_RUN_RULES_H_
#define TAVRO_TEXT_FONT_GLYPH_RUN_RULES_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "text/glyph_cluster.h"
#include "text/page_item.h"
#include "text/shaped_run.h"

namespace tavro::text {

// The glyph run of `run`, or the Layout error "invalid multilingual glyph positioning
// or cluster range" when: a position array's length differs from the glyph count, the
// level is above 126, the run's advances differ in count, its width or any position
// is not finite, or the clusters do not tile the glyphs and the characters (right to
// left for an odd level). Linear in the glyphs and characters.
[[nodiscard]] Result<GlyphRun, document::TextLayoutError> build_glyph_run(
    ShapedRun run, std::uint64_t glyph_run_index, std::optional<std::string> language,
    ScriptClass script, TextDirection direction, std::uint8_t bidi_level,
    std::vector<double> x_advances, std::vector<double> y_advances,
    std::vector<double> x_offsets, std::vector<double> y_offsets,
    std::vector<GlyphCluster> clusters, bool break_after);

// Whether the clusters, in order, take up glyphs 0 to n one after another and the
// characters 0 to m, ascending for a left-to-right run and descending for a
// right-to-left one, every cluster with at least one glyph and one character. No
// glyphs is valid only with no characters and no clusters.
bool clusters_cover_text(std::span<const GlyphCluster> clusters, std::uint32_t glyph_count,
                         std::uint32_t char_count, bool rtl);

// The same rules on a page's rich text item; writers skip an item for which it is false.
bool glyph_run_is_consistent(const RichText& item);

// The number of Unicode scalar values of `utf8`; a byte that begins no valid sequence
// counts as one.
std::uint32_t count_chars(std::string_view utf8);

}  // namespace tavro::text

#endif  // TAVRO_TEXT_FONT_GLYPH_RUN_RULES_H_
