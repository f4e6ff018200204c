/*
 * Checks how a loaded document is split into stories, such as the body, table cells, text boxes,
 * headers and notes, and how a story id leads back to a range of its part's XML. The listing tests
 * go through listing(), which loads a package, lists its stories and flattens the ids or the first
 * error into one string. The resolving test keeps the document and its list, feeds ids back, some
 * of them altered by hand, and at last edits the body so that an id taken earlier no longer fits.
 */
#include "document/stories/stories.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "document/open/load_document.h"
#include "document/stories/story_test_documents.h"

namespace tavro::document {
namespace stories_test {

using namespace testing;

// Keeps the order of the vector, so a listing with the right stories in the wrong order fails too.
std::string dump(const std::vector<StoryId>& stories) {
  std::string out;
  for (const StoryId& s : stories) {
    if (!out.empty()) out += "; ";
    out += str_cat({story_kind_name(s.kind), " ", s.part_name, " ", std::to_string(s.owner_index)});
  }
  return out;
}

// A load failure gets a prefix of its own, so a test that expects a listing error cannot pass
// because the package was refused earlier.
std::string listing(opc::Package package) {
  auto doc = load_document_from_package(std::move(package));
  if (!doc) return "open failed: " + error_text(doc.error());
  auto stories = list_stories(*doc);
  if (!stories) return story_error_text(stories.error());
  return dump(*stories);
}

constexpr std::string_view kCell = "<w:tc><w:p/></w:tc>";

TEST(ListStories, FindsStoriesInDocumentOrder) {
  // Placed inside the first of two outer cells, this table shows that indexes follow start tags:
  // the outer cell is 0, the nested cells are 1 and 2, and the second outer cell is 3.
  const std::string nested_table = str_cat({"<w:tbl><w:tr>", kCell, kCell, "</w:tr></w:tbl>"});
  const std::string vml_box =
      "<w:p><w:r><w:pict><v:shape><v:textbox><w:txbxContent><w:p/></w:txbxContent></v:textbox></v:shape></w:pict>"
      "</w:r></w:p>";
  const std::string dml_box =
      "<w:p><w:r><w:drawing><wp:anchor><wp:docPr id=\"1\" name=\"s\"/><a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent><w:p/>"
      "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>";
  // The box is the same as in vml_box and only the mc:AlternateContent around it differs, so the
  // wrapper alone accounts for its absence from the listing.
  const std::string hidden_box =
      "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"v\"><w:pict><v:shape><v:textbox><w:txbxContent><w:p/>"
      "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Choice></mc:AlternateContent></w:r></w:p>";
  // The trailing number counts stories of one kind within one part, from 0. VML and DrawingML
  // boxes share one count, while the body beside them has its own 0.
  struct Case {
    std::string body;
    std::string expected;
  } cases[] = {
      {"<w:p/>", "Body /word/document.xml 0"},
      {str_cat({"<w:tbl><w:tr>", kCell, kCell, "</w:tr></w:tbl>"}),
       "Body /word/document.xml 0; TableCell /word/document.xml 0; TableCell /word/document.xml 1"},
      // The nested table's cells come between the first and the second outer cell.
      {str_cat({"<w:tbl><w:tr><w:tc>", nested_table, "<w:p/></w:tc>", kCell, "</w:tr></w:tbl>"}),
       "Body /word/document.xml 0; TableCell /word/document.xml 0; TableCell /word/document.xml 1; "
       "TableCell /word/document.xml 2; TableCell /word/document.xml 3"},
      {vml_box + dml_box, "Body /word/document.xml 0; TextBox /word/document.xml 0; TextBox /word/document.xml 1"},
      // Content the model keeps as retained XML hides its text boxes.
      {hidden_box, "Body /word/document.xml 0"},
      {str_cat({"<w:customXml>", vml_box, "</w:customXml>"}), "Body /word/document.xml 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(listing(minimal_word_package(story_main_part(c.body))), c.expected) << c.body;
  }
}

TEST(ListStories, ListsHeaderPartsOnceAndOrdinaryNotesOnly) {
  // Both sections name the same rIdH. A header story stands for the part and not for a reference
  // to it, so one Header entry is expected.
  opc::Package package = minimal_word_package(story_main_part(
      "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr></w:pPr></w:p>"
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>"));
  // The v prefix is declared on the shape itself because story_part declares only w and r.
  const std::string header_box =
      "<w:p><w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:textbox><w:txbxContent><w:p/>"
      "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>";
  add_main_related_part(package, "rIdH", kHeaderRelationshipType, "header1.xml", story_part("hdr", header_box));
  // Four of the six notes are passed over: the separator, the one with id 0, the one without an id
  // and the one whose id is x. Those with ids +7 and 8 remain and get the owner indexes 0 and 1,
  // so the index counts ordinary notes and is neither the w:id nor the position in the part.
  add_main_related_part(
      package, "rIdF", kFootnotesRelationshipType, "footnotes.xml",
      story_part("footnotes",
                 "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:footnote>"
                 "<w:footnote w:id=\"0\"><w:p/></w:footnote><w:footnote><w:p/></w:footnote>"
                 "<w:footnote w:id=\"x\"><w:p/></w:footnote><w:footnote w:id=\"+7\"><w:p/></w:footnote>"
                 "<w:footnote w:type=\"normal\" w:id=\"8\"><w:p/></w:footnote>"));
  // An external notes relationship is no story part.
  add_main_relationship(package, relationship("rIdX", kEndnotesRelationshipType, "http://example.com/e.xml",
                                              std::string("External")));
  // The header's text box follows the header that holds it and comes before the footnotes.
  EXPECT_EQ(listing(std::move(package)),
            "Body /word/document.xml 0; Header /word/header1.xml 0; TextBox /word/header1.xml 0; "
            "Footnote /word/footnotes.xml 0; Footnote /word/footnotes.xml 1");
}

TEST(ListStories, BadReferencesFailTheListing) {
  {
    // No relationship is added for rId9. The document still loads, as the expected text lacks the
    // load prefix, but the listing fails as a whole instead of leaving the header out.
    opc::Package package = minimal_word_package(
        story_main_part("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId9\"/></w:sectPr>"));
    EXPECT_EQ(listing(std::move(package)), "Header reference rId9 has no valid internal relationship");
  }
  {
    opc::Package package = minimal_word_package(story_main_part("<w:p/>"));
    add_main_related_part(package, "rIdC", kCommentsRelationshipType, "comments.xml", story_part("comments", ""));
    // A second relationship to the same comments part is an error, unlike the header above, where
    // two references share one relationship.
    add_main_relationship(package, relationship("rIdD", kCommentsRelationshipType, "comments.xml"));
    EXPECT_EQ(listing(std::move(package)), "Comment story part /word/comments.xml is referenced more than once");
  }
}

TEST(ResolveStorySource, LocatesStoriesAndReportsWhyNot) {
  opc::Package package = minimal_word_package(story_main_part("<w:p/>"));
  const std::string notes = "<w:footnote w:id=\"1\"><w:p/></w:footnote><w:footnote w:id=\"2\"><w:p/></w:footnote>";
  add_main_related_part(package, "rIdF", kFootnotesRelationshipType, "footnotes.xml", story_part("footnotes", notes));
  add_main_related_part(package, "rIdE", kEndnotesRelationshipType, "endnotes.xml",
                        story_part("endnotes", "<w:endnote w:id=\"1\"><w:p/></w:endnote>"));
  auto doc = load_document_from_package(std::move(package));
  ASSERT_TRUE(doc) << error_text(doc.error());
  auto stories = list_stories(*doc);
  ASSERT_TRUE(stories) << error_text(stories.error());
  // The list holds the body, the two footnotes and the endnote, in that order. The fixed indexes
  // 0, 1 and 2 used below rest on it.
  ASSERT_EQ(stories->size(), 4u);

  auto body = resolve_story_source(*doc, (*stories)[0]);
  ASSERT_TRUE(body) << error_text(body.error());
  // The offsets refer to xml(), and start lies on the story's own start tag rather than on its
  // content.
  EXPECT_TRUE(body->xml().substr(body->start, body->end - body->start).starts_with("<w:body"));
  auto note = resolve_story_source(*doc, (*stories)[2]);
  ASSERT_TRUE(note) << error_text(note.error());
  EXPECT_TRUE(note->xml().substr(note->start).starts_with("<w:footnote w:id=\"2\">"));

  // Both ids begin as the valid first footnote and change one field each. In endnotes.xml index 0
  // exists but belongs to an endnote, so the kind is reported; index 5 is beyond the two
  // footnotes, so nothing is found.
  StoryId wrong = (*stories)[1];
  wrong.part_name = "/word/endnotes.xml";
  StoryId missing = (*stories)[1];
  missing.owner_index = 5;
  const struct {
    StoryId story;
    std::string expected;
  } failures[] = {
      {wrong, "story owner kind is Endnote, expected Footnote"},
      {missing, "story owner Footnote at /word/footnotes.xml[5] was not found"},
  };
  for (const auto& f : failures) {
    auto located = resolve_story_source(*doc, f.story);
    // Ends the test here on an unexpected success, since error() may be read only from a failed
    // result.
    ASSERT_FALSE(located);
    EXPECT_EQ(story_error_text(located.error()), f.expected);
  }

  // The body is read as it would be written now: an edit makes an earlier id stale.
  doc->body.edit().body.items.push_back(oxml::CT_P{});
  // The id still names the body, which still exists, so the error says stale and not missing: a
  // caller can tell an outdated id from a wrong one.
  auto stale = resolve_story_source(*doc, (*stories)[0]);
  ASSERT_FALSE(stale);
  EXPECT_EQ(story_error_text(stale.error()), "story location for Body at /word/document.xml[0] is stale");
}

}  // namespace stories_test
}  // namespace tavro::document
