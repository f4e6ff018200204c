/*
 * Checks reload_document_via_package, which builds a fresh WordDocument by reading the package of
 * an existing one. The document is first serialized, so that its package holds the models; the
 * reload must then give equal models. State that cannot be read from the package, such as pending
 * relationship ids and created-part flags, is carried over, with ids and story names the package
 * no longer has left out. A part that does not parse makes the reload fail.
 */
#include "document/save/reload_document.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ascii.h"
#include "document/save/save_fixture.h"

namespace tavro::document {
namespace reload_document_test {

using testing::full_word_package;
using testing::open_fixture;

constexpr std::string_view kMain = "/word/document.xml";

// Serializing first matters because the reload reads the package: a model not yet written there
// would come back in its older state.
WordDocument serialized(opc::Package package) {
  WordDocument document = open_fixture(std::move(package));
  auto written = serialize_document_to_package(document);
  EXPECT_TRUE(written.ok()) << error_text(written.error());
  return document;
}

TEST(ReloadDocument, ModelsSurvive) {
  const WordDocument before = serialized(full_word_package());
  auto reloaded = reload_document_via_package(before);
  ASSERT_TRUE(reloaded.ok()) << error_text(reloaded.error());
  EXPECT_EQ(reloaded->body, before.body);
  EXPECT_EQ(reloaded->styles, before.styles);
  EXPECT_EQ(reloaded->numbering, before.numbering);
  EXPECT_EQ(reloaded->settings, before.settings);
  EXPECT_EQ(reloaded->footnotes, before.footnotes);
  EXPECT_EQ(reloaded->comments, before.comments);
  EXPECT_EQ(reloaded->comments_extended, before.comments_extended);
  EXPECT_EQ(reloaded->core_properties, before.core_properties);
  EXPECT_EQ(reloaded->identifier_inventory.relationship_ids_as_read,
            before.identifier_inventory.relationship_ids_as_read);
  EXPECT_EQ(reloaded->identifier_inventory.comment_ids_as_read, before.identifier_inventory.comment_ids_as_read);
}

TEST(ReloadDocument, CarriesOnlyWhatThePackageStillHas) {
  WordDocument document = serialized(full_word_package());
  // The inventory is keyed by the lowercase part name, while the package lookup below is given
  // kMain itself.
  const std::string main = ascii_lowercase(kMain);
  IdentifierInventory& inventory = document.identifier_inventory;
  // operator[] adds an empty set for an unknown key, so a wrong key fails this check.
  ASSERT_TRUE(inventory.relationship_ids_as_read[main].contains("rId8"));
  // A caller removed the header relationship from the package text.
  auto& relationships = opc::part_relationships_mut(document.package, kMain)->relationships;
  // Only the package loses rId8. The inventory still lists it, which shows below that the ids as
  // read are rebuilt and not copied.
  std::erase_if(relationships, [](const opc::Relationship& r) { return r.id == "rId8"; });
  // Two placeholders pending: one the package still has, one it lost.
  relationships.push_back(testing::relationship("tavroDeferredKept", kStylesRelationshipType, "styles.xml"));
  inventory.pending_relationship_ids[main] = {"tavroDeferredKept", "tavroDeferredGone"};
  inventory.toc_bookmark_names = {"_Toc1"};
  inventory.authored_stories = {"/word/Header1.xml", "/word/header9.xml"};
  document.comments_part_created = true;
  document.package_signature_invalidated = true;

  // The document is moved from, so the checks below compare with literals.
  auto reloaded = reload_document_via_package(std::move(document));
  ASSERT_TRUE(reloaded.ok()) << error_text(reloaded.error());
  const IdentifierInventory& fresh = reloaded->identifier_inventory;
  EXPECT_FALSE(fresh.relationship_ids_as_read.at(main).contains("rId8"));
  EXPECT_TRUE(fresh.relationship_ids_as_read.at(main).contains("rId1"));
  EXPECT_EQ(fresh.pending_relationship_ids.at(main), NameSet{"tavroDeferredKept"});
  EXPECT_EQ(fresh.toc_bookmark_names, NameSet{"_Toc1"});
  // The surviving name keeps its capital H.
  EXPECT_EQ(fresh.authored_stories, NameSet{"/word/Header1.xml"});
  EXPECT_TRUE(reloaded->comments_part_created);
  EXPECT_FALSE(reloaded->comments_extended_part_created);
  // The flag is the one the document had, though the package carries no marker.
  EXPECT_TRUE(reloaded->package_signature_invalidated);
}

TEST(ReloadDocument, PartBrokenByTextEditFailsTheLoad) {
  WordDocument document = serialized(full_word_package());
  // The models in memory are still intact, so the failure can only come from reading the package
  // text, and the message names the part.
  opc::put_part(document.package, "/word/styles.xml", "<w:styles");
  auto reloaded = reload_document_via_package(std::move(document));
  ASSERT_FALSE(reloaded.ok());
  EXPECT_TRUE(error_text(reloaded.error()).starts_with("OXML parsing error: /word/styles.xml: "))
      << error_text(reloaded.error());
}

}  // namespace reload_document_test
}  // namespace tavro::document
