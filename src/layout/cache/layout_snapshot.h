// LayoutSnapshot: what an output engine keeps of the input of its last layout, apart
// from the body's blocks, so that the next layout can tell whether anything that every
// block depends on has changed: styles, numbering, theme, settings, headers and
// footers, images, charts, fonts, core properties, the retained XML beside the body
// and the sections. The body's blocks are compared one by one by the reuse caches and
// the restart cache instead (block_reuse_cache.h, restart_cache.h).
// Tested by tests/cpp/layout/cache/layout_snapshot_test.cpp.
//
// Comparison is full structural equality of the models, never a hash alone: two inputs
// match only when a layout could not tell them apart outside the body's blocks.
// Building and comparing are linear in the copied members.
#ifndef TAVRO_LAYOUT_CACHE_LAYOUT_SNAPSHOT_H_
#define TAVRO_LAYOUT_CACHE_LAYOUT_SNAPSHOT_H_

#include <vector>

#include "layout/input/layout_input.h"

namespace tavro::layout {

struct LayoutSnapshot {
  LayoutInput input;                          // every member but the body's items (left empty)
  std::vector<oxml::CT_SectPr> sections;      // carried by top-level paragraphs, in body order
};

// The snapshot of `input`; owns copies of everything it keeps.
LayoutSnapshot build_layout_snapshot(const LayoutInput& input);

// Whether everything but the body's blocks and the notes equals the snapshot's.
bool snapshot_inputs_match(const LayoutSnapshot& snapshot, const LayoutInput& input);

// Whether the footnotes and endnotes equal the snapshot's.
bool snapshot_stories_match(const LayoutSnapshot& snapshot, const LayoutInput& input);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CACHE_LAYOUT_SNAPSHOT_H_
