// Tests of src/oxml/comments/comment_marks.cpp.
#include "oxml/comments/comment_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/body/paragraph_writer.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace comment_marks_test {

// Wraps block markup in a document whose root declares w and r, then reads it with the real part
// reader, so the models under test have the indexes and positions that reading produces. A read
// failure is recorded without stopping the test and gives an empty body, which callers have to
// cope with.
DocumentBody body_of(std::string_view content) {
  const std::string xml = str_cat({"<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                   "<w:body>",
                                   content, "</w:body></w:document>"});
  auto body = read_document_part(xml);
  EXPECT_TRUE(body) << body.error().to_string();
  return body ? std::move(*body) : DocumentBody{};
}

// Reads the markup and returns its first block. That block must be a paragraph, since std::get
// throws for any other alternative. An empty body is reported and gives an empty paragraph.
CT_P paragraph_of(std::string_view xml) {
  DocumentBody body = body_of(xml);
  EXPECT_FALSE(body.body.items.empty());
  if (body.body.items.empty()) return {};
  return std::get<CT_P>(body.body.items.front());
}

// Turns the paragraph back into markup. Comparing text instead of fields shows where each marker
// and hyperlink boundary ends up relative to the runs, whichever list of the model holds it.
std::string written(const CT_P& paragraph) {
  std::string out;
  xml::Writer writer(out);
  auto r = write_paragraph(writer, paragraph, std::nullopt);
  EXPECT_TRUE(r) << (r ? "" : r.error().to_string());
  return out;
}

// These constants are used both as input and as expected output, so they must be spelled exactly
// as the writer spells them. A harmless-looking change, such as an extra space inside a tag, would
// break the comparisons.
constexpr std::string_view kA = "<w:r><w:t>a</w:t></w:r>";
constexpr std::string_view kB = "<w:r><w:t>b</w:t></w:r>";
constexpr std::string_view kRef7 = "<w:r><w:commentReference w:id=\"7\"/></w:r>";

TEST(InsertCommentReferenceRun, KeepsEveryAnchorBesideItsRun) {
  struct Case {
    const char* what;
    std::string in;
    size_t index;
    std::string out;
  };
  const std::string link = "<w:hyperlink w:anchor=\"x\">";
  // The index counts the paragraph's runs, including those inside hyperlinks, and names the place
  // before that run. With a link over runs 0 and 1, index 1 falls inside and splits it, while 0
  // and 2 are its edges and leave it whole. An index equal to the run count appends; a larger one
  // changes nothing.
  const std::vector<Case> cases = {
      {"between two runs", str_cat({"<w:p>", kA, kB, "</w:p>"}), 1, str_cat({"<w:p>", kA, kRef7, kB, "</w:p>"})},
      {"after the last run", str_cat({"<w:p>", kA, "</w:p>"}), 1, str_cat({"<w:p>", kA, kRef7, "</w:p>"})},
      {"past the run count: nothing", str_cat({"<w:p>", kA, "</w:p>"}), 2, str_cat({"<w:p>", kA, "</w:p>"})},
      {"a hyperlink around the index is split, the run outside both parts",
       str_cat({"<w:p>", link, kA, kB, "</w:hyperlink></w:p>"}), 1,
       str_cat({"<w:p>", link, kA, "</w:hyperlink>", kRef7, link, kB, "</w:hyperlink></w:p>"})},
      {"a hyperlink starting at the index moves after the run",
       str_cat({"<w:p>", link, kA, kB, "</w:hyperlink></w:p>"}), 0,
       str_cat({"<w:p>", kRef7, link, kA, kB, "</w:hyperlink></w:p>"})},
      {"a hyperlink ending at the index stays before the run",
       str_cat({"<w:p>", link, kA, kB, "</w:hyperlink></w:p>"}), 2,
       str_cat({"<w:p>", link, kA, kB, "</w:hyperlink>", kRef7, "</w:p>"})},
      {"a bookmark at the index follows the new run",
       str_cat({"<w:p>", kA, "<w:bookmarkStart w:id=\"0\" w:name=\"m\"/>", kB, "</w:p>"}), 1,
       str_cat({"<w:p>", kA, kRef7, "<w:bookmarkStart w:id=\"0\" w:name=\"m\"/>", kB, "</w:p>"})},
      {"a comment range marker at the index follows the new run",
       str_cat({"<w:p>", kA, "<w:commentRangeStart w:id=\"3\"/>", kB, "</w:p>"}), 1,
       str_cat({"<w:p>", kA, kRef7, "<w:commentRangeStart w:id=\"3\"/>", kB, "</w:p>"})},
  };
  for (const Case& c : cases) {
    CT_P p = paragraph_of(c.in);
    // The id has to be 7 to match kRef7 in the expected strings.
    insert_comment_reference_run(p, c.index, 7);
    EXPECT_EQ(written(p), c.out) << c.what;
  }
}

