// list_body_blocks: the body's paragraphs and tables in document order, content
// controls opened, each with its index path; block_sections: the section each block
// belongs to; restart_lists_after_break: the list counters a section break forgets.
// The order and the sections are those block flow lays the body out in, for passes
// that must meet the body as it does without laying it out.
// Tested by tests/cpp/layout/flow/body_blocks_test.cpp.
//
//   std::vector<FlowBodyBlock> blocks = list_body_blocks(input.body);
//   std::vector<const oxml::CT_SectPr*> sections = block_sections(blocks, input.body);
#ifndef TAVRO_LAYOUT_FLOW_BODY_BLOCKS_H_
#define TAVRO_LAYOUT_FLOW_BODY_BLOCKS_H_

#include <vector>

#include "layout/paragraph/paragraph_layout_registry.h"
#include "layout/paragraph/table_index_paths.h"
#include "oxml/body/document_part.h"
#include "oxml/numbering/numbering.h"

namespace tavro::layout {

struct FlowBodyBlock {
  const oxml::CT_P* paragraph = nullptr;  // one of the two is set
  const oxml::CT_Tbl* table = nullptr;
  IndexPath path;
};

// Nested controls are opened with an explicit stack.
std::vector<FlowBodyBlock> list_body_blocks(const oxml::DocumentBody& body);

// Whether a paragraph among the blocks (those of tables not looked into) holds an
// anchored drawing that text wraps around: block flow then keeps what breaking lines
// again around floats needs, and a paragraph laid out otherwise cannot be reused.
bool blocks_have_wrapping_anchor(const std::vector<FlowBodyBlock>& blocks, bool revision_markup);

// Per block: the section properties of the first paragraph at or after it that carries
// some, else the body's final ones (null when the body has none).
std::vector<const oxml::CT_SectPr*> block_sections(const std::vector<FlowBodyBlock>& blocks,
                                                   const oxml::DocumentBody& body);

// Forgets the counters of every list whose abstract numbering starts it again after a
// section break.
void restart_lists_after_break(ListCounters& counters, const oxml::CT_Numbering& numbering);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOW_BODY_BLOCKS_H_
