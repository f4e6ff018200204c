#include "document/ids/id_allocation.h"

#include <gtest/gtest.h>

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

}  // namespace id_allocation_test
}  // namespace tavro::document
