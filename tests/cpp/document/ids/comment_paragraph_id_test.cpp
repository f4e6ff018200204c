// Tests of src/document/ids/comment_paragraph_id.cpp.
#include "document/ids/comment_paragraph_id.h"

#include <gtest/gtest.h>

namespace tavro::document {
namespace comment_paragraph_id_test {

TEST(CommentParagraphId, TextAndParse) {
  EXPECT_EQ(comment_paragraph_id_text(42), "0000002A");
  EXPECT_EQ(comment_paragraph_id_text(0xFFFFFFFF), "FFFFFFFF");
  EXPECT_EQ(parse_comment_paragraph_id("0000000a"), 10u);
  EXPECT_EQ(parse_comment_paragraph_id("7FFFFFFF"), 0x7FFFFFFFu);
  for (const char* refused : {"", "0000000", "000000000", "+0000001", "-0000001", "0000000G", " 0000001"})
    EXPECT_FALSE(parse_comment_paragraph_id(refused)) << refused;
}

}  // namespace comment_paragraph_id_test
}  // namespace tavro::document
