// Tests of src/document/comments/comment_operations.cpp and detail/comment_edit.cpp.
#include "document/comments/comment_operations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "document/ids/relationship_types.h"
#include "document/integrity/package_signature.h"
#include "document/open/load_document.h"
#include "document/save/serialize_document.h"
#include "document/word_package_fixture.h"
#include "oxml/body/paragraph_writer.h"
#include "oxml/comments/comments_part.h"
#include "xml/writer.h"

namespace tavro::document {
namespace comment_operations_test {

using testing::add_main_related_part;
using testing::main_part_xml;
using testing::minimal_word_package;
using testing::opened_document;

// Two runs give the run positions 0, 1 and 2: before, between and after them. The writer gives
// this text back exactly, so tests can compare whole paragraphs.
constexpr std::string_view kTwoRuns = "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>";
constexpr std::string_view kW14 = "http://schemas.microsoft.com/office/word/2010/wordml";
constexpr std::string_view kW15 = "http://schemas.microsoft.com/office/word/2012/wordml";

WordDocument opened_body(std::string_view body) {
  return opened_document(minimal_word_package(main_part_xml(body)));
}

// Writes one body item back to XML. The index counts all body items, tables included, and the item
// must be a paragraph, or std::get throws.
std::string paragraph_xml(const WordDocument& doc, size_t index) {
  std::string out;
  xml::Writer writer(out);
  EXPECT_TRUE(oxml::write_paragraph(writer, std::get<oxml::CT_P>(doc.body->body.items[index]), std::nullopt));
  return out;
}

// Builds a range from the body index and run index of its start, then those of its end. A run
// index is a position between runs, so it may equal the run count: (0, 0, 0, 2) covers both runs
// of kTwoRuns.
CommentRange range(size_t sb, size_t sr, size_t eb, size_t er) { return {{sb, sr}, {eb, er}}; }

// Counts the main part's relationships of one type; a main part with no relationship set counts as
// 0.
size_t relationships_of_type(const WordDocument& doc, std::string_view type) {
  size_t n = 0;
  if (const opc::RelationshipSet* set = opc::part_relationships(doc.package, doc.main_part_name))
    for (const opc::Relationship& r : set->relationships) n += r.rel_type == type ? 1 : 0;
  return n;
}

// A package with a comments part (comments 5, 6 and 7, 6 answering 5, 7 answering 6)
// and a commentsExtended part, both read from the file.
WordDocument threaded_document() {
  // Only comment 5 has marks in the body; its replies 6 and 7 exist just in the comments part.
  opc::Package package = minimal_word_package(main_part_xml(
      "<w:p><w:commentRangeStart w:id=\"5\"/><w:r><w:t>a</w:t></w:r><w:commentRangeEnd w:id=\"5\"/>"
      "<w:r><w:commentReference w:id=\"5\"/></w:r></w:p>"));
  // The w14:paraId of a comment's paragraph is the key by which the commentsExtended part refers
  // to it, so A, B and C below stand for comments 5, 6 and 7.
  const std::string comment = str_cat(
      {"<w:comments xmlns:w=\"", testing::kW, "\" xmlns:w14=\"", kW14, "\">",
       "<w:comment w:id=\"5\" w:author=\"A\"><w:p w14:paraId=\"0000000A\"><w:r><w:t>one</w:t></w:r></w:p></w:comment>",
       "<w:comment w:id=\"6\" w:author=\"B\"><w:p w14:paraId=\"0000000B\"><w:r><w:t>two</w:t></w:r></w:p></w:comment>",
       "<w:comment w:id=\"7\" w:author=\"C\"><w:p w14:paraId=\"0000000C\"><w:r><w:t>three</w:t></w:r></w:p></w:comment>",
       "</w:comments>"});
  const std::string extended =
      str_cat({"<w15:commentsEx xmlns:w15=\"", kW15, "\"><w15:commentEx w15:paraId=\"0000000A\"/>",
               "<w15:commentEx w15:paraId=\"0000000B\" w15:paraIdParent=\"0000000A\"/>",
               "<w15:commentEx w15:paraId=\"0000000C\" w15:paraIdParent=\"0000000B\"/></w15:commentsEx>"});
  add_main_related_part(package, "rId7", kCommentsRelationshipType, "comments.xml", comment);
  add_main_related_part(package, "rId8", kCommentsExtendedRelationshipType, "commentsExtended.xml", extended);
  return opened_document(std::move(package));
}

// Starts from a document without comments, so this one call has to make both parts, their
// relationships and the first ids: comment id 0 and paragraph id 00000001. The extended entry is
// made even though the comment is no reply.
TEST(AddComment, CreatesBothPartsAndPlacesTheMarks) {
  WordDocument doc = opened_body(kTwoRuns);
  auto id = add_comment(doc, range(0, 0, 0, 2), "Ann", "Check", std::string("AN"));
  ASSERT_TRUE(id) << error_text(id.error());
  EXPECT_EQ(*id, 0);
  EXPECT_EQ(paragraph_xml(doc, 0),
            "<w:p><w:commentRangeStart w:id=\"0\"/><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r>"
            "<w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r></w:p>");
  EXPECT_EQ(doc.comments_part_name, "/word/comments.xml");
  EXPECT_EQ(doc.comments_extended_part_name, "/word/commentsExtended.xml");
  EXPECT_TRUE(doc.comments_part_created && doc.comments_extended_part_created);
  EXPECT_EQ(relationships_of_type(doc, kCommentsRelationshipType), 1u);
  EXPECT_EQ(relationships_of_type(doc, kCommentsExtendedRelationshipType), 1u);
  // The model is the part's truth until a save writes it.
  EXPECT_TRUE(doc.comments_modified);
  EXPECT_FALSE(opc::part_data(doc.package, "/word/comments.xml"));
  auto saved = serialize_document_to_bytes(doc);
  ASSERT_TRUE(saved) << error_text(saved.error());
  auto reopened = open_document_from_bytes(*saved);
  ASSERT_TRUE(reopened) << error_text(reopened.error());
  // Equal lists after a save and a reopening show that the models, which the package did not yet
  // hold as part data, were written out and read back.
  EXPECT_EQ(list_comments(*reopened), list_comments(doc));
  const std::vector<CommentView> listed = list_comments(doc);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, 0);
  EXPECT_EQ(listed[0].author, "Ann");
  EXPECT_EQ(listed[0].initials, "AN");
  // No date was passed in, and none is filled in.
  EXPECT_EQ(listed[0].date, std::nullopt);
  EXPECT_FALSE(listed[0].parent_id || listed[0].resolved);
  ASSERT_EQ(doc.comments_extended->entries.size(), 1u);
  EXPECT_EQ(doc.comments_extended->entries[0].para_id, "00000001");
}

// Position 1 lies between the two runs, so all three marks land there. The order start, end,
// reference must hold even though the range covers no text.
TEST(AddComment, RangeAtOnePositionPutsBothMarkersBeforeTheReference) {
  WordDocument doc = opened_body(kTwoRuns);
  ASSERT_TRUE(add_comment(doc, range(0, 1, 0, 1), "A", "t", std::nullopt));
  EXPECT_EQ(paragraph_xml(doc, 0),
            "<w:p><w:r><w:t>a</w:t></w:r><w:commentRangeStart w:id=\"0\"/><w:commentRangeEnd w:id=\"0\"/>"
            "<w:r><w:commentReference w:id=\"0\"/></w:r><w:r><w:t>b</w:t></w:r></w:p>");
}

TEST(AddComment, RefusedRangesLeaveTheDocumentAsItWas) {
  struct Case {
    CommentRange range;
    std::string text;
    std::string error;
  };
  // The first row ends at a table but is refused for its order, so order is checked before the
  // kind of item. Where both ends are out of range, as in the fifth row, the start is reported.
  const std::vector<Case> cases = {
      {range(2, 0, 1, 0), "t", "comment range start must not follow its end"},
      {range(0, 2, 0, 1), "t", "comment range start must not follow its end"},
      {range(1, 0, 1, 0), "t", "comment range start body index 1 is not a paragraph"},
      {range(0, 0, 3, 0), "t", "comment range end body index 3 is not a paragraph"},
      {range(0, 3, 0, 3), "t", "comment range start run index 3 exceeds paragraph run count 2"},
      {range(0, 0, 0, 3), "t", "comment range end run index 3 exceeds paragraph run count 2"},
      // Fails only when the comments part is written, after parts, ids and models changed.
      {range(0, 0, 0, 2), "bad \x01 text", "OXML parsing error: invalid value: text holds U+0001, a character XML 1.0 does not allow"},
  };
  for (const Case& c : cases) {
    // The body items are 0, a paragraph with two runs; 1, a table; and 2, an empty paragraph.
    // Index 1 is thus of the wrong kind and 3 is past the end, and both give the same message.
    WordDocument doc = opened_body(str_cat({kTwoRuns, "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/>"}));
    // A full copy is compared after the refusal, so any part, id or model entry left over from a
    // half-done edit fails the test.
    const WordDocument before = doc;
    auto id = add_comment(doc, c.range, "A", c.text, std::nullopt);
    ASSERT_FALSE(id) << c.error;
    EXPECT_EQ(error_text(id.error()), c.error);
    EXPECT_TRUE(doc == before) << c.error;
  }
}

TEST(CommentEdits, AModelAsReadIsCheckedWholeOnceThenEachNewComment) {
  WordDocument doc = threaded_document();
  // As a lenient reader might leave it: a text no part can carry, in a comment as read.
  std::get<oxml::RunText>(doc.comments->comments[1].paragraphs[0].runs[0].content[0]).value.text = "bad \x01";
  const WordDocument before = doc;
  // The second round matters: had the first refusal recorded the model as checked, this add would
  // look only at its own valid text and succeed.
  for (int round = 0; round < 2; ++round) {
    auto refused = add_comment(doc, range(0, 0, 0, 1), "A", "t", std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(error_text(refused.error()),
              "OXML parsing error: invalid value: text holds U+0001, a character XML 1.0 does not allow");
    EXPECT_TRUE(doc == before) << "a refused edit leaves the model unchecked";
    // Resolving 5 changes no comment text, but it fails as well while the bad text of comment 6 is
    // in the model that has to be written.
    auto resolved = resolve_comment(doc, 5, true);
    ASSERT_FALSE(resolved);
    EXPECT_TRUE(doc == before);
  }
  // A removal that would leave that comment fails; one that takes it (6 with its reply
  // 7) leaves a part that writes.
  ASSERT_FALSE(remove_comment(doc, 7));
  EXPECT_TRUE(doc == before);
  auto removed = remove_comment(doc, 6);
  ASSERT_TRUE(removed && *removed);
  ASSERT_TRUE(add_comment(doc, range(0, 0, 0, 1), "A", "t", std::nullopt));
  // What remains is comment 5 and the new one.
  EXPECT_EQ(list_comments(doc).size(), 2u);
  EXPECT_TRUE(serialize_document_to_bytes(doc));
}

// Threads are linked by paragraph ids, not comment ids. Parent 3 has a paragraph without one, so
// replying must first give it an id and an extended entry of its own, and only then can the
// reply's entry name it as parent.
TEST(ReplyToComment, GivesAParentWithoutParagraphIdOneAndAnEntry) {
  opc::Package package = minimal_word_package(main_part_xml(kTwoRuns));
  add_main_related_part(package, "rId7", kCommentsRelationshipType, "comments.xml",
                        testing::word_part_xml("comments", "<w:comment w:id=\"3\"><w:p/></w:comment>"));
  WordDocument doc = opened_document(std::move(package));
  auto reply = reply_to_comment(doc, 3, "B", "yes");
  ASSERT_TRUE(reply) << error_text(reply.error());
  EXPECT_EQ(*reply, 4);
  const oxml::CommentEntry& parent = doc.comments->comments[0];
  ASSERT_EQ(parent.paragraph_ids.size(), 1u);
  const std::string parent_id = *parent.paragraph_ids[0];
  const oxml::CommentEntry& child = doc.comments->comments[1];
  EXPECT_NE(*child.paragraph_ids[0], parent_id);
  // The parent's entry comes first and the reply's second, with the reply pointing back at the id
  // just given to the parent.
  ASSERT_EQ(doc.comments_extended->entries.size(), 2u);
  EXPECT_EQ(doc.comments_extended->entries[0].para_id, parent_id);
  EXPECT_EQ(doc.comments_extended->entries[1].para_id_parent, parent_id);
  // The commentsExtended part is new, the comments part was read.
  EXPECT_TRUE(doc.comments_extended_part_created);
  EXPECT_FALSE(doc.comments_part_created);
  const std::vector<CommentView> listed = list_comments(doc);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1].parent_id, 3);
  EXPECT_EQ(listed[0].parent_id, std::nullopt);

