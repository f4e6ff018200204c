// Tested by tests/cpp/layout/structure/structure_tree_test.cpp.
#include "layout/structure/structure_tree.h"

#include <string_view>
#include <utility>

namespace tavro::layout {
namespace {

// Creates the structure tree, appends nodes to it and writes it out as one line of text. Nodes
// live in one flat vector and refer to each other by id, where an id is the node's position plus
// one. This function supplies the short names for the dump, and gives "?" for a byte that matches
// no kind.
std::string_view structure_kind_name(std::uint8_t kind) {
  switch (static_cast<StructureNodeKind>(kind)) {
    case StructureNodeKind::DocumentRoot: return "Document";
    case StructureNodeKind::ParagraphNode: return "P";
    case StructureNodeKind::HeadingNode: return "H";
    case StructureNodeKind::ListNode: return "L";
    case StructureNodeKind::ListItemNode: return "LI";
    case StructureNodeKind::TableNode: return "Table";
    case StructureNodeKind::TableRowNode: return "TR";
    case StructureNodeKind::HeaderCellNode: return "TH";
    case StructureNodeKind::DataCellNode: return "TD";
    case StructureNodeKind::FigureNode: return "Figure";
  }
  return "?";
}

}  // namespace

StructureTree new_structure_tree() {
  StructureTree tree;
  StructureNode root;
  root.id = 1;
  root.kind = static_cast<std::uint8_t>(StructureNodeKind::DocumentRoot);
  tree.nodes.push_back(std::move(root));
  tree.root = 1;
  return tree;
}

Result<std::uint32_t, document::TextLayoutError> add_structure_node(StructureTree& tree, StructureNodeKind kind,
                                                                      std::uint8_t level, std::uint32_t parent) {
  // Checked before anything is added, so a refused call leaves the tree as it was.
  if (tree.nodes.size() >= kMaxStructureNodes) {
    return Err(document::TextLayoutError{document::TextLayoutErrorKind::Layout,
                                         "a structure node index is always non-zero"});
  }
  StructureNode node;
  node.id = static_cast<std::uint32_t>(tree.nodes.size() + 1);
  node.kind = static_cast<std::uint8_t>(kind);
  node.level = level;
  const std::uint32_t id = node.id;
  tree.nodes.push_back(std::move(node));
  // A parent must already exist, so its id is lower than the new one. With any other parent the
  // node is still added and its id returned, but no node lists it as a child.
  if (parent >= 1 && parent < id) tree.nodes[parent - 1].children.push_back(id);
  return id;
}

// A heading of level 2 followed by a paragraph with a figure described as "cat" gives: Document[H2
// P[Figure'cat']]
std::string dump_structure_tree(const StructureTree& tree) {
  std::string out;
  if (tree.root == 0 || tree.root > tree.nodes.size()) return out;
  // (node id, index of the next child to visit); a node is written when first met and
  // its bracket closed after its last child. The tree is walked with a stack, and a
  // node met twice (a malformed tree) is not entered again.
  std::vector<std::pair<std::uint32_t, std::size_t>> stack{{tree.root, 0}};
  std::vector<bool> seen(tree.nodes.size(), false);
  auto open = [&](std::uint32_t id) {
    const StructureNode& node = tree.nodes[id - 1];
    out += structure_kind_name(node.kind);
    if (node.kind == static_cast<std::uint8_t>(StructureNodeKind::HeadingNode)) out += std::to_string(node.level);
    if (node.alt_text) out += "'" + *node.alt_text + "'";
    if (!node.children.empty()) out += "[";
  };
  seen[tree.root - 1] = true;
  open(tree.root);
  while (!stack.empty()) {
    // Both names refer into the stack's top entry, so they must not be used after the emplace_back
    // below.
    auto& [id, next] = stack.back();
    const StructureNode& node = tree.nodes[id - 1];
    if (next >= node.children.size()) {
      if (!node.children.empty()) out += "]";
      stack.pop_back();
      continue;
    }
    const std::uint32_t child = node.children[next++];
    if (next > 1) out += " ";
    // An id outside the tree or one already met is written as "?" and not entered, so a cycle
    // cannot keep the walk going.
    if (child == 0 || child > tree.nodes.size() || seen[child - 1]) {
      out += "?";
      continue;
    }
    seen[child - 1] = true;
    open(child);
    stack.emplace_back(child, 0);
  }
  return out;
}

}  // namespace tavro::layout
