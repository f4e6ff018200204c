// LayoutSnapshot: what an output engine keeps of the input of its last layout, apart
// from the body's blocks, so that the next layout can tell whether anything that every
// block depends on has changed: styles, numbering, theme, settings, headers and
// footers, images, charts, fonts, core properties, the retained XML beside the body
// and the sections. The body's blocks are compared one by one by the reuse caches and
// the restart cache instead (block_reuse_cache.h, restart_cache.h).
// Tested by tests/cpp/layout/cache/layout_snapshot_test.cpp.
//
// Comparison is full structural equality of the models, never a hash alone: two inputs
// match only when a layout could not tell them apart outside the body's blocks. Whether
// the body holds a float that text wraps around is compared too: the paragraphs laid
// out without one drop what breaking their lines again around one would need.
// Building and comparing are linear in the copied members.
//
// The snapshot also keeps the text pairs the run recorded (the engine's text_pairs),
// the first ones only: at most kRetainedPairsMaxEntries, and while their estimated
// bytes stay within kRetainedPairsMaxBytes, so that long sessions of layouts cannot
// make it grow.
#ifndef TAVRO_LAYOUT_CACHE_LAYOUT_SNAPSHOT_H_
#define TAVRO_LAYOUT_CACHE_LAYOUT_SNAPSHOT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "layout/input/layout_input.h"

namespace tavro::layout {

// (first text, second text)
using TextPair = std::pair<std::string, std::string>;

inline constexpr std::size_t kRetainedPairsMaxEntries = 256;
inline constexpr std::uint64_t kRetainedPairsMaxBytes = 65536;

struct LayoutSnapshot {
  LayoutInput input;                          // every member but the body's items (left empty)
  std::vector<oxml::CT_SectPr> sections;      // carried by top-level paragraphs, in body order
  bool wrapping_anchors = false;              // the body_has_wrapping_anchor of the run
  std::vector<TextPair> retained_pairs;       // the first of the run's text pairs (above)
};

// The snapshot of `input` after a successful run that recorded `pairs` and computed
// `wrapping_anchors`; owns copies of everything it keeps.
LayoutSnapshot build_retained_snapshot(const LayoutInput& input, const std::vector<TextPair>& pairs,
                                       bool wrapping_anchors);

// The pairs a snapshot keeps of `pairs`: from the first on, at most
// kRetainedPairsMaxEntries, stopping before the pair that would take the estimated total
// above kRetainedPairsMaxBytes (a pair that reaches it exactly is kept). A pair's
// estimate is the bytes of its first text, of that text under the full Unicode
// lower-case mapping, and twice those of its second text; every sum saturates.
std::vector<TextPair> bound_retained_pairs(const std::vector<TextPair>& pairs);
std::uint64_t retained_pair_estimate(const TextPair& pair);

// Whether everything but the body's blocks and the notes equals the snapshot's, the
// body's `wrapping_anchors` included.
bool snapshot_inputs_match(const LayoutSnapshot& snapshot, const LayoutInput& input, bool wrapping_anchors);

// Whether the footnotes and endnotes equal the snapshot's.
bool snapshot_stories_match(const LayoutSnapshot& snapshot, const LayoutInput& input);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CACHE_LAYOUT_SNAPSHOT_H_