  const WordDocument before = doc;
  // Replying to an unknown comment is an error, whereas resolve_comment and remove_comment succeed
  // with false for one.
  auto missing = reply_to_comment(doc, 99, "B", "no");
  ASSERT_FALSE(missing);
  EXPECT_EQ(error_text(missing.error()), "comment id 99 does not exist");
  EXPECT_TRUE(doc == before);
}

// Resolving any comment of a thread marks its top comment: from 7 the walk goes up over 6 to 5,
// and only the entry of 5 is marked done. The result has two levels: whether the edit worked, and
// inside it whether the comment was found.
TEST(ResolveComment, MarksTheThreadRoot) {
  WordDocument doc = threaded_document();
  auto found = resolve_comment(doc, 7, true);
  ASSERT_TRUE(found && *found);
  std::vector<CommentView> listed = list_comments(doc);
  EXPECT_TRUE(listed[0].resolved);
  EXPECT_FALSE(listed[1].resolved || listed[2].resolved);
  EXPECT_EQ(listed[2].parent_id, 6);
  // Reopening a thread stores an explicit false, which differs from the absent value of an entry
  // that was never marked.
  ASSERT_TRUE(resolve_comment(doc, 5, false));
  EXPECT_EQ(doc.comments_extended->entries[0].done, false);

  const WordDocument before = doc;
  auto missing = resolve_comment(doc, 42, true);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  EXPECT_TRUE(doc == before);
}

