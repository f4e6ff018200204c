// Tests of src/document/toc/toc_end_bookmarks.cpp.
#include "document/toc/toc_end_bookmarks.h"

#include <gtest/gtest.h>

#include <string>

#include "toc_test_xml.h"

namespace tavro::document {
namespace {

using toc_test::body;

// A whole paragraph that opens the field and leaves it open; the entries and the end run are added
// by each test.
constexpr std::string_view kTocBegin =
    "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>TOC</w:instrText></w:r>"
    "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r></w:p>";
constexpr std::string_view kEndRun = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";

TEST(TocEndBookmarks, CrossingBookmarksAndTheStartsReEmitted) {
  TocFieldScope s;
  // The result of the first field runs from 100 to 200 and its end marker closes at 250. The
  // second result runs from 300 to 400.
  s.result_start = 100;
  s.end_marker_start = 200;
  s.end_marker_end = 250;
  s.end_paragraph = 4;
  TocFieldScope other = s;
  other.result_start = 300;
  other.end_marker_start = 400;
  other.end_marker_end = 260;  // ends earlier in the same paragraph
  TocSourceBookmarks b;
  // A bookmark crosses when just one of its two ends lies in a rebuilt result. "out" starts at 150
  // inside and ends at 500 outside, "in" starts at 50 outside and ends at 160 inside. "inside" and
  // "before" do not cross. "between" runs from 150 to 350, from one rebuilt result into the other,
  // and is not reported either.
  b.bookmarks = {{"inside", 110, 120, 1}, {"out", 150, 500, 2}, {"in", 50, 160, 3}, {"before", 10, 20, 4},
                 {"between", 150, 350, 5}};
  const std::vector<std::optional<TocOptions>> both = {TocOptions{}, TocOptions{}};
  const auto crossing = find_crossing_bookmarks(b, {s, other}, both);
  EXPECT_EQ(crossing, (std::vector<CrossingBookmark>{{"out", 0, 2, true}, {"in", 0, 3, false}}));
  // Only one of the two rebuilt fields is a field still; the other is left alone.
  EXPECT_EQ(find_crossing_bookmarks(b, {s, other}, {TocOptions{}, std::nullopt}).size(), 3u);

  // Both fields end in paragraph 4, so only one of them may carry the start planned for it.
  const TocBookmarkPlan plan = {{4, {"_Toc3", 8, true, true}}};
  // One string is built per field. The first re-emits the start of "out", which was inside the
  // replaced result; "in" keeps its own start and needs none. The end markers close at 250 and
  // 260, so the planned start goes to the second field.
  const auto starts = build_end_bookmark_starts({s, other}, both, plan, crossing);
  // The later field in the paragraph carries the staged start.
  EXPECT_EQ(starts, (std::vector<std::string>{"<w:bookmarkStart w:id=\"2\" w:name=\"out\"/>",
                                              "<w:bookmarkStart w:id=\"8\" w:name=\"_Toc3\"/>"}));
}

TEST(TocEndBookmarks, StartsMoveBehindTheEndMarker) {
  const std::string starts = "<w:bookmarkStart w:id=\"8\" w:name=\"_Toc3\"/>";
  // The start is staged in front of the end marker, where the bookmark would still take in the end
  // of the field.
  const std::string xml = body(std::string(kTocBegin) + "<w:p><w:r><w:t>entry</w:t></w:r></w:p><w:p>" + starts +
                               std::string(kEndRun) + "<w:r><w:t>Heading</w:t></w:r></w:p>");
  const auto scopes = scope_toc_fields_in_xml(xml);
  ASSERT_TRUE(scopes && scopes->size() == 1);
  const auto repaired = repair_toc_end_bookmarks(xml, *scopes, {starts});
  ASSERT_TRUE(repaired) << repaired.error().other_message();
  // The start has moved behind the end run and nothing else has changed, so the bookmark now
  // begins at the heading text.
  EXPECT_EQ(*repaired, body(std::string(kTocBegin) + "<w:p><w:r><w:t>entry</w:t></w:r></w:p><w:p>" +
                            std::string(kEndRun) + starts + "<w:r><w:t>Heading</w:t></w:r></w:p>"));
  // An empty string means that the field has no starts to move.
  EXPECT_EQ(*repair_toc_end_bookmarks(xml, *scopes, {""}), xml);

  struct Case {
    std::string_view what;
    std::vector<std::string> starts;
    std::string_view message;
  };
  // There must be one string per field, so an empty list fails for the one field here. A start
  // that is not found in the XML is an error and not skipped, since the bookmark would be lost
  // without notice.
  const Case cases[] = {
      {"no string", {}, "table of contents end bookmark owner was not retained"},
      {"missing", {"<w:bookmarkStart w:id=\"9\"/>"}, "table of contents end bookmark start was not uniquely staged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = repair_toc_end_bookmarks(xml, *scopes, c.starts);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().other_message(), c.message);
  }
  // The same start stands in the paragraph twice. Moving either copy would be a guess, so this
  // fails with the same message as a missing one.
  const std::string twice = body(std::string(kTocBegin) + "<w:p>" + starts + starts + std::string(kEndRun) + "</w:p>");
  const auto twice_scopes = scope_toc_fields_in_xml(twice);
  ASSERT_TRUE(twice_scopes);
  const auto r = repair_toc_end_bookmarks(twice, *twice_scopes, {starts});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().other_message(), "table of contents end bookmark start was not uniquely staged");
}

}  // namespace
}  // namespace tavro::document
