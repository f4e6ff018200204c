// Tests of src/document/compare/revision_content_walk.cpp.
#include "document/compare/revision_content_walk.h"

#include <gtest/gtest.h>

#include <string>

#include "revision_test_xml.h"

namespace tavro::document {
namespace {

using revision_test::resolve_body;
using revision_test::rev_empty;

std::string walk_test_run(std::string_view text) { return revision_test::text_run(text); }
// A paragraph whose mark carries `marker` (empty: no mark properties), with `jc`.
std::string walk_test_paragraph(std::string_view jc, std::string_view marker, std::string_view text,
                                std::string_view attributes = "") {
  // The attributes are appended straight after the element name, so a caller has to start them
  // with a space.
  std::string p = "<w:p" + std::string(attributes) + "><w:pPr><w:jc w:val=\"" + std::string(jc) + "\"/>";
  // Run properties inside the paragraph properties describe the paragraph mark, so a marker here
  // inserts or deletes the mark and not the text.
  if (!marker.empty()) p += "<w:rPr>" + std::string(marker) + "</w:rPr>";
  return p + "</w:pPr>" + walk_test_run(text) + "</w:p>";
}

// When a mark goes, the paragraph is joined with the next one. The result keeps the attributes of
// the first start tag but takes the properties of the last paragraph joined, so left followed by
// right gives right. Rejecting an insertion and accepting a deletion both remove the mark.
TEST(RevisionContentWalk, JoinsParagraphsWhoseMarkGoes) {
  const std::string ins = rev_empty("ins", 1), del = rev_empty("del", 2), del3 = rev_empty("del", 3);
  // Expected wherever a mark has to go but no paragraph follows to join with, be it before a
  // section, a table or the end of the body. The last paragraph of a cell gives another message.
  const std::string last_mark_gone = "paragraph mark removal requires an adjacent paragraph";
  // Paragraphs whose mark and content are both deleted.
  const std::string del_paragraph = "<w:p><w:pPr><w:jc w:val=\"left\"/><w:rPr>" + rev_empty("del", 4) +
                                    "</w:rPr></w:pPr>" + revision_test::rev_open("del", 5) + revision_test::deleted_run("a") + "</w:del>" + "</w:p>";
  // A second paragraph of this sort, with ids of its own, lets the cases put two in a row. With
  // both mark and content gone, nothing is left to join, so such a paragraph can be dropped whole
  // even where no neighbour could take its text.
  const std::string del_paragraph3 = "<w:p><w:pPr><w:rPr>" + rev_empty("del", 6) + "</w:rPr></w:pPr>" +
                                     revision_test::rev_open("del", 7) + revision_test::deleted_run("b") + "</w:del>" + "</w:p>";
  struct Case {
    std::string_view what;
    std::string input;
    // True rejects the selected revisions, false accepts them.
    bool reject;
    // Either the resolved body or the error message, since resolve_body returns both as text.
    std::string output;
  };
  // What stands between two joined paragraphs has to move, as the join leaves no gap. White space
  // and a bookmarkStart go before the joined paragraph; an empty bookmarkEnd or proofErr goes
  // after it. A bookmarkEnd written with a separate end tag is not passed over and blocks the
  // join. Dropping a paragraph whole needs all its content gone, also inside a hyperlink: with run
  // b left there, the removal fails. A body may end up with no paragraph, but a cell may not.
  const Case cases[] = {
      {"inserted mark rejected: joined with the next",
       walk_test_paragraph("left", ins, "a", " w:rsidR=\"1\"") + walk_test_paragraph("right", "", "b"), true,
       "<w:p w:rsidR=\"1\"><w:pPr><w:jc w:val=\"right\"/></w:pPr>" + walk_test_run("a") + walk_test_run("b") + "</w:p>"},
      {"inserted mark accepted: only the marker goes",
       walk_test_paragraph("left", ins, "a") + walk_test_paragraph("right", "", "b"), false,
       walk_test_paragraph("left", "", "a") + walk_test_paragraph("right", "", "b")},
      {"two deleted marks accepted: three paragraphs become one",
       walk_test_paragraph("left", del, "a") + walk_test_paragraph("center", del3, "b") +
           walk_test_paragraph("right", "", "c"),
       false,
       "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr>" + walk_test_run("a") + walk_test_run("b") + walk_test_run("c") +
           "</w:p>"},
      {"the body's last paragraph before its section",
       walk_test_paragraph("left", del, "a") + "<w:sectPr/>", false, last_mark_gone},
      {"the last paragraph of a cell",
       "<w:tbl><w:tr><w:tc>" + walk_test_paragraph("left", del, "a") + "</w:tc></w:tr></w:tbl>", false,
       "cannot remove the final paragraph mark"},
      {"a paragraph before a table",
       walk_test_paragraph("left", del, "a") + "<w:tbl/>" + walk_test_paragraph("right", "", "b"), false, last_mark_gone},
      {"white space between joined paragraphs moves before them",
       "\n " + walk_test_paragraph("left", del, "a") + "\n  " + walk_test_paragraph("right", "", "b") + "<!--c-->", false,
       "\n \n  <w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr>" + walk_test_run("a") + walk_test_run("b") + "</w:p><!--c-->"},
      {"mark properties without a marker", walk_test_paragraph("left", "<w:b/>", "a") + "<w:sectPr/>", false,
       walk_test_paragraph("left", "<w:b/>", "a") + "<w:sectPr/>"},
      {"a marker of another author", walk_test_paragraph("left", rev_empty("del", 1, "B"), "a") + "<w:sectPr/>", false,
       walk_test_paragraph("left", rev_empty("del", 1, "B"), "a") + "<w:sectPr/>"},
      {"joined with a paragraph written as an empty element", walk_test_paragraph("left", del, "a") + "<w:p/>", false,
       "<w:p>" + walk_test_run("a") + "</w:p>"},
      {"range markers between joined paragraphs follow them",
       walk_test_paragraph("left", del, "a") + "\n<w:bookmarkEnd w:id=\"4\"/><w:proofErr w:type=\"gramEnd\"/>" +
           walk_test_paragraph("right", "", "b"),
       false,
       "\n<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr>" + walk_test_run("a") + walk_test_run("b") +
           "</w:p><w:bookmarkEnd w:id=\"4\"/><w:proofErr w:type=\"gramEnd\"/>"},
      {"a range start goes before the joined paragraph",
       walk_test_paragraph("left", del, "a") + "<w:bookmarkStart w:id=\"4\" w:name=\"k\"/><w:bookmarkEnd w:id=\"5\"/>" +
           walk_test_paragraph("right", "", "b"),
       false,
       "<w:bookmarkStart w:id=\"4\" w:name=\"k\"/><w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr>" + walk_test_run("a") +
           walk_test_run("b") + "</w:p><w:bookmarkEnd w:id=\"5\"/>"},
      {"a marker with content is no range marker to pass",
       walk_test_paragraph("left", del, "a") + "<w:bookmarkEnd w:id=\"4\"></w:bookmarkEnd>" +
           walk_test_paragraph("right", "", "b"),
       false, last_mark_gone},
      {"removed whole after a table",
       "<w:tbl/>" + del_paragraph + del_paragraph3 + "<w:sectPr/>", false, "<w:tbl/><w:sectPr/>"},
      {"removed whole after a paragraph, a marker passed",
       walk_test_paragraph("left", "", "a") + del_paragraph + "<w:bookmarkEnd w:id=\"4\"/>" + del_paragraph3, false,
       walk_test_paragraph("left", "", "a") + "<w:bookmarkEnd w:id=\"4\"/>"},
      {"removed whole before a table", del_paragraph + "<w:tbl/><w:sectPr/>", false, "<w:tbl/><w:sectPr/>"},
      {"removed whole after a table and a marker", "<w:tbl/><w:bookmarkEnd w:id=\"4\"/>" + del_paragraph + "<w:sectPr/>",
       false, "<w:tbl/><w:bookmarkEnd w:id=\"4\"/><w:sectPr/>"},
      {"content left: not removed whole", "<w:tbl/>" + walk_test_paragraph("left", del, "a") + "<w:sectPr/>", false,
       last_mark_gone},
      {"removed whole with its hyperlink after a table",
       "<w:tbl/><w:p><w:pPr><w:rPr>" + rev_empty("del", 4) + "</w:rPr></w:pPr><w:hyperlink w:anchor=\"x\">\n" +
           revision_test::rev_open("del", 5) + revision_test::deleted_run("a") + "</w:del></w:hyperlink></w:p><w:sectPr/>",
       false, "<w:tbl/><w:sectPr/>"},
      {"a hyperlink with content left: not removed whole",
       "<w:tbl/><w:p><w:pPr><w:rPr>" + rev_empty("del", 4) + "</w:rPr></w:pPr><w:hyperlink w:anchor=\"x\">" +
           revision_test::rev_open("del", 5) + revision_test::deleted_run("a") + "</w:del>" + walk_test_run("b") +
           "</w:hyperlink></w:p><w:sectPr/>",
       false, last_mark_gone},
      {"a body left with no paragraph", del_paragraph + "<w:sectPr/>", false, "<w:sectPr/>"},
      {"a cell is not left without a paragraph", "<w:tbl><w:tr><w:tc>" + del_paragraph + "</w:tc></w:tr></w:tbl>",
       false, "cannot remove the final paragraph mark"},
      {"a deleted paragraph is kept on reject", "<w:tbl/>" + del_paragraph + "<w:sectPr/>", true,
       "<w:tbl/><w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr>" + walk_test_run("a") + "</w:p><w:sectPr/>"},
  };
  for (const Case& c : cases) {
    // The selection hangs on the text of the case name, so renaming that case would silently
    // switch it to all. The marker of B would then be selected, and its mark cannot be removed
    // before a section.
    const RevisionSelection selection =
        c.what == std::string_view("a marker of another author") ? RevisionSelection::by_author("A") : RevisionSelection::all();
    EXPECT_EQ(resolve_body(c.input, c.reject, selection), c.output) << c.what;
  }
}

// Three paragraphs collapse into one here, and the count must follow the markers resolved and not
// the paragraphs left.
TEST(RevisionContentWalk, JoinedMarksCountAsResolved) {
  // Only the first two marks carry a deletion. The third paragraph has a plain mark and takes in
  // the other two, so the join has somewhere to end.
  const std::string body = walk_test_paragraph("left", rev_empty("del", 1), "a") +
                           walk_test_paragraph("left", rev_empty("del", 2), "b") + walk_test_paragraph("left", "", "c");
  const auto r = revision_test::resolve_text(revision_test::body_xml(body), false);
  // On failure the text holds the error message, so it is printed with the assertion.
  ASSERT_TRUE(r.ok) << r.text;
  // One for each deleted mark, ids 1 and 2, although the join itself happens in one go.
  EXPECT_EQ(r.resolved, 2u);
}

}  // namespace
}  // namespace tavro::document
