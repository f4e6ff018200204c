// Tests of src/oxml/body/bookmark_projection.cpp.
#include "oxml/body/bookmark_projection.h"

#include <gtest/gtest.h>

#include <string>

#include "oxml/body/document_part.h"

namespace tavro::oxml {
namespace bookmark_projection_test {

constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

CT_P paragraph(std::string_view inner) {
  auto doc = read_document_part("<w:document " + std::string(kW) + "><w:body><w:p>" + std::string(inner) +
                                "</w:p></w:body></w:document>");
  EXPECT_TRUE(doc) << (doc ? "" : doc.error().to_string());
  return doc ? std::get<CT_P>(doc->body.items.at(0)) : CT_P{};
}

std::string texts(const RunSequence& runs) {
  std::string out;
  for (const CT_R* r : runs)
    for (const RunContent& c : r->content)
      if (const auto* t = std::get_if<RunText>(&c)) out += t->value.text;
      else if (const auto* d = std::get_if<RunDeletedText>(&c)) out += d->value.text;
  return out;
}

TEST(RunSequences, TrackedAndProjected) {
  struct Case {
    const char* what;
    std::string inner;
    std::string tracked, projected;
  };
  const std::string r = "<w:r><w:t>a</w:t></w:r>";
  const Case cases[] = {
      {"plain runs", "<w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r>", "ab", "ab"},
      {"a deletion", "<w:r><w:t>a</w:t></w:r><w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>x</w:delText></w:r>"
                     "<w:r><w:delText>y</w:delText></w:r></w:del><w:r><w:t>b</w:t></w:r>",
       "axyb", "ab"},
      {"an insertion", "<w:r><w:t>a</w:t></w:r><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>i</w:t></w:r></w:ins>"
                       "<w:r><w:t>b</w:t></w:r>",
       "aib", "aib"},
      {"an empty deletion adds nothing", "<w:r><w:t>a</w:t></w:r><w:del w:id=\"1\" w:author=\"A\"/>", "a", "a"},
      {"a content control, and one after the last run",
       "<w:sdt><w:sdtContent><w:r><w:t>c</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t>a</w:t></w:r>"
       "<w:sdt><w:sdtContent><w:r><w:t>d</w:t></w:r></w:sdtContent></w:sdt>",
       "cad", "cad"},
  };
  for (const Case& c : cases) {
    const CT_P p = paragraph(c.inner);
    EXPECT_EQ(texts(paragraph_tracked_runs(p)), c.tracked) << c.what;
    EXPECT_EQ(texts(paragraph_projected_runs(p)), c.projected) << c.what;
  }
}

TEST(BookmarkMarkers, CountInBothSequences) {
  // Former bugs: runs inside a tracked change did not advance the tracked counter, and
  // bookmarks inside hyperlinks and content controls were not recorded.
  const CT_P p = paragraph(
      "<w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>x</w:delText></w:r></w:del>"
      "<w:bookmarkStart w:id=\"1\" w:name=\"a\"/>"
      "<w:hyperlink w:anchor=\"h\"><w:r><w:t>h</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:hyperlink>"
      "<w:sdt><w:sdtContent><w:r><w:t>c</w:t></w:r><w:bookmarkStart w:id=\"2\" w:name=\"b\"/></w:sdtContent></w:sdt>");
  ASSERT_EQ(p.bookmark_markers.size(), 3u);
  const BookmarkMarker& start = p.bookmark_markers[0];
  EXPECT_TRUE(start.start);
  EXPECT_EQ(start.projected_run_index, 0u);
  EXPECT_EQ(start.tracked_run_index, 1u);
  const BookmarkMarker& end = p.bookmark_markers[1];
  EXPECT_FALSE(end.start);
  EXPECT_EQ(end.id, 1);
  EXPECT_EQ(end.projected_run_index, 1u);
  EXPECT_EQ(end.tracked_run_index, 2u);
  const BookmarkMarker& inner = p.bookmark_markers[2];
  EXPECT_EQ(inner.name, "b");
  EXPECT_EQ(inner.projected_run_index, 2u);
  EXPECT_EQ(inner.tracked_run_index, 3u);
  const BookmarkProjection projection = paragraph_bookmark_projection(p);
  EXPECT_EQ(projection.projected_runs, 2u);
  EXPECT_EQ(projection.tracked_runs, 3u);
}

TEST(ReadBookmarkMarkerFragment, Cases) {
  const WordPrefixScope scope{"w"};
  auto m = read_bookmark_marker_fragment(" <w:bookmarkStart w:id=\"7\" w:name=\"x\"/>", scope, 2, 3, 4);
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->start);
  EXPECT_EQ(m->id, 7);
  EXPECT_EQ(m->name, "x");
  EXPECT_EQ(m->run_index, 2u);
  EXPECT_EQ(m->projected_run_index, 3u);
  EXPECT_EQ(m->tracked_run_index, 4u);
  EXPECT_FALSE(m->has_child_content);
  EXPECT_FALSE(read_bookmark_marker_fragment("x<w:bookmarkStart/>", scope, 0, 0, 0));
  EXPECT_FALSE(read_bookmark_marker_fragment("<!--c--><w:bookmarkStart/>", scope, 0, 0, 0));
  EXPECT_FALSE(read_bookmark_marker_fragment("<q:bookmarkStart xmlns:q=\"urn:q\"/>", scope, 0, 0, 0));
  auto bad_id = read_bookmark_marker_fragment("<w:bookmarkEnd w:id=\"abc\"/>", scope, 0, 0, 0);
  ASSERT_TRUE(bad_id);
  EXPECT_FALSE(bad_id->id);
  auto content = read_bookmark_marker_fragment("<w:bookmarkEnd w:id=\"1\"><x/></w:bookmarkEnd>", scope, 0, 0, 0);
  ASSERT_TRUE(content);
  EXPECT_TRUE(content->has_child_content);
}

TEST(BookmarkProjection, SortsAndAccumulates) {
  CT_P p;
  for (size_t at : {3, 1, 3}) {
    BookmarkMarker m;
    m.projected_run_index = at;
    m.name = std::to_string(p.bookmark_markers.size());
    p.bookmark_markers.push_back(m);
  }
  const BookmarkProjection sorted = paragraph_bookmark_projection(p);
  ASSERT_EQ(sorted.markers.size(), 3u);
  EXPECT_EQ(sorted.markers[0].name, "1");
  EXPECT_EQ(sorted.markers[1].name, "0");
  EXPECT_EQ(sorted.markers[2].name, "2");

  auto doc = read_document_part(
      "<w:document " + std::string(kW) + "><w:body><w:tbl>"
      "<w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"x\"/><w:r><w:t>b</w:t></w:r></w:p>"
      "</w:tc></w:tr>"
      "<w:tr><w:tc><w:p><w:r><w:t>c</w:t></w:r><w:bookmarkStart w:id=\"2\" w:name=\"y\"/><w:r><w:t>d</w:t></w:r></w:p>"
      "</w:tc></w:tr></w:tbl></w:body></w:document>");
  ASSERT_TRUE(doc);
  BookmarkProjection acc;
  append_table_bookmark_projection(acc, std::get<CT_Tbl>(doc->body.items.at(0)));
  ASSERT_EQ(acc.markers.size(), 2u);
  EXPECT_EQ(acc.markers[1].projected_run_index, 3u);
  EXPECT_EQ(acc.projected_runs, 4u);
  EXPECT_EQ(acc.tracked_runs, 4u);
}

}  // namespace bookmark_projection_test
}  // namespace tavro::oxml
