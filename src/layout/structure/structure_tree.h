// StructureTree: the logical structure of a laid-out document (paragraphs, headings,
// lists with their items, tables with rows and cells, figures with their alternative
// text) under one document root, which the PDF writer turns into the file's
// structure tree. Page items name a node through the structure_element of the Group
// that holds them.
// Tested by tests/cpp/layout/structure/structure_tree_test.cpp.
//
//   StructureTree tree = new_structure_tree();          // the root, id 1
//   std::uint32_t p = *add_structure_node(tree, StructureNodeKind::Paragraph, 0, tree.root);
//
// A node's id is its position in `nodes` plus one; ids are never 0. Children are
// listed in creation order. Adding a node is amortised O(1).
#ifndef TAVRO_LAYOUT_STRUCTURE_STRUCTURE_TREE_H_
#define TAVRO_LAYOUT_STRUCTURE_STRUCTURE_TREE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"

namespace tavro::layout {

// The stored kind codes; the PDF writer maps them to its roles.
enum class StructureNodeKind : std::uint8_t {
  DocumentRoot = 0,
  ParagraphNode = 1,
  HeadingNode = 2,
  ListNode = 3,
  ListItemNode = 4,
  TableNode = 5,
  TableRowNode = 6,
  HeaderCellNode = 7,
  DataCellNode = 8,
  FigureNode = 9,
};

// The deepest heading level a node keeps; deeper outline levels read as this one.
inline constexpr std::uint8_t kMaxHeadingLevel = 6;
// Ids are 32-bit and 0 names no node.
inline constexpr std::uint64_t kMaxStructureNodes = 4294967295ULL;

struct StructureNode {
  std::vector<std::uint32_t> children;  // node ids, in creation order
  std::optional<std::string> alt_text;  // figures only
  std::uint32_t id = 0;
  std::uint8_t kind = 0;                // a StructureNodeKind code
  std::uint8_t level = 0;               // headings only: 1 to kMaxHeadingLevel
  friend bool operator==(const StructureNode&, const StructureNode&) = default;
};

struct StructureTree {
  std::vector<StructureNode> nodes;
  std::uint32_t root = 1;
  friend bool operator==(const StructureTree&, const StructureTree&) = default;
};

// A tree holding only its root (id 1, DocumentRoot).
StructureTree new_structure_tree();

// Appends a node and, when `parent` names a node, appends its id to the parent's
// children. Errors: Layout "a structure node index is always non-zero" when the tree
// already holds kMaxStructureNodes nodes, which no document within the readers'
// limits reaches.
[[nodiscard]] Result<std::uint32_t, document::TextLayoutError> add_structure_node(StructureTree& tree, StructureNodeKind kind,
                                                                                std::uint8_t level,
                                                                                std::uint32_t parent);

// A compact text of the tree for tests and diagnostics: each node as its kind's name
// (with the level of a heading and the quoted alternative text of a figure) and its
// children in brackets, from the root: "Document[P H2 L[LI[P]] Figure'logo']".
std::string dump_structure_tree(const StructureTree& tree);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_STRUCTURE_STRUCTURE_TREE_H_
