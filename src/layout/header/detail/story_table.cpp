// Tested by tests/cpp/layout/header/header_footer_pages_test.cpp.
#include "layout/header/detail/story_table.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include "layout/table/table_layout.h"

namespace tavro::layout::detail {

Result<FlowTable, document::TextLayoutError> lay_out_story_table(const oxml::CT_Tbl& table, double width,
                                                                BlockContext& context) {
  // The table layout numbers cell paragraphs under a body path; a path no body item
  // has keeps the story's cells from taking a body paragraph's source id.
  const IndexPath unnumbered{std::numeric_limits<std::uint64_t>::max()};
  TableContext table_context{context.input,       context.objects, context.fonts, context.registry,
                             context.diagnostics, context.sources};
  TAVRO_ASSIGN_OR_RETURN(TableLayout laid, layout_table(table, table_context, width, unnumbered));
  return FlowTable{std::make_shared<const TableLayout>(std::move(laid)), false, 0};
}

}  // namespace tavro::layout::detail
