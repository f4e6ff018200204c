// Tests of src/core/inline_one_vector.h.
#include "core/inline_one_vector.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tavro {
namespace inline_one_vector_test {

using Strings = std::vector<std::string>;
using List = InlineOneVector<std::string>;

// Long enough that a copy or a move that loses it shows.
std::string s(char c) { return std::string(40, c); }

size_t total_size(std::span<const std::string> values) {
  size_t sum = 0;
  for (const std::string& v : values) sum += v.size();
  return sum;
}

TEST(InlineOneVector, OneElementInPlaceMoreInABlock) {
  List v;
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(v.begin(), v.end());
  v.push_back(s('a'));
  // In place: the element lives inside the vector itself.
  const auto* self = reinterpret_cast<const char*>(&v);
  const auto* first = reinterpret_cast<const char*>(v.data());
  EXPECT_TRUE(first >= self && first < self + sizeof(v));
  EXPECT_EQ(v.capacity(), 1u);
  v.push_back(s('b'));
  v.emplace_back(s('c'));
  EXPECT_EQ(v, (Strings{s('a'), s('b'), s('c')}));
  EXPECT_EQ(total_size(v), 120u);
  // Down to one and shrunk: back in place.
  v.erase(v.begin(), v.begin() + 2);
  v.shrink_to_fit();
  first = reinterpret_cast<const char*>(v.data());
  EXPECT_TRUE(first >= self && first < self + sizeof(v));
  EXPECT_EQ(v, (Strings{s('c')}));
  v.pop_back();
  EXPECT_TRUE(v.empty());
  v.emplace_back(s('d'));
  EXPECT_EQ(v, (Strings{s('d')}));
}

TEST(InlineOneVector, EditsAtEverySize) {
  struct Case {
    Strings start;
    Strings after_insert_front;  // s('x') inserted before the first element
    Strings after_erase_first;
  };
  const Case cases[] = {
      {{}, {s('x')}, {}},
      {{s('a')}, {s('x'), s('a')}, {}},
      {{s('a'), s('b')}, {s('x'), s('a'), s('b')}, {s('b')}},
  };
  for (const Case& c : cases) {
    List v(c.start.begin(), c.start.end());
    EXPECT_EQ(v, c.start);
    List inserted = v;
    inserted.insert(inserted.begin(), s('x'));
    EXPECT_EQ(inserted, c.after_insert_front);
    if (!v.empty()) {
      v.erase(v.begin());
      EXPECT_EQ(v, c.after_erase_first);
    }
  }
}

TEST(InlineOneVector, CopiesAndMovesAreDeepAndLeaveTheSourceEmpty) {
  for (const Strings& values : {Strings{}, Strings{s('a')}, Strings{s('a'), s('b')}}) {
    const List original(values.begin(), values.end());
    List copy = original;
    EXPECT_EQ(copy, original);
    List moved = std::move(copy);
    EXPECT_EQ(moved, values);
    EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from list is empty, as a CompactVector
    List other{s('z')};
    other.swap(moved);
    EXPECT_EQ(other, values);
    EXPECT_EQ(moved, (Strings{s('z')}));
    other = moved;
    EXPECT_EQ(other, moved);
  }
}

TEST(InlineOneVector, AppendingItsOwnElement) {
  // The element in place is read before it moves to the block.
  List v{s('a')};
  v.push_back(v[0]);
  v.emplace_back(v.back());
  EXPECT_EQ(v, (Strings(3, s('a'))));
}

TEST(InlineOneVector, ResizeReserveAndErase) {
  List v;
  v.reserve(1);
  EXPECT_EQ(v.capacity(), 1u);
  v.resize(3);
  EXPECT_EQ(v, (Strings(3, std::string())));
  v.assign(2, s('q'));
  EXPECT_EQ(v, (Strings(2, s('q'))));
  v.push_back(s('r'));
  EXPECT_EQ(erase_if(v, [](const std::string& e) { return e == s('q'); }), 2u);
  EXPECT_EQ(v, (Strings{s('r')}));
  v.reserve(4);
  EXPECT_GE(v.capacity(), 4u);
  EXPECT_EQ(v, (Strings{s('r')}));
  EXPECT_EQ(std::move(v).to_vector(), (Strings{s('r')}));
}

}  // namespace inline_one_vector_test
}  // namespace tavro
