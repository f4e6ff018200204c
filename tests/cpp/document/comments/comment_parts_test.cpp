// Tests of src/document/comments/comment_parts.cpp.
#include "document/comments/comment_parts.h"

#include <gtest/gtest.h>

#include "document/ids/relationship_types.h"
#include "document/word_package_fixture.h"

namespace tavro::document {
namespace comment_parts_test {

using testing::add_main_related_part;
using testing::add_part;
using testing::minimal_word_package;
using testing::opened_document;
using testing::word_part_xml;

// The main part must already have a relationship set when this runs, because the pointer is
// dereferenced without a null check. The tests here call it after add_comment_part_relationships
// has succeeded.
size_t relationships_of_type(const WordDocument& doc, std::string_view type) {
  size_t n = 0;
  for (const opc::Relationship& r : opc::part_relationships(doc.package, doc.main_part_name)->relationships)
    n += r.rel_type == type ? 1 : 0;
  return n;
}

TEST(EnsureCommentParts, NamesNewPartsAndRelatesThemOnce) {
  WordDocument doc = opened_document(minimal_word_package());
  ASSERT_TRUE(ensure_comment_parts(doc));
  EXPECT_EQ(doc.comments_part_name, "/word/comments.xml");
  EXPECT_EQ(doc.comments_extended_part_name, "/word/commentsExtended.xml");
  EXPECT_TRUE(doc.comments && doc.comments_extended);
  EXPECT_TRUE(doc.comments_part_created && doc.comments_extended_part_created);
  // The second pass finds both relationships in place and must succeed without adding more; the
  // counts below would read 2 if it appended blindly.
  for (int pass = 0; pass < 2; ++pass) ASSERT_TRUE(add_comment_part_relationships(doc));
  EXPECT_EQ(relationships_of_type(doc, kCommentsRelationshipType), 1u);
  EXPECT_EQ(relationships_of_type(doc, kCommentsExtendedRelationshipType), 1u);
  // The at lookup throws when a part has no override, so these lines also fail if no content type
  // was registered.
  EXPECT_EQ(doc.package.content_types.overrides.at("/word/comments.xml"), kCommentsContentType);
  EXPECT_EQ(doc.package.content_types.overrides.at("/word/commentsExtended.xml"), kCommentsExtendedContentType);
}

TEST(EnsureCommentParts, TakenNamesGiveNumberedVariants) {
  opc::Package package = minimal_word_package();
  add_part(package, "/word/comments.xml", "<x/>");
  add_part(package, "/word/commentsExtended.xml", "<x/>");
  WordDocument doc = opened_document(std::move(package));
  // The stub parts take up the default names before the document is opened. New parts then get the
  // first free number, 1, and the stubs are not adopted as comments parts.
  ASSERT_TRUE(ensure_comment_parts(doc));
  EXPECT_EQ(doc.comments_part_name, "/word/comments1.xml");
  EXPECT_EQ(doc.comments_extended_part_name, "/word/commentsExtended1.xml");
}

TEST(EnsureCommentParts, APartReadFromThePackageKeepsItsName) {
  opc::Package package = minimal_word_package();
  add_main_related_part(package, "rId5", kCommentsRelationshipType, "notes/remarks.xml", word_part_xml("comments"));
  WordDocument doc = opened_document(std::move(package));
  ASSERT_TRUE(ensure_comment_parts(doc));
  // The target notes/remarks.xml is relative to the folder of /word/document.xml, which gives
  // /word/notes/remarks.xml.
  EXPECT_EQ(doc.comments_part_name, "/word/notes/remarks.xml");
  EXPECT_FALSE(doc.comments_part_created);
  // The relationship rId5 from the package already serves this part, so the call must recognise it
  // and leave the count at 1.
  ASSERT_TRUE(add_comment_part_relationships(doc));
  EXPECT_EQ(relationships_of_type(doc, kCommentsRelationshipType), 1u);
}

TEST(AddCommentPartRelationships, MissingNamesAreRefusedBeforeAnythingIsAdded) {
  WordDocument doc = opened_document(minimal_word_package());
  const WordDocument before = doc;
  auto missing = add_comment_part_relationships(doc);
  ASSERT_FALSE(missing);
  EXPECT_EQ(error_text(missing.error()), "comments part name is missing");
  doc.comments_part_name = "/word/comments.xml";
  missing = add_comment_part_relationships(doc);
  ASSERT_FALSE(missing);
  EXPECT_EQ(error_text(missing.error()), "comments-extended part name is missing");
  // Undoes the test's own assignment, so the comparison with the copy catches a change made by
  // either refused call, such as a comments relationship added before the second name was checked.
  doc.comments_part_name.reset();
  EXPECT_EQ(doc, before);
}

}  // namespace comment_parts_test
}  // namespace tavro::document
