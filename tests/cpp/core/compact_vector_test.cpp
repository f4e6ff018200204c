// Tests of src/core/compact_vector.h.
#include "core/compact_vector.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tavro {
namespace compact_vector_test {

// A type that holds itself through its list, as cells hold tables.
struct Node {
  std::string name;
  // Node is still incomplete at this point, so CompactVector must allow itself to be a member
  // before the size of its element is known.
  CompactVector<Node> children;
  friend bool operator==(const Node&, const Node&) = default;
};

// Taking a span lets the call with a CompactVector show that it converts implicitly to a view of
// its elements.
size_t total(std::span<const int> values) {
  size_t sum = 0;
  for (int v : values) sum += static_cast<size_t>(v);
  return sum;
}

TEST(CompactVector, EmptyCostsOnePointerAndGrowsByDoubling) {
  // With room for one pointer only, the size and the capacity cannot be members beside it.
  static_assert(sizeof(CompactVector<std::string>) == sizeof(void*));
  CompactVector<std::string> v;
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(v.capacity(), 0u);
  EXPECT_EQ(v.begin(), v.end());
  v.push_back("a");
  EXPECT_EQ(v.capacity(), 1u);
  // Five elements in all: the capacity goes 1, 2, 4, 8, so it ends at 8 with three places free.
  // The last string is made of 'b' + 3, which is 'e'.
  for (int i = 0; i < 4; ++i) v.emplace_back(std::string(40, static_cast<char>('b' + i)));
  EXPECT_EQ(v.size(), 5u);
  EXPECT_EQ(v.capacity(), 8u);
  EXPECT_EQ(v.front(), "a");
  EXPECT_EQ(v.back(), std::string(40, 'e'));
  v.shrink_to_fit();
  EXPECT_EQ(v.capacity(), 5u);
  EXPECT_EQ(v[1], std::string(40, 'b'));
  v.clear();
  v.shrink_to_fit();
  EXPECT_EQ(v.capacity(), 0u);
}

TEST(CompactVector, AppendingAnElementOfItselfWhileFull) {
  CompactVector<std::string> v{std::string(40, 'x')};
  // When the vector is full, v[0] lies in the block that growth replaces, so the new element must
  // be made before the old ones are moved or freed. Otherwise the last strings would not be forty
  // x's.
  v.push_back(v[0]);
  v.emplace_back(v.back());
  EXPECT_EQ(v, (std::vector<std::string>(3, std::string(40, 'x'))));
}

TEST(CompactVector, EditsKeepOrder) {
  CompactVector<int> v{1, 2, 3, 4, 5};
  v.insert(v.begin() + 1, 9);
  EXPECT_EQ(v, (std::vector<int>{1, 9, 2, 3, 4, 5}));
  const std::vector<int> more{7, 8};
  // The position is before the last element, so 7 and 8 land between 4 and 5.
  v.insert(v.end() - 1, more.begin(), more.end());
  EXPECT_EQ(v, (std::vector<int>{1, 9, 2, 3, 4, 7, 8, 5}));
  v.erase(v.begin(), v.begin() + 2);
  v.erase(v.end() - 1);
  EXPECT_EQ(v, (std::vector<int>{2, 3, 4, 7, 8}));
  // The result is the number removed: 2, 4 and 8 go, and 3 and 7 stay in order.
  EXPECT_EQ(erase_if(v, [](int x) { return x % 2 == 0; }), 3u);
  EXPECT_EQ(v, (std::vector<int>{3, 7}));
  v.resize(4);
  EXPECT_EQ(v, (std::vector<int>{3, 7, 0, 0}));
  v.pop_back();
  // Popping leaves 3, 7, 0, and the resize then cuts from the end, so only the 3 is left for the
  // sum.
  v.resize(1);
  EXPECT_EQ(total(v), 3u);
  EXPECT_THROW((void)v.at(1), std::out_of_range);
  const std::vector<int> back = v.to_vector();
  EXPECT_EQ(back, std::vector<int>{3});
}

TEST(CompactVector, CopiesAreDeepAndMovesTransfer) {
  Node root{"root", {Node{"a", {}}, Node{"b", {Node{"c", {}}}}}};
  Node copy = root;
  EXPECT_EQ(copy, root);
  // The change is made two levels down, so a copy that shared any inner list would change root as
  // well.
  copy.children[1].children[0].name = "d";
  EXPECT_NE(copy, root);
  EXPECT_EQ(root.children[1].children[0].name, "c");
  Node moved = std::move(copy);
  EXPECT_EQ(moved.children[1].children[0].name, "d");
  moved = root;
  EXPECT_EQ(moved, root);
  const Node& same = moved;
  moved = same;  // self-assignment keeps the value
  EXPECT_EQ(moved, root);
}

TEST(CompactVector, ElementsAreDestroyedOnce) {
  auto counter = std::make_shared<int>(0);
  {
    CompactVector<std::shared_ptr<int>> v;
    for (int i = 0; i < 9; ++i) v.push_back(counter);
    // The use count tells how many elements are alive: nine plus counter itself make 10, erasing
    // three leaves 7, and the copy of the remaining six brings it to 13. A missed or doubled
    // destruction would show in the final count of 1.
    EXPECT_EQ(counter.use_count(), 10);
    v.erase(v.begin() + 2, v.begin() + 5);
    EXPECT_EQ(counter.use_count(), 7);
    CompactVector<std::shared_ptr<int>> w = v;
    EXPECT_EQ(counter.use_count(), 13);
  }
  EXPECT_EQ(counter.use_count(), 1);
}

}  // namespace compact_vector_test
}  // namespace tavro
