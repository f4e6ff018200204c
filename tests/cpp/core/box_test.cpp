// Tests of src/core/box.h.
#include "core/box.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tavro {
namespace box_test {

// A type that holds itself through a Box, as the tracked-change model does.
struct Node {
  std::string name;
  std::vector<Box<Node>> children;
  friend bool operator==(const Node&, const Node&) = default;
};

TEST(Box, CopiesAreIndependentValues) {
  Box<std::string> a(std::string("x"));
  Box<std::string> b = a;
  EXPECT_EQ(a, b);
  *b += "y";
  EXPECT_EQ(*a, "x");
  EXPECT_EQ(*b, "xy");
  EXPECT_FALSE(a == b);
  a = b;
  EXPECT_EQ(*a, "xy");
  const Box<std::string>& same = a;
  a = same;  // self-assignment keeps the value
  EXPECT_EQ(*a, "xy");
  EXPECT_EQ(a->size(), 2u);
  EXPECT_EQ(*Box<int>(), 0);
}

TEST(Box, MovesTransferTheValue) {
  Box<std::string> a(std::string("moved"));
  Box<std::string> b(std::move(a));
  EXPECT_EQ(*b, "moved");
  a = Box<std::string>(std::string("again"));  // a moved-from box can be assigned
  EXPECT_EQ(*a, "again");
  static_assert(std::is_nothrow_move_constructible_v<Box<std::string>>);
  static_assert(std::is_nothrow_move_assignable_v<Box<std::string>>);
}

TEST(Box, RecursiveValuesCopyAndCompareDeeply) {
  Node leaf{"leaf", {}};
  Node root{"root", {}};
  root.children.emplace_back(leaf);
  root.children.emplace_back(leaf);
  Node copy = root;
  EXPECT_EQ(copy, root);
  copy.children[1]->name = "other";
  EXPECT_FALSE(copy == root);
  EXPECT_EQ(root.children[1]->name, "leaf");
}

}  // namespace box_test
}  // namespace tavro
