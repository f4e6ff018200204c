// Tests of src/document/comments/package_part_removal.cpp.
#include "document/comments/package_part_removal.h"

#include <gtest/gtest.h>

#include "document/ids/part_names.h"
#include "document/ids/relationship_types.h"
#include "document/word_package_fixture.h"

namespace tavro::document {
namespace package_part_removal_test {

using testing::add_main_relationship;
using testing::minimal_word_package;
using testing::opened_document;
using testing::relationship;

// Gives the ids in stored order. A main part without a relationship set gives an empty list, the
// same as an empty set, so a test that cares about the difference has to look at the set itself.
std::vector<std::string> main_relationship_ids(const WordDocument& doc) {
  std::vector<std::string> ids;
  if (const opc::RelationshipSet* set = opc::part_relationships(doc.package, doc.main_part_name))
    for (const opc::Relationship& r : set->relationships) ids.push_back(r.id);
  return ids;
}

// The five relationships differ from rId1 in one respect at a time: mode, type, letter case of the
// target, and the mode written out. Two of them go, rId1 and rId5.
TEST(RemoveDocumentPackagePart, OnlyInternalRelationshipsOfTheTypeToThePartGo) {
  opc::Package package = minimal_word_package();
  add_main_relationship(package, relationship("rId1", kCommentsRelationshipType, "comments.xml"));
  add_main_relationship(package, relationship("rId2", kCommentsRelationshipType, "comments.xml", "External"));
  add_main_relationship(package, relationship("rId3", kCommentsExtendedRelationshipType, "comments.xml"));
  // Differs from the removed part's name in letter case alone and stays, so targets are matched
  // case-sensitively.
  add_main_relationship(package, relationship("rId4", kCommentsRelationshipType, "Comments.xml"));
  // A mode written out as Internal counts the same as a mode left out, so this one goes together
  // with rId1.
  add_main_relationship(package, relationship("rId5", kCommentsRelationshipType, "comments.xml", "Internal"));
  // Another part's relationship to the removed part is not touched.
  package.relationships_by_part["/word/other.xml"].relationships.push_back(
      relationship("rId1", kCommentsRelationshipType, "comments.xml"));
  package.content_types.overrides["/word/comments.xml"] = std::string(kCommentsContentType);
  WordDocument doc = opened_document(std::move(package));
  // The part itself is not in the package: the relationships and override still go.
  remove_document_package_part(doc, "/word/comments.xml", kCommentsRelationshipType);
  EXPECT_EQ(main_relationship_ids(doc), (std::vector<std::string>{"rId2", "rId3", "rId4"}));
  EXPECT_FALSE(doc.package.content_types.overrides.contains("/word/comments.xml"));
  EXPECT_EQ(opc::part_relationships(doc.package, "/word/other.xml")->relationships.size(), 1u);
  // The inventory of ids in use has to follow the relationship set: the ids of removed
  // relationships leave it, and that of a kept one stays.
  const NameSet& ids = doc.identifier_inventory.relationship_ids.at("/word/document.xml");
  EXPECT_FALSE(ids.contains("rId1") || ids.contains("rId5"));
  EXPECT_TRUE(ids.contains("rId2"));
}

TEST(RemoveDocumentPackagePart, TheLastRelationshipTakesItsSetAndAnEditsNameIsFreeAgain) {
  WordDocument doc = opened_document(minimal_word_package());
  auto name = allocate_part_name(doc.identifier_inventory, "/word/comments.xml");
  ASSERT_TRUE(name);
  // The part is added after the document was opened, so its name comes from the inventory and not
  // from the package as read. That is what lets the name become free again below.
  opc::put_part(doc.package, *name, "<x/>");
  opc::part_relationships_or_insert(doc.package, doc.main_part_name)
      .relationships.push_back(relationship("rId1", kCommentsRelationshipType, "comments.xml"));
  // Gives the removed part a relationship set of its own, which has to go with the part.
  opc::part_relationships_or_insert(doc.package, *name)
      .relationships.push_back(relationship("rId1", kImageRelationshipType, "media/x.png"));
  remove_document_package_part(doc, *name, kCommentsRelationshipType);
  EXPECT_FALSE(opc::part_data(doc.package, *name));
  EXPECT_EQ(opc::part_relationships(doc.package, *name), nullptr);
  // The set is expected to be erased, not left behind empty; main_relationship_ids could not tell
  // the two apart.
  EXPECT_EQ(opc::part_relationships(doc.package, doc.main_part_name), nullptr);
  auto again = allocate_part_name(doc.identifier_inventory, "/word/comments.xml");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, "/word/comments.xml");
}

// The counterpart of the test above: here the part was in the package when the document was
// opened, so removing it does not release its name and the next allocation gives the numbered
// variant.
TEST(RemoveDocumentPackagePart, ANameThePackageHadStaysTaken) {
  opc::Package package = minimal_word_package();
  testing::add_part(package, "/word/comments.xml", "<x/>");
  WordDocument doc = opened_document(std::move(package));
  remove_document_package_part(doc, "/word/comments.xml", kCommentsRelationshipType);
  auto again = allocate_part_name(doc.identifier_inventory, "/word/comments.xml");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, "/word/comments1.xml");
}

