// paginate_with_anchor_pass: pagination of a section run in one pass, or two when a
// wrapping floating object is placed relative to its paragraph or line: such an
// object's page position is known only once its paragraph is placed, so the text
// before it on its page can wrap around it only on a second pass, which is given the
// first pass's anchor map and whose result is kept.
// Tested by tests/cpp/layout/float/anchor_pass_test.cpp.
//
//   PaginationResult pages = paginate_with_anchor_pass(items, notes, images, options);
//
// Twice the cost of paginate_flow at most.
#ifndef TAVRO_LAYOUT_FLOAT_ANCHOR_PASS_H_
#define TAVRO_LAYOUT_FLOAT_ANCHOR_PASS_H_

#include <vector>

#include "layout/flow/flow_item.h"
#include "layout/flow/image_table.h"
#include "layout/flow/paginator.h"

namespace tavro::layout {

// Whether a paragraph among the items (tables are not looked into) has a wrapping
// object placed relative to its paragraph or line.
bool needs_anchor_pass(const std::vector<FlowItem>& items);

// `options.anchor_map` is ignored: the first pass has none, the second the first's.
PaginationResult paginate_with_anchor_pass(const std::vector<FlowItem>& items, const FootnoteCache& notes,
                                           const ImageTable& images, const PaginationOptions& options = {});

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOAT_ANCHOR_PASS_H_
