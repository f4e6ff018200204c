// walk_body_list_contexts: the list context every body paragraph gets from a layout,
// found by moving the list counters in the order the block flow numbers paragraphs,
// without laying anything out. The table-of-contents rebuild needs the labels of its
// entries' paragraphs before it can write the result that the one layout it makes then
// paginates.
// Tested by tests/cpp/layout/toc/toc_numbering_labels_test.cpp.
//
// The walk follows the flow: body blocks in document order with content controls
// opened, lists that ask for it started again at each section break, table cells row
// by row and cell by cell (a cell that continues a vertical merge is skipped, nested
// tables as deep as layout goes) with the paragraph properties their table style gives
// them, header and footer stories kept apart (they count on copies). Text boxes are the
// one thing it does not follow: layout numbers their paragraphs in the middle of their
// anchor paragraph, so a document with a numbered text-box paragraph in its body gets
// no walk and the caller lays it out.
//
//   LayoutInput input = build_layout_input(document);
//   if (auto contexts = walk_body_list_contexts(input)) {
//     const std::optional<ListContext>& fifth = (*contexts)[4];  // body paragraph 4
//   }
#ifndef TAVRO_LAYOUT_TOC_TOC_NUMBERING_LABELS_H_
#define TAVRO_LAYOUT_TOC_TOC_NUMBERING_LABELS_H_

#include <optional>
#include <vector>

#include "layout/input/layout_input.h"
#include "layout/paragraph/list_context.h"

namespace tavro::layout {

// By body paragraph in the document paragraph order (top-level paragraphs, those of
// tables and content controls): its list context, none when it shows no label. None
// at all when a body text box holds a numbered paragraph. Linear in the body's size.
std::optional<std::vector<std::optional<ListContext>>> walk_body_list_contexts(const LayoutInput& input);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_TOC_TOC_NUMBERING_LABELS_H_
