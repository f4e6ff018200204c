// Tests of src/document/toc/toc_source_bookmarks.cpp.
#include "document/toc/toc_source_bookmarks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "oxml/body/document_part.h"

#include "toc_test_xml.h"

namespace tavro::document {
namespace {

using toc_test::body;
using toc_test::run;

// Builds small main-part XML strings and checks what the bookmark validator reports for them or
// refuses. The start and end helpers write one marker each, so a test decides which ids pair up,
// where a marker stands and whether it is missing. validate parses the text and hands the
// validator the body items together with that same text. The results can therefore be checked by
// paragraph index and by offsets that the tests find again in the fixture with xml.find.
std::string start(int id, std::string_view name) {
  return "<w:bookmarkStart w:id=\"" + std::to_string(id) + "\" w:name=\"" + std::string(name) + "\"/>";
}
std::string end(int id) { return "<w:bookmarkEnd w:id=\"" + std::to_string(id) + "\"/>"; }
constexpr std::string_view kHeading = "<w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>";

// A fixture that cannot be parsed fails the test here and comes back as an error whose text
// matches none of the expected messages, so a refusal test cannot pass on broken XML.
Result<TocSourceBookmarks, DocumentError> validate(const std::string& xml) {
  auto parsed = oxml::read_document_part(xml);
  EXPECT_TRUE(parsed) << parsed.error().to_string();
  if (!parsed) return Err(DocumentError::other("unreadable fixture"));
  return validate_toc_source_bookmarks(parsed->body.items, xml);
}

TEST(TocSourceBookmarks, OwnersRangesAndTheLargestId) {
  const std::string xml = body(
      "<w:p>" + std::string(kHeading) + start(1, "whole") + run("Heading") + end(1) + "</w:p>" +
      // Another bookmark's markers do not spoil ownership; other content after the end does.
      "<w:p>" + start(2, "owner") + start(3, "inner") + run("a") + end(3) + end(2) + "</w:p>" +
      "<w:p>" + start(4, "spoilt") + run("b") + end(4) + "<w:commentRangeStart w:id=\"0\"/></w:p>" +
      "<w:p><w:hyperlink w:anchor=\"x\">" + start(5, "linked") + run("c") + end(5) + "</w:hyperlink></w:p>" +
      "<w:p>" + start(6, "across") + run("d") + "</w:p><w:p>" + run("e") + end(6) + "</w:p>" +
      "<w:p>" + start(-3, "negative") + end(-3) + "</w:p>");
  const auto b = validate(xml);
  ASSERT_TRUE(b) << b.error().other_message();
  EXPECT_EQ(b->max_id, 6);
  EXPECT_EQ(b->bookmarks.size(), 7u);
  EXPECT_EQ(b->names.size(), 7u);
  EXPECT_EQ(b->bookmarks[0].start_offset, xml.find("<w:bookmarkStart w:id=\"1\""));
  EXPECT_EQ(b->bookmarks[0].end_offset, xml.find("<w:bookmarkEnd w:id=\"1\""));
  // Paragraph 2 has no owner because a comment marker follows the bookmark's end, paragraph 3
  // because the markers sit inside a hyperlink, and paragraphs 4 and 5 because the bookmark spans
  // both. An empty bookmark with a negative id still owns paragraph 6.
  const std::map<size_t, TocParagraphOwner> owners = {
      {0, {1, "whole"}}, {1, {2, "owner"}}, {6, {-3, "negative"}}};
  EXPECT_EQ(b->paragraph_owners, owners);
  // The start stands in paragraph 4 before its run, hence 0; the end stands in paragraph 5 after
  // its one run, hence 1.
  EXPECT_EQ(b->ranges.at("across"), (TocBookmarkRange{4, 0, 5, 1}));
}

TEST(TocSourceBookmarks, EmptyAndNegative) {
  const auto none = validate(body("<w:p/>"));
  ASSERT_TRUE(none) << none.error().other_message();
  EXPECT_TRUE(none->bookmarks.empty() && none->names.empty() && none->ranges.empty() && none->paragraph_owners.empty());
  EXPECT_EQ(none->max_id, 0);
  const auto negative = validate(body("<w:p>" + start(-1, "n") + run("x") + end(-1) + "</w:p>"));
  ASSERT_TRUE(negative) << negative.error().other_message();
  // The largest id has a floor of 0, so a document whose only id is -1 still reports 0.
  EXPECT_EQ(negative->max_id, 0);
}

TEST(TocSourceBookmarks, BookmarksWithAMarkerBetweenBlocks) {
  // Starts before a paragraph (a child of the body), ends in the next one: no source
  // bookmark, but its name is taken, its id counts and both markers are known.
  const std::string xml = body(start(40, "_Toc1") + "<w:p>" + std::string(kHeading) + run("Title") + end(40) + "</w:p>" +
                               "<w:p>" + start(2, "inner") + run("x") + end(2) + "</w:p>" + start(41, "lone"));
  const auto b = validate(xml);
  ASSERT_TRUE(b) << b.error().other_message();
  // Only "inner" has both markers inside paragraphs. Id 41 has no end at all and is still
  // accepted, because its start lies between blocks; inside a paragraph a missing end is refused.
  EXPECT_EQ(b->bookmarks.size(), 1u);
  EXPECT_FALSE(b->ranges.contains("_Toc1"));
  EXPECT_TRUE(b->names.contains("_Toc1") && b->names.contains("lone") && b->names.contains("inner"));
  EXPECT_EQ(b->max_id, 41);
  EXPECT_FALSE(b->paragraph_owners.contains(0));
  const size_t first = xml.find("<w:bookmarkStart w:id=\"40\"");
  const size_t second = xml.find("<w:bookmarkEnd w:id=\"40\"");
  const size_t lone = xml.find("<w:bookmarkStart w:id=\"41\"");
  std::vector<size_t> offsets = b->split_marker_offsets;
  // Sorted so that the check does not depend on the order in which the validator collects the
  // markers.
  std::sort(offsets.begin(), offsets.end());
  EXPECT_EQ(offsets, (std::vector<size_t>{first, second, lone}));

  // A name used again between blocks is as ambiguous as anywhere else.
  const auto twice = validate(body(start(7, "x") + "<w:p>" + start(8, "x") + run("y") + end(8) + end(7) + "</w:p>"));
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().other_message(), "table of contents source has ambiguous duplicate bookmarks");
}

TEST(TocSourceBookmarks, RefusedBookmarks) {
  struct Case {
    std::string_view what;
    std::string content;
    std::string_view message;
  };
  // Reuse is ambiguous whether one name has two ids or one id has two ends. A pair in the wrong
  // order within a paragraph has its own message, while a marker without a partner is unmatched.
  const Case cases[] = {
      {"one name, two ids", "<w:p>" + start(1, "a") + end(1) + start(2, "a") + end(2) + "</w:p>",
       "table of contents source has ambiguous duplicate bookmarks"},
      {"two ends with one id", "<w:p>" + start(1, "a") + end(1) + end(1) + "</w:p>",
       "table of contents source has ambiguous duplicate bookmarks"},
      {"reversed in one paragraph", "<w:p>" + end(1) + start(1, "a") + "</w:p>",
       "table of contents source has a reversed bookmark"},
      {"an end without a start", "<w:p>" + run("x") + end(1) + "</w:p>",
       "table of contents source has an unmatched bookmark"},
      {"two starts, one end", "<w:p>" + start(1, "a") + start(2, "b") + end(1) + "</w:p>",
       "table of contents source has an unmatched bookmark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto b = validate(body(c.content));
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error().other_message(), c.message);
  }
}

}  // namespace
}  // namespace tavro::document