// An edit that creates a comments part may give its relationship an id that the
// stored main part already names (a reference dangling in the file); removing the part
// again keeps that relationship and its id.
TEST(RemoveDocumentPackagePart, ARelationshipTheStoredContentNamesStays) {
  // The pass without the hyperlink is the control: the same steps then remove rId9, which shows
  // that the reference in the body is what keeps it.
  for (const bool referenced : {true, false}) {
    const std::string body = referenced ? "<w:p><w:hyperlink r:id=\"rId9\"/></w:p>" : "<w:p/>";
    WordDocument doc = opened_document(minimal_word_package(testing::main_part_xml(body)));
    auto name = allocate_part_name(doc.identifier_inventory, "/word/comments.xml");
    ASSERT_TRUE(name);
    opc::put_part(doc.package, *name, "<x/>");
    opc::part_relationships_or_insert(doc.package, doc.main_part_name)
        .relationships.push_back(relationship("rId9", kCommentsRelationshipType, "comments.xml"));
    // The relationship was pushed straight into the set, so its id is entered in the inventory by
    // hand. The unreferenced pass can then show that removal takes the id out again.
    doc.identifier_inventory.relationship_ids["/word/document.xml"].insert("rId9");
    remove_document_package_part(doc, *name, kCommentsRelationshipType);
    EXPECT_FALSE(opc::part_data(doc.package, *name)) << referenced;
    EXPECT_EQ(main_relationship_ids(doc), referenced ? std::vector<std::string>{"rId9"} : std::vector<std::string>{})
        << referenced;
    const auto& ids = doc.identifier_inventory.relationship_ids;
    // Uses find because the main part's entry may be gone along with its last id; a missing entry
    // and an entry without rId9 both count as the id being free.
    const auto main_ids = ids.find("/word/document.xml");
    EXPECT_EQ(main_ids != ids.end() && main_ids->second.contains("rId9"), referenced);
  }
}

// The registry is filled at the first removal, from the main part's stored bytes: an
// edit of the body before it (here one that drops the reference) does not change what
// counts as named.
TEST(RemoveDocumentPackagePart, TheStoredContentCountsAfterABodyEdit) {
  WordDocument doc =
      opened_document(minimal_word_package(testing::main_part_xml("<w:p><w:hyperlink r:id=\"rId9\"/></w:p>")));
  // Opening the document does not scan for referenced ids; the flag turns true at the removal
  // below.
  EXPECT_FALSE(doc.identifier_inventory.referenced_relationship_ids_scanned);
  // Empties the body model, hyperlink included, while the stored bytes of the main part still name
  // rId9. A scan of the model at this point would find no reference and let the relationship go.
  doc.body.edit().body.items.clear();
  auto name = allocate_part_name(doc.identifier_inventory, "/word/comments.xml");
  ASSERT_TRUE(name);
  opc::put_part(doc.package, *name, "<x/>");
  opc::part_relationships_or_insert(doc.package, doc.main_part_name)
      .relationships.push_back(relationship("rId9", kCommentsRelationshipType, "comments.xml"));
  remove_document_package_part(doc, *name, kCommentsRelationshipType);
  EXPECT_TRUE(doc.identifier_inventory.referenced_relationship_ids_scanned);
  EXPECT_EQ(main_relationship_ids(doc), std::vector<std::string>{"rId9"});
}

}  // namespace package_part_removal_test
}  // namespace tavro::document