TEST(ResolveComment, ACycleOfParentsEnds) {
  WordDocument doc = threaded_document();
  // With this link no entry is without a parent, so the walk cannot end by reaching a top comment
  // and has to notice that it came round.
  doc.comments_extended->entries[0].para_id_parent = "0000000C";  // A -> C -> B -> A
  auto found = resolve_comment(doc, 5, true);
  ASSERT_TRUE(found && *found);
  // From A the walk goes to C, then B, and back to A, which it has seen: A is the root.
  EXPECT_EQ(doc.comments_extended->entries[0].done, true);
  EXPECT_EQ(doc.comments_extended->entries[1].done, std::nullopt);
  EXPECT_EQ(doc.comments_extended->entries[2].done, std::nullopt);
}

// Removing 5 takes 6 and also 7, a reply to a reply. Parts that came with the file stay, with
// empty models and their relationships, unlike parts made by add_comment, which go with their last
// comment.
TEST(RemoveComment, TakesRepliesAndMarksAndKeepsPartsReadFromTheFile) {
  WordDocument doc = threaded_document();
  auto removed = remove_comment(doc, 5);
  ASSERT_TRUE(removed && *removed);
  EXPECT_TRUE(doc.comments && doc.comments->comments.empty());
  EXPECT_TRUE(doc.comments_extended && doc.comments_extended->entries.empty());
  // The run that held only the comment reference goes with the range marks, so no empty run is
  // left behind.
  EXPECT_EQ(paragraph_xml(doc, 0), "<w:p><w:r><w:t>a</w:t></w:r></w:p>");
  EXPECT_TRUE(opc::part_data(doc.package, "/word/comments.xml"));
  EXPECT_EQ(relationships_of_type(doc, kCommentsRelationshipType), 1u);

  const WordDocument before = doc;
  auto missing = remove_comment(doc, 5);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  EXPECT_TRUE(doc == before);
}

