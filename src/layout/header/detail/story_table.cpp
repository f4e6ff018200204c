// Tested by tests/cpp/layout/header/header_footer_pages_test.cpp.
#include "layout/header/detail/story_table.h"

#include <cstdint>
#include <limits>

#include "layout/flow/detail/plain_table.h"

namespace tavro::layout::detail {

Result<FlowTable, document::TextLayoutError> lay_out_story_table(const oxml::CT_Tbl& table, double width,
                                                                BlockContext& context, const ImageTable& images) {
  // The table layout numbers cell paragraphs under a body path; a path no body item
  // has keeps the story's cells from taking a body paragraph's source id.
  const IndexPath unnumbered{std::numeric_limits<std::uint64_t>::max()};
  return layout_plain_table(table, unnumbered, width, context, images);
}

}  // namespace tavro::layout::detail
