/*
 * Checks the page item walk, which hands leaf items to a callback in list order with the
 * transforms of their enclosing groups combined, and the two predicates that sort items by kind.
 */
#include "pdf/detail/page_walk.h"

#include <gtest/gtest.h>

namespace page_walk_test {

using namespace tavro;
using namespace tavro::pdf::detail;

TEST(PageWalk, NestedTransformsApplyInnerFirst) {
  text::TransformedGroup inner;
  inner.transform = {1, 0, 0, 1, 10, 0};
  inner.children.push_back(text::FilledRect{{0, 0, 1, 1}, {}});
  text::TransformedGroup outer;
  outer.transform = {2, 0, 0, 2, 0, 5};
  outer.opacity = 0;  // still visited
  outer.children.push_back(std::move(inner));
  // The plain groups around `outer` add no transform of their own, and no group reaches the
  // callback, so two calls are expected.
  const std::vector<text::PageItem> items = {text::Group{{text::Group{{outer}, 0}}, 1},
                                             text::Link{"x", {}}};
  std::vector<std::pair<size_t, text::Transform>> seen;
  walk_page_items_with_transform(items, text::Transform{}, [&](const text::PageItem& item, const text::Transform& m) {
    // The index is the alternative's position in the PageItem variant, so reordering the
    // alternatives changes the numbers expected below.
    seen.emplace_back(item.index(), m);
  });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, 3u);  // the rectangle
  // The origin goes to (10, 0) by the inner shift, then to (2 × 10, 2 × 0 + 5) = (20, 5); the
  // opposite order would give (10, 5).
  EXPECT_EQ(seen[0].second, (text::Transform{2, 0, 0, 2, 20, 5}));
  EXPECT_EQ(seen[1].first, 5u);  // the link, untransformed
  EXPECT_EQ(seen[1].second, text::Transform{});
}

TEST(PageWalk, DeepNestingNeedsNoCallDepth) {
  text::PageItem item = text::FilledRect{};
  for (int i = 0; i < 100000; ++i) {
    text::Group g;
    g.children.push_back(std::move(item));
    item = std::move(g);
  }
  size_t leaves = 0;
  walk_page_items_with_transform(std::span(&item, 1), text::Transform{},
                                 [&](const text::PageItem&, const text::Transform&) { ++leaves; });
  EXPECT_EQ(leaves, 1u);
  EXPECT_TRUE(is_drawable(item));
  // Taking the nest apart without recursion, so that the test's own destructor does not
  // recurse as deep either.
  while (auto* g = std::get_if<text::Group>(&item)) {
    // The child must leave the vector first: assigning to `item` destroys the group that owns it.
    text::PageItem child = std::move(g->children[0]);
    item = std::move(child);
  }
}

TEST(PageWalk, OrdinalsAndDrawables) {
  EXPECT_FALSE(takes_ordinal(text::PlainText{}));
  EXPECT_FALSE(takes_ordinal(text::RichText{}));
  EXPECT_TRUE(takes_ordinal(text::Link{}));
  EXPECT_TRUE(takes_ordinal(text::Image{}));
  EXPECT_FALSE(is_drawable(text::Link{}));
  EXPECT_TRUE(is_drawable(text::Image{}));
  EXPECT_FALSE(is_drawable(text::Group{{text::Link{}, text::PlainText{}}, 0}));
}

}  // namespace page_walk_test
