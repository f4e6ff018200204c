/*
 * Checks how paragraphs get their source ids. build_source_table numbers them from 1 in one
 * running sequence, the body in document order and then the other stories, and lookup_source_id
 * finds an id again from a story and a path of indices. Top-level body paragraphs are the
 * exception: their ids are read from body_ids by block index. An id of 0 means that no paragraph
 * is recorded there.
 */
#include "layout/flow/source_table.h"

#include <gtest/gtest.h>

#include "layout/support/docx_fixture.h"

namespace source_table_test {

using namespace tavro::layout;
using namespace tavro::layout::testing;

std::string para(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }
std::string cell(const std::string& inner) { return "<w:tc>" + inner + "</w:tc>"; }

TEST(SourceTable, BodyThenTablesThenStoriesInOrder) {
  LayoutInput input;
  input.body.body.items.push_back(tavro::oxml::CT_P{});
  DocxFixture f;
  // A table of two cells (the second holding a nested table), then a paragraph, then
  // a content control of two paragraphs.
  f.body_xml = "<w:tbl><w:tr>" + cell(para("c0")) + cell(para("c1") + "<w:tbl><w:tr>" + cell(para("n")) +
               "</w:tr></w:tbl>" + para("c1b")) + "</w:tr></w:tbl>" + para("after") +
               "<w:sdt><w:sdtContent>" + para("s0") + para("s1") + "</w:sdtContent></w:sdt>";
  input = build_layout_input(open_fixture(f));
  // Added after the assignment above, which replaces the whole input.
  input.headers["rId9"].paragraphs.resize(1);
  input.headers["rId10"].paragraphs.resize(2);
  SourceTable table = build_source_table(input);
  ASSERT_EQ(table.body_ids.size(), 3u);
  EXPECT_EQ(table.body_ids[0], 0u);
  EXPECT_EQ(table.body_ids[2], 0u);
  // c0, c1, n, c1b in the table; then "after"; then s0 and s1.
  EXPECT_EQ(lookup_source_id(table, SourceStory::body(), {0, 0, 0, 0}), 1u);
  EXPECT_EQ(lookup_source_id(table, SourceStory::body(), {0, 0, 1, 0}), 2u);
  // The path reads block 0, row 0, cell 1, block 1 of that cell (the nested table), then its row
  // 0, cell 0, block 0.
  EXPECT_EQ(lookup_source_id(table, SourceStory::body(), {0, 0, 1, 1, 0, 0, 0}), 3u);
  EXPECT_EQ(lookup_source_id(table, SourceStory::body(), {0, 0, 1, 2}), 4u);
  EXPECT_EQ(table.body_ids[1], 5u);
  EXPECT_EQ(lookup_source_id(table, SourceStory::body(), {1}), 0u);  // top-level: body_ids only
  EXPECT_EQ(lookup_source_id(table, SourceStory::body(), {2, 0}), 6u);
  EXPECT_EQ(lookup_source_id(table, SourceStory::body(), {2, 1}), 7u);
  // Headers in byte order of their ids: rId10 before rId9.
  EXPECT_EQ(lookup_source_id(table, {SourceStoryKind::Header, "rId10", 0}, {0}), 8u);
  EXPECT_EQ(lookup_source_id(table, {SourceStoryKind::Header, "rId10", 0}, {1}), 9u);
  EXPECT_EQ(lookup_source_id(table, {SourceStoryKind::Header, "rId9", 0}, {0}), 10u);
  // Four paragraphs in the table, "after", two in the content control and three in headers.
  EXPECT_EQ(table.keys.size(), 10u);
  EXPECT_EQ(body_id_at(table, 7), 0u);
}

TEST(SourceTable, OnlyNormalNotesAreNumbered) {
  LayoutInput input;
  tavro::oxml::NotesPart notes;
  tavro::oxml::Note separator;
  separator.id = -1;
  separator.note_type = tavro::oxml::NoteType::Separator;
  // The separator has a paragraph as well, so numbering it would make three keys and move the
  // looked-up paragraph from 2 to 3.
  separator.paragraphs.resize(1);
  tavro::oxml::Note normal;
  normal.id = 1;
  normal.paragraphs.resize(2);
  notes.notes = {separator, normal};
  input.footnotes = notes;
  SourceTable table = build_source_table(input);
  ASSERT_EQ(table.keys.size(), 2u);
  EXPECT_EQ(lookup_source_id(table, {SourceStoryKind::Footnote, "", 1}, {1}), 2u);
}

}  // namespace source_table_test