// Comment 7 answers 6 and goes with it, which leaves 5 alone in the list and one extended entry.
TEST(RemoveComment, RemovingAReplyKeepsItsParent) {
  WordDocument doc = threaded_document();
  ASSERT_TRUE(remove_comment(doc, 6));
  std::vector<CommentView> listed = list_comments(doc);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, 5);
  ASSERT_EQ(doc.comments_extended->entries.size(), 1u);
}

TEST(RemoveComment, TheLastCommentOfCreatedPartsTakesThePartsAway) {
  WordDocument doc = opened_body(kTwoRuns);
  // Taken before the first edit, so the comparison below shows that no content type entry of the
  // removed parts is left.
  const opc::ContentTypes types = doc.package.content_types;
  auto id = add_comment(doc, range(0, 0, 0, 1), "A", "t", std::nullopt);
  ASSERT_TRUE(id);
  // With a reply present, removing the top comment has to empty both models in one step before the
  // parts can go.
  ASSERT_TRUE(reply_to_comment(doc, *id, "B", "r"));
  auto removed = remove_comment(doc, *id);
  ASSERT_TRUE(removed && *removed);
  EXPECT_FALSE(doc.comments || doc.comments_extended || doc.comments_part_name || doc.comments_extended_part_name);
  EXPECT_FALSE(doc.comments_part_created || doc.comments_extended_part_created);
  EXPECT_FALSE(opc::part_data(doc.package, "/word/comments.xml"));
  EXPECT_EQ(relationships_of_type(doc, kCommentsRelationshipType), 0u);
  EXPECT_EQ(relationships_of_type(doc, kCommentsExtendedRelationshipType), 0u);
  EXPECT_EQ(doc.package.content_types, types);
  EXPECT_EQ(paragraph_xml(doc, 0), std::string(kTwoRuns));
  // The names are free again.
  ASSERT_TRUE(add_comment(doc, range(0, 0, 0, 1), "A", "t", std::nullopt));
  EXPECT_EQ(doc.comments_part_name, "/word/comments.xml");
}

