/*
 * Checks how nodes are added to a structure tree and how the tree is written as text. Ids are
 * handed out in order from 1, the root's, and a parent refers to its children by id.
 */
#include "layout/structure/structure_tree.h"

#include <gtest/gtest.h>

namespace structure_tree_test {

using namespace tavro::layout;

TEST(StructureTree, NodesGetConsecutiveIdsAndJoinTheirParents) {
  StructureTree tree = new_structure_tree();
  ASSERT_EQ(tree.nodes.size(), 1u);
  EXPECT_EQ(tree.root, 1u);
  EXPECT_EQ(tree.nodes[0].kind, static_cast<std::uint8_t>(StructureNodeKind::DocumentRoot));
  auto p = add_structure_node(tree, StructureNodeKind::ParagraphNode, 0, tree.root);
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, 2u);
  auto h = add_structure_node(tree, StructureNodeKind::HeadingNode, 3, tree.root);
  auto f = add_structure_node(tree, StructureNodeKind::FigureNode, 0, *p);
  ASSERT_TRUE(h && f);
  tree.nodes[*f - 1].alt_text = "logo";
  // A parent that does not exist (0, or not yet made) adopts nothing.
  auto orphan = add_structure_node(tree, StructureNodeKind::ParagraphNode, 0, 0);
  auto ahead = add_structure_node(tree, StructureNodeKind::ParagraphNode, 0, 99);
  ASSERT_TRUE(orphan && ahead);
  EXPECT_EQ(tree.nodes[0].children, (std::vector<std::uint32_t>{2, 3}));
  EXPECT_EQ(tree.nodes[1].children, (std::vector<std::uint32_t>{4}));
  EXPECT_EQ(dump_structure_tree(tree), "Document[P[Figure'logo'] H3]");
}

TEST(StructureTree, DumpMarksBrokenLinksInsteadOfLooping) {
  StructureTree tree = new_structure_tree();
  ASSERT_TRUE(add_structure_node(tree, StructureNodeKind::ListNode, 0, tree.root));
  // The tree has two nodes, so 7 names none, and following 1 would run root, list, root without
  // end. Each becomes a "?".
  tree.nodes[1].children = {1, 7};  // back to the root, and past the end
  EXPECT_EQ(dump_structure_tree(tree), "Document[L[? ?]]");
}

}  // namespace structure_tree_test
