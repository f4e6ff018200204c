// The one place a table of a header or footer is laid out: the table layout of the
// body, with no source ids for its cell paragraphs (a story's tables are not numbered
// in the run's source table).
// Tested by tests/cpp/layout/header/header_footer_pages_test.cpp.
#ifndef TAVRO_LAYOUT_HEADER_DETAIL_STORY_TABLE_H_
#define TAVRO_LAYOUT_HEADER_DETAIL_STORY_TABLE_H_

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/flow/detail/block_context.h"
#include "layout/flow/flow_item.h"
#include "oxml/table/table.h"

namespace tavro::layout::detail {

// Errors: those of paragraph layout.
[[nodiscard]] Result<FlowTable, document::TextLayoutError> lay_out_story_table(const oxml::CT_Tbl& table, double width,
                                                                              BlockContext& context);

}  // namespace tavro::layout::detail

#endif  // TAVRO_LAYOUT_HEADER_DETAIL_STORY_TABLE_H_
