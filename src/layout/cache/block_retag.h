// Retagging a reused paragraph layout: source ids are handed out afresh in every
// layout run, so a paragraph taken from an earlier run whose id has since moved (an
// insertion or removal before it) has the text runs of its lines and of its line
// input rewritten to the new id before it is placed again. Runs whose source is 0 stay
// untagged, and a new id of 0 turns every tagged run untagged. The structure nodes it
// was stamped with are stamped again by stamp_paragraph_structure.
// Tested by tests/cpp/layout/cache/block_retag_test.cpp.
#ifndef TAVRO_LAYOUT_CACHE_BLOCK_RETAG_H_
#define TAVRO_LAYOUT_CACHE_BLOCK_RETAG_H_

#include <cstdint>

#include "layout/paragraph/laid_out_paragraph.h"

namespace tavro::layout {

void assign_block_item_tags(LaidOutParagraph& paragraph, std::uint32_t source);

// Every tagged run whose id is at least `first_moved` has it moved by `by`: a story laid
// out after the body, whose ids follow the body's, once the body has more or fewer
// paragraphs than when it was laid out. The caller keeps the ids in range.
void move_block_item_tags(LaidOutParagraph& paragraph, std::uint32_t first_moved, std::int64_t by);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CACHE_BLOCK_RETAG_H_