// The signature origin relationship is what makes this package count as signed. Removing an
// unknown comment succeeds without changing anything, and run index 9 is past the two runs, so
// neither call may set the flag; the valid add does.
TEST(CommentEdits, ASignedPackageIsMarkedOnlyWhenAnEditCommits) {
  opc::Package package = minimal_word_package(main_part_xml(kTwoRuns));
  package.package_relationships.relationships.push_back(
      testing::relationship("rId2", kSignatureOriginRelationshipType, "_xmlsignatures/origin.sigs"));
  WordDocument doc = opened_document(std::move(package));
  ASSERT_TRUE(remove_comment(doc, 1));
  ASSERT_FALSE(add_comment(doc, range(0, 0, 0, 9), "A", "t", std::nullopt));
  EXPECT_FALSE(doc.package_signature_invalidated);
  ASSERT_TRUE(add_comment(doc, range(0, 0, 0, 1), "A", "t", std::nullopt));
  EXPECT_TRUE(doc.package_signature_invalidated);
}

// Parents are stored as paragraph ids and listed as comment ids: the entry for 0000000B names
// 0000000A, which belongs to comment 5. A document without a comments part gives an empty list.
TEST(ListComments, JoinsParagraphsAndFollowsParents) {
  WordDocument doc = threaded_document();
  std::vector<CommentView> listed = list_comments(doc);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].author, "A");
  EXPECT_EQ(listed[1].parent_id, 5);
  EXPECT_EQ(listed[2].parent_id, 6);
  EXPECT_TRUE(list_comments(opened_body(kTwoRuns)).empty());
}

}  // namespace comment_operations_test
}  // namespace tavro::document
