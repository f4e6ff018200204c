// StructureIndex: where the nodes of the logical structure tree land in the layout:
// for every source paragraph that the tree holds, the id of its paragraph or heading
// node and the ids of the figure nodes of its described pictures, in document order.
// The tree is built from the document before any block is laid out, so that paragraph
// layout stamps these ids into each laid-out paragraph (body, table cell or content
// control alike) and the page items drawn from it are grouped under them.
// Tested by tests/cpp/layout/structure/structure_builder_test.cpp.
//
//   registry.structure = &build.index;                  // before block layout
//   ... layout_paragraph(...) stamps laid.structure_node and the figure ids
//
// Lookups are O(1) on average; stamping is linear in the paragraph's line items.
#ifndef TAVRO_LAYOUT_STRUCTURE_STRUCTURE_INDEX_H_
#define TAVRO_LAYOUT_STRUCTURE_STRUCTURE_INDEX_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "layout/paragraph/laid_out_paragraph.h"

namespace tavro::layout {

struct ParagraphStructure {
  std::uint32_t node = 0;               // its ParagraphNode or HeadingNode
  std::uint32_t list_item = 0;          // the ListItemNode around a numbered one: its
                                        // label is the item's own content
  std::vector<std::uint32_t> figures;   // FigureNode of each described picture, in order
  std::vector<std::uint32_t> anchored;  // FigureNode of each anchored picture with
                                        // alternative text, in order, for whatever draws
                                        // the paragraph's floating objects
  friend bool operator==(const ParagraphStructure&, const ParagraphStructure&) = default;
};

struct StructureIndex {
  std::unordered_map<std::uint32_t, ParagraphStructure> paragraphs;  // by SourceId

  // The entry of a source paragraph, or null (headers, footers, notes and paragraphs
  // without a source id are not in the tree).
  const ParagraphStructure* find(std::uint32_t source) const;
};

// Writes the paragraph's node and list item ids (0 when the index lacks it or is
// null) and gives the
// described objects of its lines, in line order, the figure ids in turn; described
// objects beyond the recorded figures get 0 and are drawn untagged.
void stamp_paragraph_structure(LaidOutParagraph& paragraph, const StructureIndex* index, std::uint32_t source);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_STRUCTURE_STRUCTURE_INDEX_H_
