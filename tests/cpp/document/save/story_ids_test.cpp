/*
 * Puts a header part into the state an edit would leave it in and checks how its relationship ids
 * and drawing ids are renumbered. A helper loads the package first and only then swaps in the
 * edited bytes and relationships, so the ids as read and the ids now held can differ. Each test
 * then records in the identifier inventory what counts as authored, calls the renumbering with a
 * set of drawing ids in use, and compares the header bytes, the relationship list or the whole
 * document. Input and expected XML come from the same string builders, so a mismatch can only lie
 * in the ids.
 */
#include "document/save/story_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "document/ids/relationship_types.h"
#include "document/open/load_document.h"
#include "document/word_package_fixture.h"

namespace tavro::document {
namespace story_ids_test {

using testing::add_part;
using testing::minimal_word_package;
using testing::relationship;

constexpr std::string_view kHeader = "/word/header1.xml";
constexpr std::string_view kHyperlinkType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

// Declares the prefixes on the root, so that `r:id` and `r:embed` in the content resolve to the
// relationships namespace without any outside scope.
std::string header_xml(std::string_view content) {
  return str_cat({"<w:hdr xmlns:w=\"", testing::kW,
                  "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                  "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                  "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">",
                  content, "</w:hdr>"});
}

// Carries ids from two separate number spaces: `doc_pr_id` is checked against the drawing id set,
// `embed` against the header's relationships.
std::string picture(std::string_view doc_pr_id, std::string_view embed) {
  return str_cat({"<w:p><w:r><w:drawing><wp:inline><wp:docPr id=\"", doc_pr_id,
                  "\" name=\"p\"/><a:graphic><a:graphicData><a:blip r:embed=\"", embed,
                  "\"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>"});
}

std::string link(std::string_view id) { return str_cat({"<w:p><w:hyperlink r:id=\"", id, "\"/></w:p>"}); }

// A document whose header part, with `read_ids` as its relationships, was read with
// the package; `header_now` and `relationships_now` are what editing left there.
WordDocument document_with_header(const std::vector<std::string>& read_ids, std::string header_now,
                                  std::vector<opc::Relationship> relationships_now) {
  // Loading has to come before the two replacements at the end: the inventory then reflects
  // `read_ids`, while the package holds what editing left. Swapped, the edited ids would pass for
  // ids that were read.
  opc::Package package = minimal_word_package();
  add_part(package, std::string(kHeader), header_xml(""));
  for (const std::string& id : read_ids)
    package.relationships_by_part[std::string(kHeader)].relationships.push_back(
        relationship(id, kHyperlinkType, "http://example.com/" + id, "External"));
  auto doc = load_document_from_package(std::move(package));
  EXPECT_TRUE(doc) << error_text(doc.error());
  opc::put_part(doc->package, kHeader, std::move(header_now));
  opc::part_relationships_or_insert(doc->package, kHeader).relationships = std::move(relationships_now);
  return std::move(*doc);
}

// The pointer can be dereferenced because document_with_header inserts a relationship set for the
// header even when the list it is given is empty.
const std::vector<opc::Relationship>& header_relationships(const WordDocument& doc) {
  return opc::part_relationships(doc.package, kHeader)->relationships;
}

// Keeps the list order, so comparisons check the position of each relationship as well as its id.
std::vector<std::string> ids_of(const std::vector<opc::Relationship>& list) {
  std::vector<std::string> ids;
  for (const opc::Relationship& r : list) ids.push_back(r.id);
  return ids;
}

// The first link names rId7, which becomes rId0; the picture's rId3 becomes rId1, and the second
// link reuses rId0. The list is reordered to match, so the link's relationship moves from second
// place to first.
TEST(StoryIds, AuthoredNewStoryNumbersFromZeroInReferenceOrder) {
  WordDocument doc = document_with_header(
      {}, header_xml(link("rId7") + picture("5", "rId3") + link("rId7")),
      {relationship("rId3", kImageRelationshipType, "media/a.png"),
       relationship("rId7", kHyperlinkType, "http://x", "External")});
  // The header was loaded with the package, so any as-read entry is dropped and the part is marked
  // as authored; it then counts as a story that editing created.
  doc.identifier_inventory.relationship_ids_as_read.erase(std::string(kHeader));
  doc.identifier_inventory.authored_stories.insert(std::string(kHeader));
  IdSetU32 drawing_ids = {5, 8};
  ASSERT_TRUE(renumber_authored_story_ids(doc, {std::string(kHeader)}, drawing_ids));

  EXPECT_EQ(ids_of(header_relationships(doc)), (std::vector<std::string>{"rId0", "rId1"}));
  EXPECT_EQ(header_relationships(doc)[0].target, "http://x");  // the old rId7, first referenced
  EXPECT_EQ(header_relationships(doc)[1].target, "media/a.png");
  // Every drawing of an authored story gets a new id above those in use.
  EXPECT_EQ(*opc::part_data(doc.package, kHeader), header_xml(link("rId0") + picture("9", "rId1") + link("rId0")));
  // 8 was the highest id in use, so the picture's 5 became 9, and the caller's set now holds it
  // for later allocations.
  EXPECT_EQ(drawing_ids.count(9), 1u);
}

TEST(StoryIds, AuthoredRelationshipsOfAReadStory) {
  // Read with rId1, rId2 and rId9; editing added rId3 (a picture) and rId4 (a link),
  // while rId10 was already taken by an unrelated relationship.
  WordDocument doc = document_with_header(
      {"rId1", "rId2", "rId9"}, header_xml(picture("4", "rId3") + link("rId1") + link("rId4") + picture("2", "rId1")),
      {relationship("rId1", kHyperlinkType, "http://a", "External"),
       relationship("rId4", kHyperlinkType, "http://d", "External"),
       relationship("rId3", kImageRelationshipType, "media/new.png"),
       relationship("rId10", kHyperlinkType, "http://t", "External"),
       relationship("rId5", kHyperlinkType, "http://unreferenced", "External")});
  doc.identifier_inventory.authored_relationship_ids[std::string(kHeader)] = {"rId3", "rId4", "rId5"};
  // The authored picture's own 4 does not count as in use when its replacement is chosen. That
  // leaves 1 and 2, so the new id is 3 and not 5.
  IdSetU32 drawing_ids = {1, 2, 4};
  ASSERT_TRUE(renumber_authored_story_ids(doc, {std::string(kHeader)}, drawing_ids));

  // rId3 -> rId11 and rId4 -> rId12 (rId10 is taken); the two take ascending ids in
  // the positions they held; rId5, which the XML does not reference, keeps its id.
  EXPECT_EQ(ids_of(header_relationships(doc)), (std::vector<std::string>{"rId1", "rId11", "rId12", "rId10", "rId5"}));
  EXPECT_EQ(header_relationships(doc)[1].target, "media/new.png");
  // Only the authored picture gets a new drawing id, above the others still in use.
  EXPECT_EQ(*opc::part_data(doc.package, kHeader),
            header_xml(picture("3", "rId11") + link("rId1") + link("rId12") + picture("2", "rId1")));
  // The inventory must follow the renaming, or it would go on naming rId3 and rId4, which the
  // header no longer holds.
  EXPECT_EQ(doc.identifier_inventory.authored_relationship_ids.at(std::string(kHeader)),
            (NameSet{"rId11", "rId12", "rId5"}));
}

// Only rId4 was read, so numbering starts at rId5, and the authored ids themselves do not block
// it. By reference order rId6 becomes rId5 and rId5 becomes rId6. Replacing them one after the
// other would fail: after rId6 to rId5, changing every rId5 to rId6 would leave both links on
// rId6.
TEST(StoryIds, ExchangedIdsAreRewrittenConsistently) {
  WordDocument doc = document_with_header({"rId4"}, header_xml(link("rId6") + link("rId5")),
                                          {relationship("rId5", kHyperlinkType, "http://five", "External"),
                                           relationship("rId6", kHyperlinkType, "http://six", "External")});
  doc.identifier_inventory.authored_relationship_ids[std::string(kHeader)] = {"rId5", "rId6"};
  IdSetU32 drawing_ids;
  ASSERT_TRUE(renumber_authored_story_ids(doc, {std::string(kHeader)}, drawing_ids));
  EXPECT_EQ(*opc::part_data(doc.package, kHeader), header_xml(link("rId5") + link("rId6")));
  EXPECT_EQ(ids_of(header_relationships(doc)), (std::vector<std::string>{"rId5", "rId6"}));
  // The relationships trade places too, so that ids ascend in the list while each link still leads
  // to its old target.
  EXPECT_EQ(header_relationships(doc)[0].target, "http://six");
}

TEST(StoryIds, StoriesWithoutAuthoredContentAreLeftAlone) {
  // Malformed XML proves the part is never read.
  WordDocument doc = document_with_header({"rId1"}, "<not xml", {});
  // An entry with an empty set means the same as no entry: nothing here was authored.
  doc.identifier_inventory.authored_relationship_ids[std::string(kHeader)] = {};
  const WordDocument before = doc;
  IdSetU32 drawing_ids = {3};
  // A listed part that does not exist is no error as long as nothing marks it as authored.
  ASSERT_TRUE(renumber_authored_story_ids(doc, {std::string(kHeader), "/word/missing.xml"}, drawing_ids));
  EXPECT_EQ(doc, before);
  EXPECT_EQ(drawing_ids, (IdSetU32{3}));

  // Once marked as authored, the same absent part must be reported, since its ids cannot be
  // renumbered.
  doc.identifier_inventory.authored_stories.insert("/word/missing.xml");
  auto missing = renumber_authored_story_ids(doc, {"/word/missing.xml"}, drawing_ids);
  ASSERT_FALSE(missing);
  EXPECT_EQ(error_text(missing.error()), "story part /word/missing.xml is missing");
}

}  // namespace story_ids_test
}  // namespace tavro::document
