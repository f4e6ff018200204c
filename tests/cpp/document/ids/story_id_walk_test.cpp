/*
 * Checks the walk over a story's paragraphs and the functions that collect, rewrite and sort the
 * ids found there. Most tests build a Story by parsing a small body of WordprocessingML, run one
 * function over it and compare ids in order. Some then alter the parsed model by hand to reach
 * states the parser would not give, such as an anchor past the end of a table.
 */
#include "document/ids/story_id_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "oxml/body/document_part.h"
#include "oxml/content_control/content_control.h"

namespace tavro::document {
namespace story_id_walk_test {

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Wraps the body in a minimal document and parses it. A failed parse is recorded as a test failure
// and yields an empty story; ASSERT_TRUE cannot be used because the function returns a value.
Story story_of(std::string_view body) {
  auto doc = oxml::read_document_part(
      str_cat({"<w:document xmlns:w=\"", kW, "\"><w:body>", body, "</w:body></w:document>"}));
  EXPECT_TRUE(doc) << doc.error().to_string();
  return doc ? doc->body.items : Story{};
}

// A paragraph that marks its place with a bookmark start of id n.
std::string mark(int n) { return str_cat({"<w:p><w:bookmarkStart w:id=\"", std::to_string(n), "\" w:name=\"b\"/></w:p>"}); }

std::string row(std::string_view cell) { return str_cat({"<w:tr><w:tc>", cell, "</w:tc></w:tr>"}); }

// The same wrapper serves at block, row and cell level; what it encloses and where it is placed
// decide which kind of control it becomes.
std::string control(std::string_view content) { return str_cat({"<w:sdt><w:sdtContent>", content, "</w:sdtContent></w:sdt>"}); }

// Uses bookmark ids as labels for paragraphs, so the returned list shows the order in which the
// walk reached them. Markers without an id are skipped.
std::vector<int32_t> visit_order(const Story& story) {
  std::vector<int32_t> order;
  for_each_story_paragraph(story, [&](const oxml::CT_P& p) {
    for (const oxml::BookmarkMarker& m : p.bookmark_markers)
      if (m.id) order.push_back(*m.id);
  });
  return order;
}

// Marks are numbered in the order they stand in the XML, so a correct walk returns 0 to 7. The
// table keeps rows and controls in separate lists, and a control's anchor is the number of rows
// before it: here 2 for mark 3 and 3 for mark 5.
TEST(StoryIdWalk, DocumentOrder) {
  // A row-level control anchored at 2 in a three-row table comes between rows 1 and 2;
  // one anchored after the last row comes at the end.
  const Story story = story_of(str_cat({mark(0), "<w:tbl>", row(mark(1)), row(mark(2)), control(row(mark(3))),
                                        row(mark(4)), control(row(mark(5))), "</w:tbl>", control(mark(6)), mark(7)}));
  EXPECT_EQ(visit_order(story), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(StoryIdWalk, ControlsAnchoredPastTheEnd) {
  // The writer puts a control whose anchor lies past the last row or cell after it, so
  // the walk visits it there; controls keep their list order among equal anchors.
  Story story = story_of(str_cat({"<w:tbl>", control(row(mark(3))), row(mark(0)), control(row(mark(4))),
                                  "<w:tr>", control("<w:tc>" + mark(2) + "</w:tc>"), "<w:tc>", mark(1),
                                  "</w:tc></w:tr></w:tbl>"}));
  auto& table = std::get<oxml::CT_Tbl>(story.at(0));
  // The sizes are asserted because the indexing below would run out of range if the parser had
  // built a different shape.
  ASSERT_EQ(table.content_controls.size(), 2u);
  ASSERT_EQ(table.rows.size(), 2u);
  ASSERT_EQ(table.rows[1].content_controls.size(), 1u);
  // This control keeps its first place in the list but now has a higher anchor than the second
  // one, at 1. The walk must therefore go by anchor and not simply by list order, visiting mark 4
  // before mark 3.
  table.content_controls[0].index = 7;  // past the two rows
  // The control stood before the cell at anchor 0; moved past it, its mark 2 must come after the
  // cell's mark 1.
  table.rows[1].content_controls[0].index = 5;  // past the one cell
  // Row 0, the control anchored at 1, row 1 (its cell, then the moved cell control),
  // then the moved row control.
  EXPECT_EQ(visit_order(story), (std::vector<int32_t>{0, 4, 1, 2, 3}));
}

TEST(StoryIdWalk, Collectors) {
  const Story story = story_of(str_cat(
      {mark(4), mark(2), mark(4),
       "<w:p><w:commentRangeEnd w:id=\"8\"/><w:commentRangeStart w:id=\"9\"/><w:commentRangeStart w:id=\"7\"/></w:p>",
       "<w:p><w:pPr><w:numPr><w:numId w:val=\"3\"/></w:numPr></w:pPr></w:p>"}));
  std::vector<int32_t> bookmarks;
  // The set names the wanted ids, and the output follows story order. Bookmark 4 occurs twice in
  // the story but is reported once.
  collect_bookmark_start_ids(story, {4, 2}, bookmarks);
  EXPECT_EQ(bookmarks, (std::vector<int32_t>{4, 2}));  // first occurrence only
  std::vector<int32_t> none;
  // An empty set of wanted ids selects nothing; it does not mean that all ids are wanted.
  collect_bookmark_start_ids(story, {}, none);
  EXPECT_TRUE(none.empty());

  std::vector<int32_t> comments;
  collect_comment_range_start_ids(story, {7, 8, 9}, {9}, comments);
  EXPECT_EQ(comments, (std::vector<int32_t>{7}));  // an end does not count; 9 is excluded

  std::vector<uint32_t> numbering;
  collect_paragraph_numbering_ids(story, {3}, {}, numbering);
  EXPECT_EQ(numbering, (std::vector<uint32_t>{3}));
}

// Retained XML is held as text, so the id is rewritten inside the string and the other attributes
// stay as they were. The whole value must read as an integer found in the map: "+7" counts as 7,
// while "7a", an empty value, an unmapped 8 and a missing id leave the fragment untouched.
TEST(StoryIdWalk, BookmarkIdsInRetainedXml) {
  const struct {
    const char* fragment;
    IdMap32 map;
    const char* result;
  } cases[] = {
      {"<w:bookmarkStart w:id=\"7\" w:name=\"x\"/>", {{7, 3}}, "<w:bookmarkStart w:id=\"3\" w:name=\"x\"/>"},
      {"<w:bookmarkStart w:id=\"7\" w:name=\"x\"/>", {{7, -2}}, "<w:bookmarkStart w:id=\"-2\" w:name=\"x\"/>"},
      {"<w:bookmarkEnd w:id=\"+7\"/>", {{7, 3}}, "<w:bookmarkEnd w:id=\"3\"/>"},
      {"<w:bookmarkStart>x</w:bookmarkStart>", {{7, 3}}, "<w:bookmarkStart>x</w:bookmarkStart>"},
      {"<w:bookmarkStart w:id=\"\"/>", {{7, 3}}, "<w:bookmarkStart w:id=\"\"/>"},
      {"<w:bookmarkStart w:id=\"7a\"/>", {{7, 3}}, "<w:bookmarkStart w:id=\"7a\"/>"},
      {"<w:bookmarkStart w:id=\"8\"/>", {{7, 3}}, "<w:bookmarkStart w:id=\"8\"/>"},
  };
  for (const auto& c : cases) {
    oxml::CT_P p;
    p.extra_xml.push_back(oxml::ParagraphFragment{0, c.fragment});
    remap_bookmark_ids_in_paragraph_xml(p, c.map);
    EXPECT_EQ(p.extra_xml[0].xml, c.result) << c.fragment;
  }
}

// A comment id appears in the range start, the range end and the reference inside a run. All three
// must change together, or the range and its reference would point to different comments.
TEST(StoryIdWalk, RemappersAndSorts) {
  Story story = story_of(
      "<w:p><w:pPr><w:numPr><w:numId w:val=\"3\"/></w:numPr></w:pPr><w:commentRangeStart w:id=\"1\"/>"
      "<w:r><w:commentReference w:id=\"1\"/></w:r><w:commentRangeEnd w:id=\"1\"/></w:p>");
  remap_comment_ids_in_story(story, {{1, 5}});
  remap_paragraph_numbering_ids(story, {{3, 9}});
  const auto& p = std::get<oxml::CT_P>(story[0]);
  // The start and the end are separate entries in comment_ranges, so both are checked.
  ASSERT_EQ(p.comment_ranges.size(), 2u);
  EXPECT_EQ(p.comment_ranges[0].id, 5);
  EXPECT_EQ(p.comment_ranges[1].id, 5);
  bool reference_found = false;
  for (const oxml::CT_R& r : p.runs)
    for (const oxml::RunContent& c : r.content)
      if (const auto* ref = std::get_if<oxml::CommentReference>(&c)) reference_found = ref->id == 5;
  EXPECT_TRUE(reference_found);
  EXPECT_EQ(p.properties->num_id, 9u);

  // References in the runs of inline content controls, after the last run included.
  Story inline_controls = story_of(
      "<w:p><w:sdt><w:sdtContent><w:r><w:commentReference w:id=\"1\"/></w:r></w:sdtContent></w:sdt>"
      "<w:r><w:t>x</w:t></w:r><w:sdt><w:sdtContent><w:sdt><w:sdtContent><w:r><w:commentReference w:id=\"1\"/>"
      "</w:r></w:sdtContent></w:sdt></w:sdtContent></w:sdt></w:p>");
  remap_comment_ids_in_story(inline_controls, {{1, 6}});
  std::vector<int32_t> references;
  // A stack of controls still to visit, holding pointers into inline_controls, which must not
  // change during the loop.
  std::vector<const oxml::CT_Sdt*> controls;
  for (const auto& c : std::get<oxml::CT_P>(inline_controls.at(0)).content_controls) controls.push_back(&*c.control);
  // Nested controls are pushed as they are found, so any depth is reached without recursion.
  // References are not gathered in document order, which does not matter because both should hold
  // the same id.
  while (!controls.empty()) {
    const oxml::CT_Sdt* sdt = controls.back();
    controls.pop_back();
    for (const oxml::ControlContent& item : sdt->content) {
      if (const auto* inner = std::get_if<Box<oxml::CT_Sdt>>(&item)) controls.push_back(&**inner);
      if (const auto* r = std::get_if<oxml::CT_R>(&item))
        for (const oxml::RunContent& c : r->content)
          if (const auto* ref = std::get_if<oxml::CommentReference>(&c)) references.push_back(ref->id);
    }
  }
  // One 6 comes from the control before the run and one from the control nested inside the last
  // one.
  EXPECT_EQ(references, (std::vector<int32_t>{6, 6}));

  // Paragraph ids sort as text, not as numbers: "0A1" comes before "0B" although it is larger as a
  // hexadecimal value, and "0A" precedes "0A1" because it is its prefix.
  std::vector<oxml::CommentExEntry> entries(3);
  entries[0].para_id = "0B";
  entries[1].para_id = "0A1";
  entries[2].para_id = "0A";
  sort_comments_extended_by_para_id(entries);
  EXPECT_EQ(entries[0].para_id, "0A");
  EXPECT_EQ(entries[1].para_id, "0A1");
  EXPECT_EQ(entries[2].para_id, "0B");

  // Comment ids compare as signed numbers, so -1 comes before 4. The author set on the last entry
  // tells the two equal ids apart.
  std::vector<oxml::CommentEntry> comments(3);
  comments[0].id = 4;
  comments[1].id = -1;
  comments[2].id = 4;
  comments[2].author = "second";
  sort_comments_by_id(comments);
  EXPECT_EQ(comments[0].id, -1);
  EXPECT_FALSE(comments[1].author);  // stable: equal ids keep their order
  EXPECT_EQ(comments[2].author, "second");

  // Numbering ids are unsigned: -1 converts to 4294967295 and must sort last, unlike the comment
  // id -1 above.
  std::vector<oxml::CT_Num> nums(3);
  nums[0].num_id = 5;
  nums[1].num_id = static_cast<uint32_t>(-1);
  nums[2].num_id = 2;
  sort_numbering_instances_by_id(nums);
  EXPECT_EQ(nums[0].num_id, 2u);
  EXPECT_EQ(nums[1].num_id, 5u);
  EXPECT_EQ(nums[2].num_id, static_cast<uint32_t>(-1));
}

}  // namespace story_id_walk_test
}  // namespace tavro::document