TEST(InsertCommentReferenceRun, SplitSpanKeepsItsChangesOnTheirSide) {
  // The tracked insertion sits between the two plain runs of the link, exactly where the link will
  // be split at index 1.
  CT_P p = paragraph_of(str_cat({"<w:p><w:hyperlink w:anchor=\"x\">", kA,
                                 "<w:ins w:id=\"1\" w:author=\"q\"><w:r><w:t>i</w:t></w:r></w:ins>", kB,
                                 "</w:hyperlink></w:p>"}));
  insert_comment_reference_run(p, 1, 7);
  // The split has to give two separate spans, each with the anchor of the original. The insertion
  // goes to the second one, after the new run and before "b", so its order among the link's
  // children is unchanged.
  ASSERT_EQ(p.hyperlinks.size(), 2u);
  EXPECT_EQ(written(p), str_cat({"<w:p><w:hyperlink w:anchor=\"x\">", kA, "</w:hyperlink>", kRef7,
                                 "<w:hyperlink w:anchor=\"x\"><w:ins w:id=\"1\" w:author=\"q\"><w:r><w:t>i</w:t></w:r></w:ins>",
                                 kB, "</w:hyperlink></w:p>"}));
}

TEST(RemoveCommentMarksFromParagraph, RemovesMarksAndRenumbers) {
  struct Case {
    const char* what;
    std::string in;
    CommentIdSet ids;
    std::string out;
  };
  const std::string ref1 = "<w:r><w:commentReference w:id=\"1\"/></w:r>";
  const std::string ref2 = "<w:r><w:commentReference w:id=\"2\"/></w:r>";
  const std::string mark = "<w:bookmarkStart w:id=\"0\" w:name=\"m\"/>";
  const std::string err = "<w:proofErr w:type=\"spellStart\"/>";
  // The runs here are "a", the reference and "b", so the bookmark stands before run 2. Once the
  // reference run is gone, it has to stand before run 1, or it would end up after "b".
  const std::string both = str_cat({"<w:p><w:commentRangeStart w:id=\"1\"/>", kA, "<w:commentRangeEnd w:id=\"1\"/>",
                                    ref1, mark, kB, "</w:p>"});
  // A run emptied by the removal is dropped unless it still holds a retained child, and a
  // hyperlink left without runs goes with it. Dropping runs shifts whatever is anchored to later
  // ones. In the case with two emptied runs, the fragments stand before runs 1, 2 and 3 and all
  // end up before run 1, where their original order must survive.
  const std::vector<Case> cases = {
      {"start, end and reference go; the bookmark stays before the next run", both, {1},
       str_cat({"<w:p>", kA, mark, kB, "</w:p>"})},
      {"ids that do not occur change nothing", both, {5}, both},
      {"an empty set changes nothing", both, {}, both},
      {"a run with text keeps it",
       str_cat({"<w:p><w:r><w:t>a</w:t><w:commentReference w:id=\"1\"/></w:r></w:p>"}), {1},
       str_cat({"<w:p>", kA, "</w:p>"})},
      {"a run with a retained child stays, empty of content",
       "<w:p><w:r><w:commentReference w:id=\"1\"/><w:lastRenderedPageBreak/></w:r></w:p>", {1},
       "<w:p><w:r><w:lastRenderedPageBreak/></w:r></w:p>"},
      {"a hyperlink whose only run is emptied goes",
       str_cat({"<w:p>", kA, "<w:hyperlink w:anchor=\"x\">", ref1, "</w:hyperlink>", kB, "</w:p>"}), {1},
       str_cat({"<w:p>", kA, kB, "</w:p>"})},
      {"a hyperlink keeps its other runs",
       str_cat({"<w:p><w:hyperlink w:anchor=\"x\">", kA, ref1, kB, "</w:hyperlink></w:p>"}), {1},
       str_cat({"<w:p><w:hyperlink w:anchor=\"x\">", kA, kB, "</w:hyperlink></w:p>"})},
      {"two emptied runs in a row: their fragments keep their order before the next run",
       str_cat({"<w:p>", kA, err, ref1, mark, ref2, err, kB, "</w:p>"}), {1, 2},
       str_cat({"<w:p>", kA, err, mark, err, kB, "</w:p>"})},
      {"only the named comment goes",
       str_cat({"<w:p><w:commentRangeStart w:id=\"2\"/><w:commentRangeStart w:id=\"1\"/>", kA, ref1, ref2, "</w:p>"}),
       {1}, str_cat({"<w:p><w:commentRangeStart w:id=\"2\"/>", kA, ref2, "</w:p>"})},
  };
  for (const Case& c : cases) {
    CT_P p = paragraph_of(c.in);
    // The ids select comments and not positions, so one call removes the range start, the range
    // end and the reference of each listed comment.
    remove_comment_marks_from_paragraph(p, c.ids);
    EXPECT_EQ(written(p), c.out) << c.what;
  }
}

