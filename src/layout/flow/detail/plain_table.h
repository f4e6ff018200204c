// A table laid out plainly, row by row, for pagination: cells side by side on the
// table grid, each cell's paragraphs stacked within its margins, the row as tall as
// its tallest cell (or its exact or minimum height), the table placed by its indent or
// justification. Nested tables' paragraphs stack
// in their cell at the cell's width. No borders, shading or header-row repetition.
// Tested by tests/cpp/layout/flow/block_flow_test.cpp.
#ifndef TAVRO_LAYOUT_FLOW_DETAIL_PLAIN_TABLE_H_
#define TAVRO_LAYOUT_FLOW_DETAIL_PLAIN_TABLE_H_

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/flow/detail/block_context.h"
#include "layout/flow/flow_item.h"
#include "layout/flow/image_table.h"

namespace tavro::layout::detail {

// `path` is the table's index path in the body; its cell paragraphs are numbered
// under it. Errors: those of paragraph layout.
[[nodiscard]] Result<FlowTable, document::TextLayoutError> layout_plain_table(const oxml::CT_Tbl& table,
                                                                             const IndexPath& path,
                                                                             double width, BlockContext& context,
                                                                             const ImageTable& images);

}  // namespace tavro::layout::detail

#endif  // TAVRO_LAYOUT_FLOW_DETAIL_PLAIN_TABLE_H_
