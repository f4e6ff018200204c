// Tests of src/document/toc/toc_bookmark_staging.cpp.
#include "document/toc/toc_bookmark_staging.h"

#include <gtest/gtest.h>

#include <string>

#include "toc_test_xml.h"

namespace tavro::document {
namespace {

using toc_test::body;

// The begin, instruction and separator runs of a field without its end. The end is a separate
// constant so that a test can put it into a later paragraph.
constexpr std::string_view kBegin =
    "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>TOC</w:instrText></w:r>"
    "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
constexpr std::string_view kEnd = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";

TEST(TocBookmarkStaging, StartsAndEndsAroundPlannedParagraphs) {
  const std::string xml = body("<w:p><w:pPr><w:pStyle w:val=\"H\"/></w:pPr><w:r><w:t>A</w:t></w:r></w:p>"
                               "<w:p><w:r><w:t>B</w:t></w:r></w:p><w:p/>");
  // With nothing planned and nothing to repair, the text comes back unchanged.
  EXPECT_EQ(*stage_toc_bookmarks(xml, {}, {}, {}, {}), xml);
  // Each plan entry is keyed by the paragraph's index. The third has both flags off, so nothing is
  // written for it and the empty w:p stays as it is.
  const TocBookmarkPlan plan = {{0, {"_Toc1", 5, true, true}}, {1, {"a&\"b", 6, true, true}}, {2, {"kept", 1, false, false}}};
  const auto staged = stage_toc_bookmarks(xml, plan, {}, {}, {});
  ASSERT_TRUE(staged) << staged.error().other_message();
  // The start goes behind the paragraph properties, which must stay first in the paragraph, and
  // the end goes right before the end tag. The name a&"b is escaped because it is written as an
  // attribute value.
  EXPECT_EQ(*staged, body("<w:p><w:pPr><w:pStyle w:val=\"H\"/></w:pPr><w:bookmarkStart w:id=\"5\" w:name=\"_Toc1\"/>"
                          "<w:r><w:t>A</w:t></w:r><w:bookmarkEnd w:id=\"5\"/></w:p>"
                          "<w:p><w:bookmarkStart w:id=\"6\" w:name=\"a&amp;&quot;b\"/><w:r><w:t>B</w:t></w:r>"
                          "<w:bookmarkEnd w:id=\"6\"/></w:p><w:p/>"));
  // The body has paragraphs 0 to 2, so index 3 does not exist. It is reported even though the
  // entry's flags ask for no markers.
  const auto missing = stage_toc_bookmarks(xml, {{3, {"x", 1, false, false}}}, {}, {}, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().other_message(), "table of contents source paragraph was not found in package XML");
}

TEST(TocBookmarkStaging, ParagraphsHoldingFieldMarkersAndEndRepairs) {
  // Paragraph 0 holds a heading and the field's begin; paragraph 2 its end and a heading.
  const std::string xml = body("<w:p><w:r><w:t>H</w:t></w:r>" + std::string(kBegin) +
                               "</w:p><w:p><w:r><w:t>old</w:t></w:r></w:p><w:p>" + std::string(kEnd) +
                               "<w:r><w:t>Next</w:t></w:r></w:p>");
  const auto scopes = scope_toc_fields_in_xml(xml);
  ASSERT_TRUE(scopes && scopes->size() == 1);
  const TocBookmarkPlan plan = {{0, {"_Toc1", 1, true, true}}, {2, {"_Toc2", 2, true, true}}};
  // The second value is the index of the field and the third the bookmark id. Entries with false
  // need their end written before the field; the one with true gets nothing here, because it needs
  // a new start behind the field instead.
  const std::vector<CrossingBookmark> crossing = {{"x", 0, 7, false}, {"y", 0, 9, false}, {"z", 0, 3, true}};
  const auto staged = stage_toc_bookmarks(xml, plan, crossing, *scopes, *scopes);
  ASSERT_TRUE(staged) << staged.error().other_message();
  // In paragraph 0 the heading's bookmark closes before the field begins, so it does not reach
  // into the result. The ends of y and x follow, in the reverse of the order given. Paragraph 2
  // gets only the end of _Toc2: its start belongs behind the field's end marker and is built by
  // build_end_bookmark_starts.
  EXPECT_EQ(*staged,
            body("<w:p><w:bookmarkStart w:id=\"1\" w:name=\"_Toc1\"/><w:r><w:t>H</w:t></w:r>"
                 "<w:bookmarkEnd w:id=\"1\"/><w:bookmarkEnd w:id=\"9\"/><w:bookmarkEnd w:id=\"7\"/>" +
                 std::string(kBegin) + "</w:p><w:p><w:r><w:t>old</w:t></w:r></w:p><w:p>" + std::string(kEnd) +
                 "<w:r><w:t>Next</w:t></w:r><w:bookmarkEnd w:id=\"2\"/></w:p>"));
  // There is one field, at index 0, so a repair that names field 4 has no place to go.
  const auto owner = stage_toc_bookmarks(xml, {}, {{"x", 4, 7, false}}, *scopes, *scopes);
  ASSERT_FALSE(owner);
  EXPECT_EQ(owner.error().other_message(), "table of contents bookmark repair owner was not found");
}

TEST(TocBookmarkStaging, NoStretchOutsideTwoFields) {
  // One field ends and another begins in paragraph 2, the begin before the end.
  TocFieldScope ending;
  // The end marker closes at 90 and the next field begins at 80. The free stretch between them
  // would run from 90 back to 80, so no part of the paragraph is left for the bookmark. The scopes
  // are filled in by hand, and their offsets need not match the text.
  ending.end_paragraph = 2;
  ending.end_marker_end = 90;
  TocFieldScope beginning;
  beginning.begin_paragraph = 2;
  beginning.begin_run_offset = 80;
  const std::string xml = body("<w:p/><w:p/><w:p><w:r/></w:p>");
  const auto r = stage_toc_bookmarks(xml, {{2, {"_Toc1", 1, true, true}}}, {}, {}, {ending, beginning});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().other_message(), "table of contents source bookmark has no unowned paragraph range");
}

}  // namespace
}  // namespace tavro::document
