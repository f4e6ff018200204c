// Tests of src/document/toc/paragraph_content_ranges.cpp.
#include "document/toc/paragraph_content_ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toc_test_xml.h"

namespace tavro::document {
namespace {

using toc_test::body;

// The offsets of the n-th occurrence of `needle` in `xml`.
uint64_t at(const std::string& xml, std::string_view needle, size_t occurrence = 0) {
  // Occurrence 0 is the first match. Each further step searches again from one character past the
  // last match, so 1 gives the second match and 4 the fifth.
  size_t pos = xml.find(needle);
  while (occurrence-- > 0) pos = xml.find(needle, pos + 1);
  EXPECT_NE(pos, std::string::npos) << needle;
  return pos;
}
// Gives the offset just behind the needle, which is where content starts after a start tag or a
// closed property block.
uint64_t after(const std::string& xml, std::string_view needle, size_t occurrence = 0) {
  return at(xml, needle, occurrence) + needle.size();
}

// Content runs from behind the paragraph properties, or behind the start tag where there are none,
// up to the offset of the end tag. The offsets are looked up in the same string the collector
// reads, so they stay right when the sample text changes.
TEST(ParagraphContentRanges, StartsAfterPropertiesAndEndsAtTheParagraphsOwnEndTag) {
  const std::string xml = body(
      "<w:p><w:pPr><w:pStyle w:val=\"H1\"/></w:pPr><w:r><w:t>A</w:t></w:r></w:p>"
      "<w:p/>"
      "<w:p><w:pPr/><w:r/></w:p>"
      // A text box paragraph is not numbered and does not move its host's range.
      "<w:p><w:r><w:pict><w:txbxContent><w:p><w:pPr/><w:r/></w:p></w:txbxContent></w:pict></w:r></w:p>"
      "<w:p xmlns:x=\"urn:other\"><x:p/></w:p>");
  const auto ranges = collect_paragraph_content_ranges(xml);
  ASSERT_TRUE(ranges) << ranges.error().other_message();
  // The empty-element paragraph has no inside, so both of its offsets are the start of its own
  // tag. The text box paragraph owns end tag 2 but gets no range, so its host ends at end tag 3.
  // The x:p element is in another namespace and leaves the last range whole.
  const std::vector<ParagraphContentRange> expected = {
      {after(xml, "</w:pPr>"), at(xml, "</w:p>")},
      {at(xml, "<w:p/>"), at(xml, "<w:p/>")},
      {after(xml, "<w:pPr/>"), at(xml, "</w:p>", 1)},
      {after(xml, "<w:p>", 2), at(xml, "</w:p>", 3)},
      {after(xml, "<w:p xmlns:x=\"urn:other\">"), at(xml, "</w:p>", 4)},
  };
  // Comparing whole vectors also fixes the number of ranges and their document order, which gives
  // each paragraph its index.
  EXPECT_EQ(*ranges, expected);
}

// These cases compare only the number of ranges. An extra or missing paragraph would shift the
// index of all later ones, so the count must agree with what the body reader models.
TEST(ParagraphContentRanges, ParagraphsOnlyWhereTheBodyReaderModelsThem) {
  struct Case {
    std::string_view what;
    std::string_view content;
    size_t paragraphs;
  };
  // Two cell paragraphs and the one behind the table make 3. A control's second w:sdtContent adds
  // nothing, which leaves 1. The namespace decides and not the prefix: v:p counts when v is bound
  // to the main namespace, and an unprefixed p in urn:x does not.
  const Case cases[] = {
      {"cell paragraphs", "<w:tbl><w:tr><w:tc><w:p/><w:p/></w:tc></w:tr></w:tbl><w:p/>", 3},
      {"block content control", "<w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt><w:p/>", 2},
      {"second content of a control", "<w:sdt><w:sdtContent><w:p/></w:sdtContent><w:sdtContent><w:p/></w:sdtContent></w:sdt>",
       1},
      {"paragraph in another namespace", "<p xmlns=\"urn:x\"/><w:p/>", 1},
      {"another prefix for the same namespace",
       "<v:p xmlns:v=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/><w:p/>", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto ranges = collect_paragraph_content_ranges(body(c.content));
    ASSERT_TRUE(ranges) << ranges.error().other_message();
    EXPECT_EQ(ranges->size(), c.paragraphs);
  }
}

TEST(ParagraphContentRanges, FailsOnBrokenXml) {
  // An end tag with nothing open must give an error and not an empty list of ranges.
  const auto unmatched = collect_paragraph_content_ranges("</w:p>");
  ASSERT_FALSE(unmatched);
  EXPECT_TRUE(unmatched.error().other_message().find("table of contents XML") != std::string::npos)
      << unmatched.error().other_message();
  // The undefined entity sits in a namespace declaration, so this error comes from resolving
  // namespaces and has its own message.
  const auto bad_declaration = collect_paragraph_content_ranges("<w:document xmlns:w=\"&bogus;\"><w:body/></w:document>");
  ASSERT_FALSE(bad_declaration);
  EXPECT_TRUE(bad_declaration.error().other_message().find("invalid XML namespace attribute: ") != std::string::npos)
      << bad_declaration.error().other_message();
}

}  // namespace
}  // namespace tavro::document
