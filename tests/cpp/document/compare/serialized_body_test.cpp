// Tests of src/document/compare/serialized_body.cpp.
#include "document/compare/serialized_body.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::document {
namespace {

// Checks that the content of w:body can be cut out of a serialized document part and replaced
// without touching the text around it. Both operations work on the text itself, from the end of
// the body start tag to the last body end tag. They refuse the same broken parts with the same
// messages.
constexpr std::string_view kSerializedBodyPart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"urn:w\"><w:background/><w:body><w:p/><w:p><w:r><w:t>x</w:t></w:r></w:p>"
    "<w:sectPr/></w:body></w:document>\n  ";

TEST(SerializedBody, ExtractsTheContentAndSplicesAroundIt) {
  auto body = extract_serialized_body(kSerializedBodyPart);
  ASSERT_TRUE(body.ok());
  EXPECT_EQ(*body, "<w:p/><w:p><w:r><w:t>x</w:t></w:r></w:p><w:sectPr/>");

  // Putting the extracted content back must give the part byte for byte, including the line break
  // after the declaration and the blanks at the end.
  auto same = splice_serialized_body(kSerializedBodyPart, *body);
  ASSERT_TRUE(same.ok());
  EXPECT_EQ(*same, kSerializedBodyPart);

  // The declaration, the document start tag, the element before the body and the
  // trailing end tag and whitespace all survive.
  auto spliced = splice_serialized_body(kSerializedBodyPart, "<w:p>new</w:p>");
  ASSERT_TRUE(spliced.ok());
  EXPECT_EQ(*spliced,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<w:document xmlns:w=\"urn:w\"><w:background/><w:body><w:p>new</w:p></w:body></w:document>\n  ");
}

TEST(SerializedBody, ContentEndsAtTheLastBodyEndTag) {
  // A body start tag with attributes, and a "</w:body>" inside a text: the last one counts.
  const std::string part = "<w:document><w:body a=\"1\"><w:t>&lt;/w:body&gt;</w:body></w:t></w:body></w:document>";
  auto body = extract_serialized_body(part);
  ASSERT_TRUE(body.ok());
  EXPECT_EQ(*body, "<w:t>&lt;/w:body&gt;</w:body></w:t>");
  // A body with both tags and nothing between them yields empty content. The self-closing form in
  // the failures below is an error, as it has no end tag.
  auto empty = extract_serialized_body("<w:document><w:body></w:body></w:document>");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "");
}

TEST(SerializedBody, Failures) {
  struct Case {
    std::string part;
    std::string message;
  };
  // In the fourth case an end tag exists but stands before the start, so it does not count. The
  // index in the last message is a byte offset: the document tag takes 12 bytes and the body tag
  // 8, so the bad byte is at 20.
  const Case cases[] = {
      {"<w:document><w:body/></w:document>", "serialized document has no w:body end"},
      {"<w:document></w:document>", "serialized document has no w:body start"},
      {"<w:document><w:body", "serialized document has no w:body start"},
      {"<w:document></w:body><w:body></w:document>", "serialized document has no w:body end"},
      {"<w:document><w:body>\xff</w:body></w:document>",
       "comparison XML is not UTF-8: invalid utf-8 sequence of 1 bytes from index 20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    auto body = extract_serialized_body(c.part);
    ASSERT_FALSE(body.ok());
    EXPECT_EQ(body.error().other_message(), c.message);
    auto spliced = splice_serialized_body(c.part, "<w:p/>");
    ASSERT_FALSE(spliced.ok());
    EXPECT_EQ(spliced.error().other_message(), c.message);
  }
}

}  // namespace
}  // namespace tavro::document