TEST(RemoveCommentReferencesFromRun, MovesRetainedChildrenWithTheirItems) {
  CT_R run;
  run.content = {CommentReference{1, 0}, RunText{{"x", false}}, CommentReference{2, 0}};
  run.extra_xml = {"<a/>", "<b/>", "<c/>"};
  // With no properties on this run, the positions count content items alone: a follows the first
  // reference, b follows the text, and c follows the second reference.
  run.extra_xml_positions = {1, 2, 3 | kHorizontalRuleBit};
  // One entry belongs to the text at index 1 and the other to the second reference at index 2.
  run.content_attributes = {{1, {}}, {2, {}}};
  // The result says whether anything was removed. Id 9 doesn't occur, so this call returns false
  // and leaves the run as it was for the next one.
  EXPECT_FALSE(remove_comment_references_from_run(run, {9}));
  EXPECT_TRUE(remove_comment_references_from_run(run, {1, 2}));
  ASSERT_EQ(run.content.size(), 1u);
  // Each position drops by the number of removed items before it: 1 becomes 0, 2 becomes 1, and 3
  // becomes 1 with its flag bit intact. Subtracting must not disturb that bit.
  EXPECT_EQ(run.extra_xml_positions, (std::vector<uint64_t>{0, 1, 1 | kHorizontalRuleBit}));
  // The entry of the removed reference goes with it, while the text's entry moves from 1 to 0
  // along with the text. A stale index would attach the attributes to the wrong item or to none.
  ASSERT_EQ(run.content_attributes.size(), 1u);
  EXPECT_EQ(run.content_attributes[0].content_index, 0u);
}

TEST(StripCommentMarkers, ReachesControlsAndTablesAtAnyDepth) {
  // The marks sit at two kinds of depth: in a table cell inside a block-level control, and in a
  // run inside a control within a paragraph.
  DocumentBody body = body_of(str_cat(
      {"<w:sdt><w:sdtContent><w:tbl><w:tr><w:tc><w:p><w:commentRangeStart w:id=\"1\"/>", kA,
       "<w:commentRangeEnd w:id=\"1\"/><w:r><w:commentReference w:id=\"1\"/></w:r></w:p></w:tc></w:tr></w:tbl>"
       "</w:sdtContent></w:sdt>"
       "<w:p><w:sdt><w:sdtContent><w:r><w:commentReference w:id=\"1\"/></w:r></w:sdtContent></w:sdt>",
       kB, "</w:p>"}));
  strip_comment_markers_in_blocks(body.body.items, {1});
  auto xml = write_document_part(body);
  ASSERT_TRUE(xml) << xml.error().to_string();
  // Searching for the bare word covers range starts, range ends and references at once. It works
  // because nothing else in this document contains "comment".
  EXPECT_EQ(xml->find("comment"), std::string::npos) << *xml;
  EXPECT_NE(xml->find("<w:t>a</w:t>"), std::string::npos);
  EXPECT_NE(xml->find("<w:t>b</w:t>"), std::string::npos);
  // The control's run stays, empty.
  const auto& paragraph = std::get<CT_P>(body.body.items[1]);
  ASSERT_EQ(paragraph.content_controls.size(), 1u);
  const auto& content = paragraph.content_controls[0].control->content;
  ASSERT_EQ(content.size(), 1u);
  // This differs from a run directly in a paragraph, which is dropped when its last content item
  // goes and nothing is retained in it.
  EXPECT_TRUE(std::get<CT_R>(content[0]).content.empty());
}

}  // namespace comment_marks_test
}  // namespace tavro::oxml
