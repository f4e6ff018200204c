// Tests of src/document/comments/comment_ids.cpp.
#include "document/comments/comment_ids.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavro::document {
namespace comment_ids_test {

// The next id is the largest used one plus one, written as eight uppercase hex digits over the
// whole unsigned range, so 7FFFFFFF is followed by 80000000. Only when FFFFFFFF is taken is the
// lowest free id from 1 searched for: with 1, 2 and 3 also used that gives 4.
TEST(AllocateCommentParagraphId, ContinuesAfterTheLargestAndFillsGapsOnlyAtTheTop) {
  struct Case {
    IdSetU32 used;
    std::string next;
  };
  const std::vector<Case> cases = {
      {{}, "00000001"},
      {{0x0A, 0x7FFFFFFF}, "80000000"},
      {{3, 9}, "0000000A"},  // a gap below the largest is not reused
      {{0xFFFFFFFF}, "00000001"},
      {{1, 2, 3, 0xFFFFFFFF}, "00000004"},
  };
  // Each case is copied because the allocation enters the new id in the set it is given.
  for (Case c : cases) {
    auto id = allocate_comment_paragraph_id(c.used);
    ASSERT_TRUE(id) << error_text(id.error());
    EXPECT_EQ(*id, c.next);
    EXPECT_EQ(c.used.count(std::stoul(c.next, nullptr, 16)), 1u) << "entered in the set";
  }
}

TEST(CollectCommentParagraphIds, OnlyEightHexDigitsOfEitherCase) {
  oxml::CommentsPartModel comments;
  oxml::CommentEntry comment;
  // Only the first and third ids count, as 10 and 2. The others are absent, seven or nine digits
  // long, or eight characters with a sign. With 0000000B from the extended part the largest is 11,
  // so the next is 0000000C.
  comment.paragraph_ids = {std::string("0000000a"), std::nullopt, std::string("00000002"), std::string("0000003"),
                           std::string("000000004"), std::string("+0000005")};
  comments.comments.push_back(comment);
  oxml::CommentsExtendedPartModel extended;
  oxml::CommentExEntry entry;
  entry.para_id = "0000000B";
  entry.para_id_parent = "000000FF";  // parents are not collected
  extended.entries.push_back(entry);
  EXPECT_EQ(collect_comment_paragraph_ids(comments, extended), (IdSetU32{10, 2, 11}));
  EXPECT_TRUE(collect_comment_paragraph_ids(std::nullopt, std::nullopt).empty());
  auto next = next_comment_paragraph_id(comments, extended);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, "0000000C");
}

// The direct way to the next id must agree with collecting the set and allocating from it,
// including the id passed beside the models. In the last case 1, 2, 3 and the top value are taken,
// so both give 00000004.
TEST(NextCommentParagraphId, GivesWhatTheCollectedSetAllocates) {
  struct Case {
    std::vector<std::string> ids;  // the comment's paragraph ids
    std::optional<uint32_t> also_taken;
  };
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{}, 7},
      {{"00000000"}, std::nullopt},
      {{"0000000a", "zz"}, 0x20},
      {{"FFFFFFFF", "00000001"}, std::nullopt},
      {{"00000001"}, 0xFFFFFFFF},  // the top value taken only beside: the gap search
      {{"00000001", "00000002", "FFFFFFFF"}, 3},
  };
  for (const Case& c : cases) {
    oxml::CommentsPartModel comments;
    oxml::CommentEntry comment;
    for (const std::string& id : c.ids) comment.paragraph_ids.emplace_back(id);
    comments.comments.push_back(comment);
    IdSetU32 used = collect_comment_paragraph_ids(comments, std::nullopt);
    if (c.also_taken) used.insert(*c.also_taken);
    auto expected = allocate_comment_paragraph_id(used);
    auto next = next_comment_paragraph_id(comments, std::nullopt, c.also_taken);
    ASSERT_TRUE(expected && next);
    EXPECT_EQ(*next, *expected) << c.ids.size() << " ids";
  }
}

// Comment ids also continue after the largest, so 9 leads to 10 and the gap from 5 to 8 stays. The
// authored set receives only the id reserved here, not those that were there before.
TEST(ReserveCommentId, RecordsTheIdAsUsedAndAuthored) {
  IdentifierInventory inventory;
  inventory.comment_ids = {3, 4, 9};
  auto id = reserve_comment_id(inventory);
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, 10);
  EXPECT_TRUE(inventory.comment_ids.contains(10));
  EXPECT_EQ(inventory.authored_comment_ids, (IdSet32{10}));
}

}  // namespace comment_ids_test
}  // namespace tavro::document
