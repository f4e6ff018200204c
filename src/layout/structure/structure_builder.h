// build_structure_tree: the logical structure tree of a document's body, built from
// the document model before any block is laid out, with the index that tells
// paragraph layout which node each source paragraph and each described picture
// stands for (structure_index.h).
// Tested by tests/cpp/layout/structure/structure_builder_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(StructureBuild built, build_structure_tree(blocks, input, sources));
//   registry.structure = &built.index;
//
// The flow's blocks in document order give, under the document root:
// - a paragraph: a heading (its outline level, at most 6) or a paragraph node, with a
//   figure node under it for each described inline picture, and one under the root
//   for each anchored picture whose alternative text is not blank;
// - consecutive numbered paragraphs: lists of list items, one list per numbering
//   instance and level, a deeper level nested in the latest item of the shallower one;
//   each item holds a paragraph node (never a heading). Any other block ends the lists;
// - a table: rows, and in them header cells (rows of the table's leading run of header
//   rows) or data cells, holding their blocks as above but without lists; nested
//   tables likewise.
// Tables and content controls are walked with an explicit stack. Linear in the blocks,
// rows, cells and runs visited, plus the style resolution of each paragraph.
#ifndef TAVRO_LAYOUT_STRUCTURE_STRUCTURE_BUILDER_H_
#define TAVRO_LAYOUT_STRUCTURE_STRUCTURE_BUILDER_H_

#include <span>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/flow/source_table.h"
#include "layout/input/layout_input.h"
#include "layout/structure/structure_index.h"
#include "layout/structure/structure_tree.h"

namespace tavro::layout {

// One block of the flow: a paragraph or a table and its index path in the body.
struct StructureBlock {
  const oxml::CT_P* paragraph = nullptr;
  const oxml::CT_Tbl* table = nullptr;
  IndexPath path;
};

struct StructureBuild {
  StructureTree tree;
  StructureIndex index;
};

// Errors: Layout "a structure node index is always non-zero" past kMaxStructureNodes.
[[nodiscard]] Result<StructureBuild, document::TextLayoutError> build_structure_tree(
    std::span<const StructureBlock> blocks, const LayoutInput& input, const SourceTable& sources);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_STRUCTURE_STRUCTURE_BUILDER_H_
