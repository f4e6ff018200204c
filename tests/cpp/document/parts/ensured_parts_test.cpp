/*
 * Checks how a loaded document gains the parts and relationships it lacks. The tests build a small
 * package, load it, call an ensure or add function, then read back the relationships, the content
 * type overrides and the fields of the document. A fitting internal relationship is reused;
 * otherwise a free part name and a free relationship id are chosen. Most packages are filled
 * before loading, so that the loader sees the same state as the call under test.
 */
#include "document/parts/ensured_parts.h"

#include <gtest/gtest.h>

#include "document/ids/relationship_types.h"
#include "document/open/load_document.h"
#include "document/word_package_fixture.h"

namespace tavro::document {
namespace ensured_parts_test {

using testing::add_main_relationship;
using testing::add_part;
using testing::minimal_word_package;
using testing::relationship;

// Takes the package by value and moves it on into the document. The error text is evaluated only
// when the expectation fails, so reading doc.error() there does not touch a successful result.
WordDocument opened(opc::Package package) {
  auto doc = load_document_from_package(std::move(package));
  EXPECT_TRUE(doc) << error_text(doc.error());
  return std::move(*doc);
}

// Returns a reference into the document's own package, not a copy. A reference to one of its
// elements, such as the one taken with back() below, holds only until another relationship is
// added.
const std::vector<opc::Relationship>& main_relationships(const WordDocument& doc) {
  return opc::part_relationships(doc.package, doc.main_part_name)->relationships;
}

TEST(EnsuredParts, StylesTakeAFreeNameAndAPlaceholder) {
  // /Word/Styles.XML exists but no styles relationship leads to it.
  opc::Package package = minimal_word_package();
  // Part names are compared without regard to case, so this part occupies /word/styles.xml and the
  // new one has to become styles1.xml.
  add_part(package, "/Word/Styles.XML", "<x/>");
  // A theme relationship already holds the placeholder id, which forces the suffix 1 on the id of
  // the new styles relationship.
  add_main_relationship(package, relationship("tavroDeferredStyles", kThemeRelationshipType, "theme1.xml"));
  // This one has the styles type but points outside the package, so it cannot stand for a styles
  // part and is not reused.
  add_main_relationship(package, relationship("rId1", kStylesRelationshipType, "http://x/s.xml", "External"));
  WordDocument doc = opened(std::move(package));
  auto name = ensure_main_related_part(doc, doc.styles_part_name, "/word/styles.xml", kStylesRelationshipType,
                                       kStylesContentType);
  ASSERT_TRUE(name) << error_text(name.error());
  EXPECT_EQ(*name, "/word/styles1.xml");
  const opc::Relationship& added = main_relationships(doc).back();
  EXPECT_EQ(added.id, "tavroDeferredStyles1");
  // The target is written relative to the folder of the main part, /word/, so only the file name
  // remains.
  EXPECT_EQ(added.target, "styles1.xml");
  EXPECT_FALSE(added.target_mode);
  EXPECT_EQ(doc.package.content_types.overrides.at("/word/styles1.xml"), kStylesContentType);
  // The theme and external relationships stay beside the new one.
  EXPECT_EQ(main_relationships(doc).size(), 3u);

  // Ensuring again finds the relationship: nothing is added.
  ASSERT_TRUE(ensure_main_related_part(doc, name.value(), "/word/styles.xml", kStylesRelationshipType,
                                       kStylesContentType));
  EXPECT_EQ(main_relationships(doc).size(), 3u);
}

// A part the package holds keeps the Override it was read with; a part the package
// lacks gets the ensured type, whatever override a stale entry gave it.
TEST(EnsuredParts, OverrideOfAStoredPartIsKept) {
  // The spelling must differ from kCommentsExtendedContentType, or the check at the end could not
  // tell a kept override from a rewritten one.
  constexpr std::string_view kOtherSpelling =
      "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml";
  opc::Package package = minimal_word_package();
  // This part is stored together with its override, whereas /word/comments.xml below gets an
  // override with no part behind it.
  add_part(package, "/word/commentsExtended.xml", "<x/>", std::string(kOtherSpelling));
  package.content_types.overrides["/word/comments.xml"] = "application/xml";
  WordDocument doc = opened(std::move(package));
  ASSERT_TRUE(add_main_part_relationship(doc, "/word/commentsExtended.xml", kCommentsExtendedRelationshipType,
                                         kCommentsExtendedContentType));
  ASSERT_TRUE(add_main_part_relationship(doc, "/word/comments.xml", kCommentsRelationshipType, kCommentsContentType));
  EXPECT_EQ(doc.package.content_types.overrides.at("/word/commentsExtended.xml"), kOtherSpelling);
  EXPECT_EQ(doc.package.content_types.overrides.at("/word/comments.xml"), kCommentsContentType);
}

TEST(EnsuredParts, AStrictRelationshipIsReused) {
  opc::Package package = minimal_word_package();
  add_part(package, "/word/styles.xml", testing::word_part_xml("styles"));
  // This is the relationship type of the Strict form of the format, while the call below asks with
  // kStylesRelationshipType. The two have to count as the same type, or a second styles
  // relationship would be added.
  add_main_relationship(package, relationship("rId1", "http://purl.oclc.org/ooxml/officeDocument/relationships/styles",
                                              "styles.xml"));
  WordDocument doc = opened(std::move(package));
  ASSERT_EQ(doc.styles_part_name, "/word/styles.xml");
  auto name = ensure_main_related_part(doc, doc.styles_part_name, "/word/styles.xml", kStylesRelationshipType,
                                       kStylesContentType);
  ASSERT_TRUE(name) << error_text(name.error());
  EXPECT_EQ(*name, "/word/styles.xml");
  EXPECT_EQ(main_relationships(doc).size(), 1u);
}

TEST(EnsuredParts, ExhaustedAndDuplicateIds) {
  opc::Package full = minimal_word_package();
  // The number is 2^32 - 1, the largest an unsigned 32-bit integer holds, so no higher one is
  // left. The call fails even though a styles relationship takes a placeholder id, as the first
  // test shows.
  add_main_relationship(full, relationship("rId4294967295", kThemeRelationshipType, "theme1.xml"));
  WordDocument doc = opened(std::move(full));
  auto styles = ensure_main_related_part(doc, std::nullopt, "/word/styles.xml", kStylesRelationshipType,
                                         kStylesContentType);
  ASSERT_FALSE(styles);
  EXPECT_EQ(error_text(styles.error()), "relationship id range is exhausted");

  WordDocument dup = opened(minimal_word_package());
  // The duplicates go in after loading, so the ensure call is what has to find them. It adds a
  // package relationship, yet still refuses because of a clash among those of the main part.
  add_main_relationship(dup.package, relationship("rId3", kThemeRelationshipType, "a.xml"));
  add_main_relationship(dup.package, relationship("rId3", kThemeRelationshipType, "b.xml"));
  auto core = ensure_core_properties_part(dup);
  ASSERT_FALSE(core);
  EXPECT_EQ(error_text(core.error()), "duplicate relationship id rId3 in owner /word/document.xml");
}

TEST(EnsuredParts, PackageParts) {
  // A core-properties part with its relationship is kept: same name, no new relationship.
  opc::Package package = minimal_word_package();
  add_part(package, "/docProps/core.xml", "<x/>");
  package.package_relationships.relationships.push_back(
      relationship("rId2", kCorePropertiesRelationshipType, "docProps/core.xml"));
  package.package_relationships.relationships.push_back(
      relationship("rId3", kAppPropertiesRelationshipType, "http://x/app.xml", "External"));
  WordDocument doc = opened(std::move(package));
  ASSERT_EQ(*ensure_core_properties_part(doc), "/docProps/core.xml");
  // The minimal package brings one relationship of its own, and the two pushed above make three.
  EXPECT_EQ(doc.package.package_relationships.relationships.size(), 3u);
  EXPECT_EQ(doc.package.content_types.overrides.at("/docProps/core.xml"), kCorePropertiesContentType);

  // An external relationship of the type is not reused.
  ASSERT_EQ(*ensure_app_properties_part(doc), "/docProps/app.xml");
  // The new name is also stored in the document's own field, which has to agree with the package.
  EXPECT_EQ(doc.app_properties_part_name, "/docProps/app.xml");
  const opc::Relationship& added = doc.package.package_relationships.relationships.back();
  // The new id is one above the highest number in use, here rId3, and the target is relative to
  // the package root, so it has no leading slash.
  EXPECT_EQ(added.id, "rId4");
  EXPECT_EQ(added.target, "docProps/app.xml");
}

TEST(EnsuredParts, MainPartRelationshipWithARealId) {
  WordDocument doc = opened(minimal_word_package());
  add_part(doc.package, "/word/comments.xml", "<x/>");
  ASSERT_TRUE(add_main_part_relationship(doc, "/word/comments.xml", kCommentsRelationshipType, kCommentsContentType));
  // No such part is stored, and the relationship is added all the same.
  ASSERT_TRUE(add_main_part_relationship(doc, "/customXml/c.xml", kCommentsRelationshipType, kCommentsContentType));
  const auto& rels = main_relationships(doc);
  ASSERT_EQ(rels.size(), 2u);
  // With no numbered id on the main part, counting starts at rId0. These relationships get real
  // ids at once, not placeholders.
  EXPECT_EQ(rels[0].id, "rId0");
  EXPECT_EQ(rels[0].target, "comments.xml");
  EXPECT_EQ(rels[1].id, "rId1");
  // A part inside /word/ gets a relative target, one outside it keeps its absolute name.
  EXPECT_EQ(rels[1].target, "/customXml/c.xml");
  // The inventory lists ids by owning part and has to gain each id that is given out.
  EXPECT_EQ(doc.identifier_inventory.modelled_relationship_ids["/word/document.xml"], (NameSet{"rId0", "rId1"}));
}

}  // namespace ensured_parts_test
}  // namespace tavro::document
