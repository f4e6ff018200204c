// Tests of src/document/compare/item_marks.cpp.
#include "document/compare/item_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "compare_test_xml.h"
#include "core/str_cat.h"

namespace tavro::document {
namespace {

// Checks the XML that results when paragraphs, rows and tables are marked as inserted, deleted or
// moved, and how ids are renumbered so that copies do not clash. Most expectations are whole
// strings, so attribute order and the order in which ids are drawn count as behaviour. Revision
// ids come from a RevisionWriteContext that each call advances; table-driven cases build a new one
// so that their ids start at 0. The renumbering tests go from a list of pieces to one story and
// then to several stories, and the last test swaps relationship ids by namespace.
constexpr std::string_view kItemMarksDate = "2024-01-02T03:04:05Z";

// Author and date have to agree with the literals in item_marks_attrs, or every expected string
// stops matching. The id counter keeps its default, which the expectations below take to be 0.
RevisionWriteContext item_marks_context() {
  RevisionWriteContext context;
  context.author = "Ann";
  context.date = std::string(kItemMarksDate);
  return context;
}

// Starts with a space so that it can follow an element name directly, as in "w:ins" plus the
// result. The id is the only part that varies.
std::string item_marks_attrs(int id) {
  return str_cat({" w:id=\"", std::to_string(id), "\" w:author=\"Ann\" w:date=\"", kItemMarksDate, "\""});
}

TEST(ItemMarks, WholeParagraphs) {
  struct Case {
    std::string name;
    std::string inner;  // of the w:p
    bool deleted;
    std::string expected;
  };
  const std::string a = "<w:r><w:t>a</w:t></w:r>";
  // Ids follow the order of writing: the paragraph mark takes 0 and the wrappers in the content
  // count up from 1. In the bookmark case the start takes 1, the run inside the hyperlink 2 and
  // the bookmark end 3. In the deleted hyperlink each of the two runs gets its own w:del, with 1
  // and 2. The mark goes last in w:rPr, and w:pPr or w:rPr is created if it is absent.
  const Case cases[] = {
      {"inserted without properties", a, false,
       "<w:p><w:pPr><w:rPr><w:ins" + item_marks_attrs(0) + "/></w:rPr></w:pPr><w:ins" + item_marks_attrs(1) + ">" + a +
           "</w:ins></w:p>"},
      {"deleted text becomes deleted text", a, true,
       "<w:p><w:pPr><w:rPr><w:del" + item_marks_attrs(0) + "/></w:rPr></w:pPr><w:del" + item_marks_attrs(1) +
           "><w:r><w:delText>a</w:delText></w:r></w:del></w:p>"},
      {"properties without run properties", "<w:pPr><w:jc w:val=\"center\"/></w:pPr>" + a, false,
       "<w:p><w:pPr><w:jc w:val=\"center\"/><w:rPr><w:ins" + item_marks_attrs(0) + "/></w:rPr></w:pPr><w:ins" +
           item_marks_attrs(1) + ">" + a + "</w:ins></w:p>"},
      {"properties with run properties", "<w:pPr><w:rPr><w:b/></w:rPr></w:pPr>" + a, false,
       "<w:p><w:pPr><w:rPr><w:b/><w:ins" + item_marks_attrs(0) + "/></w:rPr></w:pPr><w:ins" + item_marks_attrs(1) +
           ">" + a + "</w:ins></w:p>"},
      {"bookmark and hyperlink written and wrapped",
       "<w:bookmarkStart w:id=\"5\" w:name=\"_Toc1\"/><w:hyperlink w:anchor=\"x\">" + a +
           "</w:hyperlink><w:bookmarkEnd w:id=\"5\"/>",
       false,
       "<w:p><w:pPr><w:rPr><w:ins" + item_marks_attrs(0) + "/></w:rPr></w:pPr><w:ins" + item_marks_attrs(1) +
           "><w:bookmarkStart w:id=\"5\" w:name=\"_Toc1\"/></w:ins><w:hyperlink w:anchor=\"x\"><w:ins" +
           item_marks_attrs(2) + ">" + a + "</w:ins></w:hyperlink><w:ins" + item_marks_attrs(3) +
           "><w:bookmarkEnd w:id=\"5\"/></w:ins></w:p>"},
      // A revision element admits runs, not hyperlinks: the revisions go inside.
      {"deleted hyperlink keeps its tags outside",
       "<w:hyperlink w:anchor=\"x\">" + a + "<w:r><w:t>b</w:t></w:r></w:hyperlink>", true,
       "<w:p><w:pPr><w:rPr><w:del" + item_marks_attrs(0) + "/></w:rPr></w:pPr><w:hyperlink w:anchor=\"x\"><w:del" +
           item_marks_attrs(1) + "><w:r><w:delText>a</w:delText></w:r></w:del><w:del" + item_marks_attrs(2) +
           "><w:r><w:delText>b</w:delText></w:r></w:del></w:hyperlink></w:p>"},
      {"hyperlink inside a hyperlink opened too",
       "<w:hyperlink w:anchor=\"x\"><w:hyperlink w:anchor=\"y\">" + a + "</w:hyperlink></w:hyperlink>", false,
       "<w:p><w:pPr><w:rPr><w:ins" + item_marks_attrs(0) +
           "/></w:rPr></w:pPr><w:hyperlink w:anchor=\"x\"><w:hyperlink w:anchor=\"y\"><w:ins" + item_marks_attrs(1) +
           ">" + a + "</w:ins></w:hyperlink></w:hyperlink></w:p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RevisionWriteContext context = item_marks_context();
    const oxml::CT_P paragraph = compare_test::paragraph_of(c.inner);
    auto out = c.deleted ? write_deleted_paragraph(paragraph, context) : write_inserted_paragraph(paragraph, context);
    ASSERT_TRUE(out.ok()) << error_text(out.error());
    EXPECT_EQ(*out, c.expected);
  }
}

TEST(ItemMarks, PrecedingParagraphMark) {
  RevisionWriteContext context = item_marks_context();
  std::vector<MarkedPiece> pieces;
  // With no piece before it there is no paragraph mark to carry the change, so the call fails
  // instead of dropping it. A table as the last piece fails in the same way below, and the move
  // variant words its message differently.
  auto none = mark_preceding_paragraph_mark(pieces, "ins", context);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(error_text(none.error()), "comparison needs an adjacent paragraph for a final paragraph change");
  pieces.push_back({.paragraph = false, .xml = "<w:tbl/>"});
  // The 7 is a revision id passed in by the caller; the move variant takes it as an argument next
  // to the context.
  auto table = mark_preceding_paragraph_mark_for_move(pieces, "moveTo", 7, context);
  ASSERT_FALSE(table.ok());
  EXPECT_EQ(error_text(table.error()), "comparison needs an adjacent paragraph for a final paragraph move");

  struct Case {
    std::string name, piece, expected;
  };
  // The self-closing paragraph has to be opened into a start and an end tag before properties can
  // go inside. Existing properties such as w:jc stay in front of the new w:rPr.
  const Case cases[] = {
      {"no properties", "<w:p><w:r><w:t>a</w:t></w:r></w:p>",
       "<w:p><w:pPr><w:rPr><w:ins" + item_marks_attrs(0) + "/></w:rPr></w:pPr><w:r><w:t>a</w:t></w:r></w:p>"},
      {"empty element", "<w:p/>", "<w:p><w:pPr><w:rPr><w:ins" + item_marks_attrs(0) + "/></w:rPr></w:pPr></w:p>"},
      {"properties", "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr></w:p>",
       "<w:p><w:pPr><w:jc w:val=\"left\"/><w:rPr><w:ins" + item_marks_attrs(0) + "/></w:rPr></w:pPr></w:p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RevisionWriteContext fresh = item_marks_context();
    // The piece is rewritten in place, so the test reads list[0].xml afterwards and uses the
    // result only to learn whether the call succeeded.
    std::vector<MarkedPiece> list{{.paragraph = true, .xml = c.piece}};
    auto out = mark_preceding_paragraph_mark(list, "ins", fresh);
    ASSERT_TRUE(out.ok()) << error_text(out.error());
    EXPECT_EQ(list[0].xml, c.expected);
  }
}

TEST(ItemMarks, RowsAndTables) {
  // The two rows cover both situations: the first has no w:trPr, so one must be created, and the
  // second has one holding w:cantSplit, which must be kept with the mark after it.
  const oxml::DocumentBody doc = compare_test::body_of(
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"10\"/></w:tblGrid>"
      "<w:tr><w:tc><w:p/></w:tc></w:tr>"
      "<w:tr><w:trPr><w:cantSplit/></w:trPr><w:tc><w:p/></w:tc></w:tr></w:tbl>");
  ASSERT_EQ(doc.body.items.size(), 1u);
  // A reference into doc, which therefore has to outlive the uses of table below.
  const auto& table = std::get<oxml::CT_Tbl>(doc.body.items[0]);
  // One context serves the whole test, so the ids add up over the calls: the single row takes 0,
  // the two rows of the whole table take 1 and 2, and the counter then stands at 3. Reordering the
  // calls changes the expected ids.
  RevisionWriteContext context = item_marks_context();
  auto row = mark_whole_row(table.rows[0], "ins", context);
  ASSERT_TRUE(row.ok()) << error_text(row.error());
  EXPECT_TRUE(row->starts_with("<w:tr><w:trPr><w:ins" + item_marks_attrs(0) + "/></w:trPr>")) << *row;

  auto whole = mark_whole_table(table, "del", context);
  ASSERT_TRUE(whole.ok()) << error_text(whole.error());
  EXPECT_NE(whole->find("<w:trPr><w:del" + item_marks_attrs(1) + "/></w:trPr>"), std::string::npos) << *whole;
  EXPECT_NE(whole->find("<w:cantSplit/><w:del" + item_marks_attrs(2) + "/></w:trPr>"), std::string::npos) << *whole;

  // The move id 9 comes from the caller and is written on the mark as it is.
  auto moved = mark_moved_item(oxml::BodyItem(table), "moveFrom", 9, context);
  ASSERT_TRUE(moved.ok()) << error_text(moved.error());
  EXPECT_EQ(context.revision_ids.next_id, 3);  // a move takes no id of its own
  EXPECT_NE(moved->find("<w:moveFrom" + item_marks_attrs(9) + "/>"), std::string::npos) << *moved;

  // A raw XML node has no structure the move marking can work on, so it is refused with an error
  // and not passed through unmarked.
  auto raw = mark_moved_item(oxml::BodyItem(oxml::RawXml{"<x:y/>"}), "moveTo", 9, context);
  ASSERT_FALSE(raw.ok());
  EXPECT_EQ(error_text(raw.error()), "comparison cannot move a content-control or opaque body node");

  // One replacement for two direct w:r children is a mismatch, and the call reports both counts
  // rather than replacing only the first.
  const std::vector<std::string> one{"<w:r/>"};
  auto count = replace_direct_children("<w:p><w:r/><w:r/></w:p>", "r", one);
  ASSERT_FALSE(count.ok());
  EXPECT_EQ(error_text(count.error()), "comparison expected 1 direct w:r elements, found 2");
}

TEST(ItemMarks, InsertedCopiesTakeFreshPairingIds) {
  const std::string bookmark = "<w:bookmarkStart w:id=\"3\" w:name=\"k\"/><w:bookmarkEnd w:id=\"3\"/>";
  const std::string drawing = "<wp:docPr id=\"5\" name=\"P\"/>";
  struct Case {
    std::string what;
    std::vector<std::string> pieces;
    std::vector<PieceSide> sides;
    std::vector<std::string> expected;
  };
  constexpr PieceSide kB = PieceSide::Both, kD = PieceSide::Deleted, kI = PieceSide::Inserted;
  const std::string start = "<w:bookmarkStart w:id=\"3\" w:name=\"k\"/>";
  const std::string fresh_start = "<w:bookmarkStart w:id=\"0\" w:name=\"k\"/>";
  // An id is renewed on the inserted side when a piece of the other side holds it too; the deleted
  // copy keeps the old one. Bookmarks, drawings and revision marks draw from the same counter: in
  // the first case the bookmark takes 0 and the drawing 1, and in the third the bookmark takes 0
  // and the new w:del and w:ins take 1 and 2. In the last case 0 and 1 are already drawing ids, so
  // the fresh one is 2.
  const Case cases[] = {
      {"a bookmark and a drawing held by the deleted copy too",
       {"<w:p>" + bookmark + drawing + "</w:p>", "<w:p>" + bookmark + drawing + "</w:p>"},
       {kD, kI},
       {"<w:p>" + bookmark + drawing + "</w:p>",
        "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"k\"/><w:bookmarkEnd w:id=\"0\"/><wp:docPr id=\"1\" "
        "name=\"P\"/></w:p>"}},
      {"ids no other piece holds stay", {"<w:p/>", "<w:p>" + bookmark + drawing + "</w:p>"}, {kD, kI},
       {"<w:p/>", "<w:p>" + bookmark + drawing + "</w:p>"}},
      // The end both sides share is written for each side under its own id.
      {"a bookmark that ends in a paragraph of both sides",
       {"<w:p>" + start + "</w:p>", "<w:p>" + start + "</w:p>", "<w:p><w:bookmarkEnd w:id=\"3\"/></w:p>"},
       {kD, kI, kB},
       {"<w:p>" + start + "</w:p>", "<w:p>" + fresh_start + "</w:p>",
        "<w:p><w:del" + item_marks_attrs(1) + "><w:bookmarkEnd w:id=\"3\"/></w:del><w:ins" + item_marks_attrs(2) +
            "><w:bookmarkEnd w:id=\"0\"/></w:ins></w:p>"}},
      {"a bookmark that ends in split copies",
       {"<w:p>" + start + "</w:p>", "<w:p>" + start + "</w:p>", "<w:p><w:bookmarkEnd w:id=\"3\"/></w:p>",
        "<w:p><w:bookmarkEnd w:id=\"3\"/></w:p>"},
       {kD, kI, kD, kI},
       {"<w:p>" + start + "</w:p>", "<w:p>" + fresh_start + "</w:p>", "<w:p><w:bookmarkEnd w:id=\"3\"/></w:p>",
        "<w:p><w:bookmarkEnd w:id=\"0\"/></w:p>"}},
      // Between blocks a revision cannot hold the end: renumbering would unpair it.
      {"a bookmark that ends between blocks stays",
       {"<w:p>" + start + "</w:p>", "<w:p>" + start + "</w:p>", "<w:bookmarkEnd w:id=\"3\"/>"},
       {kD, kI, kB},
       {"<w:p>" + start + "</w:p>", "<w:p>" + start + "</w:p>", "<w:bookmarkEnd w:id=\"3\"/>"}},
      {"a fresh drawing id passes those in use",
       {"<w:p><wp:docPr id=\"0\"/><wp:docPr id=\"1\"/></w:p>", "<w:p><wp:docPr id=\"0\"/></w:p>"}, {kD, kI},
       {"<w:p><wp:docPr id=\"0\"/><wp:docPr id=\"1\"/></w:p>", "<w:p><wp:docPr id=\"2\"/></w:p>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RevisionWriteContext context = item_marks_context();
    std::vector<MarkedPiece> pieces;
    // The flag is true for each piece, even for the bare w:bookmarkEnd between blocks, so the
    // different outcome of that case cannot come from it.
    for (const std::string& xml : c.pieces) pieces.push_back({.paragraph = true, .xml = xml});
    auto renewed = renew_shared_pairing_ids(pieces, c.sides, context);
    ASSERT_TRUE(renewed.ok()) << error_text(renewed.error());
    // Pieces, sides and expected strings are matched by index, so the three lists of a case must
    // have the same length.
    for (size_t k = 0; k < pieces.size(); ++k) EXPECT_EQ(pieces[k].xml, c.expected[k]) << k;
  }
}

TEST(ItemMarks, InsertedDrawingsAndBookmarksOfAStoryTakeFreshIds) {
  // The 9 here is the revision's own id. It stays in the expected output, because only ids of
  // drawings and bookmarks inside the insertion are renewed.
  const std::string ins = "<w:ins" + item_marks_attrs(9) + ">";
  struct Case {
    std::string what, story, expected;
  };
  // An id inside an insertion changes only if the same id is also held outside one. In the first
  // case 0 is held outside, so the fresh id skips it and becomes 1; in the second 0 and 1 are both
  // taken, which gives 2. Where the bookmark's end lies outside the insertion, renumbering the
  // start would break the pair, so both stay. Content of w:del counts as outside, but its 3 does
  // not clash with 0.
  const Case cases[] = {
      {"a drawing inside an insertion whose id one outside holds",
       "<w:p><wp:docPr id=\"0\"/></w:p><w:p>" + ins + "<w:r><wp:docPr id=\"0\"/></w:r></w:ins></w:p>",
       "<w:p><wp:docPr id=\"0\"/></w:p><w:p>" + ins + "<w:r><wp:docPr id=\"1\"/></w:r></w:ins></w:p>"},
      {"inside a move's destination too, past ids in use",
       "<wp:docPr id=\"0\"/><wp:docPr id=\"1\"/><w:moveTo><wp:docPr id=\"1\"/></w:moveTo>",
       "<wp:docPr id=\"0\"/><wp:docPr id=\"1\"/><w:moveTo><wp:docPr id=\"2\"/></w:moveTo>"},
      // A text box held twice inside one insertion: both copies of the bookmark follow.
      {"a bookmark whose ends stand inside one insertion",
       "<w:bookmarkStart w:id=\"4\"/><w:bookmarkEnd w:id=\"4\"/>" + ins + "<w:bookmarkStart w:id=\"4\"/><w:bookmarkEnd w:id=\"4\"/>"
       "<w:bookmarkStart w:id=\"4\"/><w:bookmarkEnd w:id=\"4\"/></w:ins>",
       "<w:bookmarkStart w:id=\"4\"/><w:bookmarkEnd w:id=\"4\"/>" + ins + "<w:bookmarkStart w:id=\"0\"/><w:bookmarkEnd w:id=\"0\"/>"
       "<w:bookmarkStart w:id=\"0\"/><w:bookmarkEnd w:id=\"0\"/></w:ins>"},
      {"a bookmark whose end stands outside the insertion stays",
       "<w:bookmarkStart w:id=\"4\"/>" + ins + "<w:bookmarkStart w:id=\"4\"/></w:ins><w:bookmarkEnd w:id=\"4\"/>",
       "<w:bookmarkStart w:id=\"4\"/>" + ins + "<w:bookmarkStart w:id=\"4\"/></w:ins><w:bookmarkEnd w:id=\"4\"/>"},
      {"ids held only inside insertions stay", ins + "<wp:docPr id=\"0\"/></w:ins><w:del><wp:docPr id=\"3\"/></w:del>",
       ins + "<wp:docPr id=\"0\"/></w:ins><w:del><wp:docPr id=\"3\"/></w:del>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RevisionWriteContext context = item_marks_context();
    // The wrapper gives the fragment a single root, since several of the cases have more than one
    // element at the top.
    auto renewed = renew_inserted_pairing_ids("<w:body>" + c.story + "</w:body>", context);
    ASSERT_TRUE(renewed.ok()) << error_text(renewed.error());
    EXPECT_EQ(*renewed, "<w:body>" + c.expected + "</w:body>");
  }
}

TEST(ItemMarks, InsertedIdsThatAnotherStoryHoldsTakeFreshOnes) {
  const std::string ins = "<w:ins" + item_marks_attrs(9) + ">";
  struct Case {
    std::string what;
    std::vector<std::string> stories, expected;
  };
  // In the first case the body's bookmark 3 becomes 0. The drawing then needs a new id as well: 1
  // is held by the header, so it gets 2. The header's drawing 0 stands inside w:del, which still
  // counts as held outside an insertion. The header itself comes back unchanged.
  const Case cases[] = {
      // Fresh drawing ids avoid those of every story; a bookmark only another story holds
      // is renumbered in all its uses, here in two insertions.
      {"a drawing and a bookmark the header holds outside insertions",
       {"<w:body><w:p>" + ins + "<w:bookmarkStart w:id=\"3\"/></w:ins>" + ins +
            "<w:bookmarkEnd w:id=\"3\"/><w:r><wp:docPr id=\"0\"/></w:r></w:ins></w:p></w:body>",
        "<w:hdr><wp:docPr id=\"1\"/><w:bookmarkStart w:id=\"3\"/><w:bookmarkEnd w:id=\"3\"/><w:del><wp:docPr "
        "id=\"0\"/></w:del></w:hdr>"},
       {"<w:body><w:p>" + ins + "<w:bookmarkStart w:id=\"0\"/></w:ins>" + ins +
            "<w:bookmarkEnd w:id=\"0\"/><w:r><wp:docPr id=\"2\"/></w:r></w:ins></w:p></w:body>",
        "<w:hdr><wp:docPr id=\"1\"/><w:bookmarkStart w:id=\"3\"/><w:bookmarkEnd w:id=\"3\"/><w:del><wp:docPr "
        "id=\"0\"/></w:del></w:hdr>"}},
      {"ids another story holds only inside insertions stay",
       {"<w:body>" + ins + "<wp:docPr id=\"5\"/></w:ins></w:body>", "<w:hdr>" + ins + "<wp:docPr id=\"5\"/></w:ins></w:hdr>"},
       {"<w:body>" + ins + "<wp:docPr id=\"5\"/></w:ins></w:body>", "<w:hdr>" + ins + "<wp:docPr id=\"5\"/></w:ins></w:hdr>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RevisionWriteContext context = item_marks_context();
    // The call rewrites the stories in place, and c is const, so it works on a copy.
    std::vector<std::string> stories = c.stories;
    auto renewed = renew_pairing_ids_across_stories(stories, context);
    ASSERT_TRUE(renewed.ok()) << error_text(renewed.error());
    EXPECT_EQ(stories, c.expected);
  }
}

TEST(ItemMarks, RelationshipIdsOfEditedXml) {
  // rId3 is left out of the map on purpose of the second case: an id without an entry must come
  // back as written.
  const std::map<std::string, std::string, std::less<>> remap{{"rId1", "rId9"}, {"rId2", "rId8"}};
  struct Case {
    std::string name, xml, expected;
  };
  // The namespace of the attribute decides, not its prefix. The prefix o bound to the
  // relationships namespace is remapped, r bound to another namespace is not, and r without any
  // declaration in the fragment is taken as the relationships prefix. The quote style of the
  // attribute, single in the third case, is preserved.
  const Case cases[] = {
      {"r prefix", "<w:hyperlink r:id=\"rId1\"/>", "<w:hyperlink r:id=\"rId9\"/>"},
      {"embed inside", "<w:r><a:blip r:embed=\"rId2\" r:link=\"rId3\"/></w:r>",
       "<w:r><a:blip r:embed=\"rId8\" r:link=\"rId3\"/></w:r>"},
      {"own declaration", "<v:x xmlns:o=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" o:id='rId1'/>",
       "<v:x xmlns:o=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" o:id='rId9'/>"},
      {"other namespace untouched", "<w:p w:id=\"rId1\"/>", "<w:p w:id=\"rId1\"/>"},
      {"r rebound elsewhere", "<x:a xmlns:r=\"urn:other\" r:id=\"rId1\"/>", "<x:a xmlns:r=\"urn:other\" r:id=\"rId1\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = remap_relationship_ids(c.xml, remap);
    ASSERT_TRUE(out.ok()) << error_text(out.error());
    EXPECT_EQ(*out, c.expected);
  }
}

}  // namespace
}  // namespace tavro::document
