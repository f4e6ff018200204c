#include "document/ids/id_allocation.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace tavro::document {
namespace id_allocation_test {

TEST(IdAllocation, BookmarkAndCommentIds) {
  const struct {
    IdSet32 used;
    int32_t bookmark;
    int32_t comment;
  } cases[] = {
      {{}, 0, 0},
      {{0, 1, 2}, 3, 3},
      {{1, 2}, 0, 3},
      {{-7, 5}, 0, 6},
      {{2147483647}, 0, 0},
      {{5}, 0, 6},
      {{-1}, 0, 0},
      {{-5}, 0, 0},
      {{0, 2147483647}, 1, 1},
      {{3, 4, 9}, 0, 10},
  };
  for (const auto& c : cases) {
    IdSet32 bookmarks = c.used;
    IdSet32 comments = c.used;
    EXPECT_EQ(*allocate_bookmark_id(bookmarks), c.bookmark);
    EXPECT_EQ(*allocate_comment_id(comments), c.comment);
    // The id is recorded: the next call gives another.
    EXPECT_EQ(bookmarks.count(c.bookmark), 1u);
    EXPECT_NE(*allocate_bookmark_id(bookmarks), c.bookmark);
    EXPECT_NE(*allocate_comment_id(comments), c.comment);
  }
}

TEST(IdAllocation, AboveMaximum) {
  IdSetU32 used;
  EXPECT_EQ(*allocate_id_above_maximum(used, 1, "drawing"), 1u);
  EXPECT_EQ(*allocate_id_above_maximum(used, 1, "drawing"), 2u);
  IdSetU32 top = {4294967295u};
  auto full = allocate_id_above_maximum(top, 0, "drawing");
  ASSERT_FALSE(full);
  EXPECT_EQ(error_text(full.error()), "drawing id range is exhausted");
  EXPECT_EQ(top.size(), 1u);
}

TEST(IdAllocation, PendingIdsAndTheOrderedSet) {
  // The hash-set and ordered-set allocators and allocate_pending_id follow one rule.
  const struct {
    std::set<uint32_t> used;
    uint32_t floor;
    std::optional<uint32_t> id;  // none: "numbering instance id range is exhausted"
  } cases[] = {
      {{}, 1, 1u},
      {{}, 0, 0u},
      {{3, 9}, 1, 10u},
      {{0}, 1, 1u},
      {{4294967294u}, 0, 4294967295u},
      {{4294967295u}, 1, std::nullopt},
      {{7, 4294967295u}, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    IdSetU32 pending(c.used.begin(), c.used.end());
    IdSetU32 above = pending;
    std::set<uint32_t> ordered = c.used;
    auto p = allocate_pending_id(pending, c.floor, "numbering instance");
    auto a = allocate_id_above_maximum(above, c.floor, "numbering instance");
    auto o = allocate_id_above_maximum(ordered, c.floor, "numbering instance");
    if (!c.id) {
      ASSERT_FALSE(p);
      EXPECT_EQ(error_text(p.error()), "numbering instance id range is exhausted");
      EXPECT_FALSE(a);
      EXPECT_FALSE(o);
      EXPECT_EQ(pending.size(), c.used.size());
      EXPECT_EQ(ordered, c.used);
      continue;
    }
    ASSERT_TRUE(p) << error_text(p.error());
    EXPECT_EQ(*p, *c.id);
    EXPECT_EQ(*a, *c.id);
    EXPECT_EQ(*o, *c.id);
    EXPECT_EQ(pending.count(*c.id), 1u);
    EXPECT_EQ(ordered.count(*c.id), 1u);
  }
  // A floor above one more than the largest id is not reached by counting on from it.
  IdSetU32 low = {2};
  auto below = allocate_pending_id(low, 5, "abstract numbering");
  ASSERT_FALSE(below);
  EXPECT_EQ(error_text(below.error()), "abstract numbering id range is exhausted");
  EXPECT_EQ(low, (IdSetU32{2}));
  EXPECT_EQ(error_text(pending_id_collision_error("comment", -3)), "pending comment id collision for -3");
}

}  // namespace id_allocation_test
}  // namespace tavro::document
