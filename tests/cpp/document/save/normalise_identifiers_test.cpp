// Tests of src/document/save/normalise_identifiers.cpp.
//
// Each case opens a small package and then plays the edit: the ids an edit would have
// added are taken out of the as-read registries (and marked authored or staged), which
// is exactly what an edit leaves behind.
#include "document/save/normalise_identifiers.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/str_cat.h"
#include "document/ids/story_id_walk.h"
#include "document/open/load_document.h"
#include "document/word_package_fixture.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/content_control/content_control.h"

namespace tavro::document {
namespace normalise_identifiers_test {

using testing::add_main_relationship;
using testing::add_part;
using testing::main_part_xml;
using testing::minimal_word_package;
using testing::relationship;
using testing::word_part_xml;

constexpr std::string_view kW14 = "http://schemas.microsoft.com/office/word/2010/wordml";
constexpr std::string_view kW15 = "http://schemas.microsoft.com/office/word/2012/wordml";

// The name is built from the id given here and is not renumbered, so after normalising, "b7" still
// tells which bookmark it was.
std::string bookmark(int id) {
  return str_cat({"<w:p><w:bookmarkStart w:id=\"", std::to_string(id), "\" w:name=\"b", std::to_string(id),
                  "\"/><w:bookmarkEnd w:id=\"", std::to_string(id), "\"/></w:p>"});
}

// A commented paragraph: the range and the reference of comment `id`.
std::string commented(int id) {
  const std::string n = std::to_string(id);
  return str_cat({"<w:p><w:commentRangeStart w:id=\"", n, "\"/><w:r><w:t>x</w:t></w:r><w:commentRangeEnd w:id=\"", n,
                  "\"/><w:r><w:commentReference w:id=\"", n, "\"/></w:r></w:p>"});
}

std::string numbered(int num_id) {
  return str_cat({"<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"", std::to_string(num_id),
                  "\"/></w:numPr></w:pPr></w:p>"});
}

// A comments part; each comment is (id, paraId of its one paragraph).
std::string comments_xml(const std::vector<std::pair<int, std::string>>& comments) {
  std::string out = str_cat({"<w:comments xmlns:w=\"", testing::kW, "\" xmlns:w14=\"", kW14, "\">"});
  for (const auto& [id, para] : comments)
    out += str_cat({"<w:comment w:id=\"", std::to_string(id), "\" w:author=\"a\"><w:p w14:paraId=\"", para,
                    "\"/></w:comment>"});
  return out + "</w:comments>";
}

// A gtest ASSERT cannot be used in a function that returns a value, so a failed load is recorded
// as a failure and an empty document is returned for the test to go on with.
WordDocument open(opc::Package package) {
  auto doc = load_document_from_package(std::move(package));
  EXPECT_TRUE(doc) << error_text(doc.error());
  return doc ? std::move(*doc) : WordDocument{};
}

WordDocument open_body(std::string_view body) { return open(minimal_word_package(main_part_xml(body))); }

// rId10 here, rId11 for numbering and rId12 for the extended comments are kept distinct so that
// one package can hold several of these parts.
void add_comments(opc::Package& package, const std::vector<std::pair<int, std::string>>& comments) {
  add_part(package, "/word/comments.xml", comments_xml(comments));
  add_main_relationship(package, relationship("rId10", kCommentsRelationshipType, "comments.xml"));
}

void add_numbering(opc::Package& package, std::string_view content) {
  add_part(package, "/word/numbering.xml", word_part_xml("numbering", content));
  add_main_relationship(package, relationship("rId11", kNumberingRelationshipType, "numbering.xml"));
}

// The id is 64 bits wide because the range tests pass 4294967295, which does not fit an int.
std::string abstract_num(int64_t id) {
  return str_cat({"<w:abstractNum w:abstractNumId=\"", std::to_string(id), "\"><w:lvl w:ilvl=\"0\"/></w:abstractNum>"});
}

std::string num(int64_t id, int abstract) {
  return str_cat({"<w:num w:numId=\"", std::to_string(id), "\"><w:abstractNumId w:val=\"", std::to_string(abstract),
                  "\"/></w:num>"});
}

// The ids of the body in walk order: b (bookmark start), c (comment range start), r
// (comment reference), n (numbering instance).
std::string body_ids(const WordDocument& doc) {
  // Within a paragraph the groups come out in this fixed sequence, whatever their order in the
  // markup. Range ends are not listed, and references are taken from the paragraph's own runs, so
  // one inside a content control does not appear; tests that care about those look at the model or
  // the written XML.
  std::string out;
  for_each_story_paragraph(doc.body->body.items, [&](const oxml::CT_P& p) {
    for (const oxml::BookmarkMarker& m : p.bookmark_markers)
      if (m.start && m.id) out += str_cat({" b", std::to_string(*m.id)});
    for (const oxml::CommentRangeMarker& m : p.comment_ranges)
      if (m.kind == oxml::CommentRangeMarker::Kind::Start) out += str_cat({" c", std::to_string(m.id)});
    for (const oxml::CT_R& run : p.runs)
      for (const oxml::RunContent& c : run.content)
        if (const auto* ref = std::get_if<oxml::CommentReference>(&c)) out += str_cat({" r", std::to_string(ref->id)});
    if (p.properties && p.properties->num_id) out += str_cat({" n", std::to_string(*p.properties->num_id)});
  });
  return out;
}

// Lists comments in the order the part holds them, so it shows sorting as well as new ids. A
// paragraph without an id prints as "-".
std::string comment_dump(const WordDocument& doc) {
  std::string out;
  for (const oxml::CommentEntry& c : doc.comments->comments) {
    out += str_cat({" ", std::to_string(c.id)});
    for (const auto& para : c.paragraph_ids) out += str_cat({"/", para.value_or("-")});
  }
  return out;
}

// Abstract numberings come first, then instances as "n<id>>a<abstract>", both in stored order, so
// a link that was not updated along with its target shows up.
std::string numbering_dump(const WordDocument& doc) {
  std::string out;
  for (const oxml::CT_AbstractNum& a : doc.numbering->get().abstract_nums)
    out += str_cat({" a", std::to_string(a.abstract_num_id)});
  for (const oxml::CT_Num& n : doc.numbering->get().nums)
    out += str_cat({" n", std::to_string(n.num_id), ">a", std::to_string(n.abstract_num_id)});
  return out;
}

// An empty string means success, which lets a test compare outcome and error text with one
// EXPECT_EQ.
std::string normalised_or_error(WordDocument& doc) {
  auto done = normalise_document_identifiers(doc);
  return done ? "" : error_text(done.error());
}

TEST(NormaliseIdentifiers, BookmarksAddedByEdits) {
  const struct {
    const char* what;
    std::vector<int> body;      // bookmark ids in document order
    std::vector<int> authored;  // those an edit added
    const char* ids;            // after normalising
    IdSet32 authored_after;
  } cases[] = {
      {"the lowest gap among those read", {0, 1, 5, 3}, {5}, " b0 b1 b2 b3", {2}},
      {"in document order", {9, 4, 0}, {9, 4}, " b1 b2 b0", {1, 2}},
      {"nothing read", {6, 7}, {6, 7}, " b0 b1", {0, 1}},
      // Former bug: renaming the registry pair by pair lost an id that was one pair's
      // new id and the next pair's old one.
      {"two ids that exchange values", {1, 0}, {1, 0}, " b0 b1", {0, 1}},
  };
  for (const auto& c : cases) {
    std::string body;
    for (int id : c.body) body += bookmark(id);
    WordDocument doc = open_body(body);
    for (int id : c.authored) {
      // The load put every id in the as-read set. Moving an id from there to the authored set
      // makes it one that may be renumbered; bookmark_ids is left alone.
      doc.identifier_inventory.bookmark_ids_as_read.erase(id);
      doc.identifier_inventory.authored_bookmark_ids.insert(id);
    }
    const IdentifierInventory before = doc.identifier_inventory;
    EXPECT_EQ(normalised_or_error(doc), "") << c.what;
    EXPECT_EQ(body_ids(doc), c.ids) << c.what;
    EXPECT_EQ(doc.identifier_inventory.authored_bookmark_ids, c.authored_after) << c.what;
    // Just the authored set takes on the new ids; bookmark_ids and the as-read set must equal the
    // snapshot taken before the call.
    EXPECT_EQ(doc.identifier_inventory.bookmark_ids, before.bookmark_ids) << c.what;
    EXPECT_EQ(doc.identifier_inventory.bookmark_ids_as_read, before.bookmark_ids_as_read) << c.what;
  }
}

TEST(NormaliseIdentifiers, BookmarkEndsFollowTheirStarts) {
  WordDocument doc = open_body(bookmark(0) + bookmark(7));
  doc.identifier_inventory.bookmark_ids_as_read.erase(7);
  doc.identifier_inventory.authored_bookmark_ids.insert(7);
  ASSERT_EQ(normalised_or_error(doc), "");
  // body_ids shows bookmark starts only, so the matching end has to be checked in the written XML.
  // Here 7 becomes 1 on both markers while the name stays b7.
  auto xml = oxml::write_document_part(*doc.body);
  ASSERT_TRUE(xml) << xml.error().to_string();
  EXPECT_NE(xml->find("<w:bookmarkStart w:id=\"1\" w:name=\"b7\"/><w:bookmarkEnd w:id=\"1\"/>"), std::string::npos)
      << *xml;
  EXPECT_EQ(xml->find("w:id=\"7\""), std::string::npos) << *xml;
}

TEST(NormaliseIdentifiers, TableOfContentsBookmarks) {
  const struct {
    const char* what;
    std::vector<int> body;
    std::vector<int> staged;
    const char* ids;  // or the error
    IdSet32 in_use_after;
  } cases[] = {
      {"above every other bookmark, in document order", {0, 22, 7, 20, 21}, {20, 21, 22}, " b0 b8 b7 b9 b10",
       {0, 7, 8, 9, 10}},
      {"nothing else: from 1", {5, 6}, {5, 6}, " b1 b2", {1, 2}},
      {"an id already in place stays", {3, 4}, {4}, " b3 b4", {3, 4}},
      // Former bug: renaming the registries pair by pair lost 9 here.
      {"two staged ids that exchange values", {7, 9, 8}, {9, 8}, " b7 b8 b9", {7, 8, 9}},
      {"past the top of the range", {2147483647, 3}, {3}, "table of contents exhausted the bookmark ID range", {}},
  };
  for (const auto& c : cases) {
    std::string body;
    for (int id : c.body) body += bookmark(id);
    WordDocument doc = open_body(body);
    // Unlike the authored bookmarks above, staged ids stay in the as-read set, so both registries
    // are expected to follow the renumbering.
    for (int id : c.staged) doc.identifier_inventory.toc_bookmark_ids.insert(id);
    const std::string error = normalised_or_error(doc);
    // `ids` holds the expected error text for the failing case. The document's state after an
    // error is not checked, and an unexpected error still fails, because it cannot equal a list of
    // ids.
    if (!error.empty()) {
      EXPECT_EQ(error, c.ids) << c.what;
      continue;
    }
    EXPECT_EQ(body_ids(doc), c.ids) << c.what;
    EXPECT_EQ(doc.identifier_inventory.bookmark_ids, c.in_use_after) << c.what;
    EXPECT_EQ(doc.identifier_inventory.bookmark_ids_as_read, c.in_use_after) << c.what;
  }
}

TEST(NormaliseIdentifiers, CommentsAddedByEdits) {
  // Opened with comments 0 and 1; an edit added 7 and then 5 (5 is first in the body).
  opc::Package package = minimal_word_package(main_part_xml(commented(0) + commented(5) + commented(1) + commented(7)));
  // Comment 7 stands before 5 here although 5 comes first in the body, so the dump can tell
  // numbering by body order from sorting the part.
  add_comments(package, {{0, "0000A000"}, {1, "0000A001"}, {7, "0000A007"}, {5, "0000A005"}});
  WordDocument doc = open(std::move(package));
  for (int id : {5, 7}) doc.identifier_inventory.comment_ids_as_read.erase(id);
  ASSERT_EQ(normalised_or_error(doc), "");
  // With 0 and 1 read, 5 is met first and becomes 2, then 7 becomes 3. Range and reference have to
  // change together, or the reference would point to another comment.
  EXPECT_EQ(body_ids(doc), " c0 r0 c2 r2 c1 r1 c3 r3");
  // Not sorted, paragraph ids kept: comments were read.
  EXPECT_EQ(comment_dump(doc), " 0/0000A000 1/0000A001 3/0000A007 2/0000A005");
  EXPECT_TRUE(doc.comments_modified);
}

TEST(NormaliseIdentifiers, CommentsWhenNoneWereRead) {
  opc::Package package = minimal_word_package(main_part_xml(commented(9) + commented(4)));
  add_comments(package, {{4, "0000B004"}, {9, "0000B009"}});
  // The reply is listed before its parent, and the last entry names a paragraph that no comment
  // has.
  add_part(package, "/word/commentsExtended.xml",
           str_cat({"<w15:commentsEx xmlns:w15=\"", kW15, "\"><w15:commentEx w15:paraId=\"0000B004\" ",
                    "w15:paraIdParent=\"0000B009\" w15:done=\"0\"/><w15:commentEx w15:paraId=\"0000B009\" ",
                    "w15:done=\"1\"/><w15:commentEx w15:paraId=\"FFFF0000\"/></w15:commentsEx>"}));
  add_main_relationship(package, relationship("rId12", kCommentsExtendedRelationshipType, "commentsExtended.xml"));
  WordDocument doc = open(std::move(package));
  ASSERT_TRUE(doc.comments_extended);
  // Emptying the set makes both comments count as added, which turns on sorting and new paragraph
  // ids, unlike the previous test.
  doc.identifier_inventory.comment_ids_as_read.clear();
  ASSERT_EQ(normalised_or_error(doc), "");
  // Body order decides: 9 becomes 0 and 4 becomes 1.
  EXPECT_EQ(body_ids(doc), " c0 r0 c1 r1");
  // Sorted by their new ids; paragraph ids counted from 1 in that order.
  EXPECT_EQ(comment_dump(doc), " 0/00000001 1/00000002");
  std::string entries;
  for (const oxml::CommentExEntry& e : doc.comments_extended->entries)
    entries += str_cat({" ", e.para_id, "<", e.para_id_parent.value_or("-")});
  // Comment 9's paragraph is now 00000001 and comment 4's 00000002, so the reply's own id and its
  // parent link both change and the entries follow the new order. FFFF0000 matches no comment
  // paragraph, so it keeps its id and comes last.
  EXPECT_EQ(entries, " 00000001<- 00000002<00000001 FFFF0000<-");
  EXPECT_TRUE(doc.comments_modified);
}

TEST(NormaliseIdentifiers, CommentReferencesInsideInlineControls) {
  // The reference stands in a run-level content control after the paragraph's last run.
  const std::string body =
      "<w:p><w:commentRangeStart w:id=\"8\"/><w:r><w:t>x</w:t></w:r><w:commentRangeEnd w:id=\"8\"/>"
      "<w:sdt><w:sdtContent><w:r><w:commentReference w:id=\"8\"/></w:r></w:sdtContent></w:sdt></w:p>";
  opc::Package package = minimal_word_package(main_part_xml(body));
  add_comments(package, {{3, "0000C003"}, {8, "0000C008"}});
  WordDocument doc = open(std::move(package));
  doc.identifier_inventory.comment_ids_as_read.erase(8);
  ASSERT_EQ(normalised_or_error(doc), "");
  // Comment 3 was read, so 8 becomes 4, one above the highest id read, and not 0; comments do not
  // fill gaps as bookmarks do. No "r" appears because the reference sits inside the control.
  EXPECT_EQ(body_ids(doc), " c4");
  const auto& paragraph = std::get<oxml::CT_P>(doc.body->body.items[0]);
  ASSERT_EQ(paragraph.content_controls.size(), 1u);
  // A run_index equal to the number of runs places the control after the last run, a position that
  // a walk stopping at the last run would miss.
  EXPECT_EQ(paragraph.content_controls[0].run_index, paragraph.runs.size());
  const auto& run = std::get<oxml::CT_R>(paragraph.content_controls[0].control->content.at(0));
  EXPECT_EQ(std::get<oxml::CommentReference>(run.content.at(0)).id, 4);
  auto xml = oxml::write_document_part(*doc.body);
  ASSERT_TRUE(xml) << xml.error().to_string();
  // Also covers the range end, which neither body_ids nor the checks above look at.
  EXPECT_EQ(xml->find("w:id=\"8\""), std::string::npos) << *xml;
}

TEST(NormaliseIdentifiers, NumberingAddedByEdits) {
  const struct {
    const char* what;
    std::string numbering;
    std::string body;
    std::vector<uint32_t> added_instances;  // taken out of the instances as read
    std::vector<uint32_t> added_abstracts;  // taken out of the abstract numberings as read
    bool nothing_read;                      // clear both as-read registries
    const char* ids;
    const char* parts;
  } cases[] = {
      {"nothing read: instance 1, abstract 0, sorted", abstract_num(7) + num(5, 7), numbered(5), {}, {}, true, " n1",
       " a0 n1>a0"},
      {"nothing read: the body's instance first, both lists sorted by their new ids",
       abstract_num(7) + abstract_num(2) + num(5, 7) + num(3, 2), numbered(3), {}, {}, true, " n1",
       " a0 a1 n1>a0 n2>a1"},
      {"an instance added over a read abstract numbering keeps its id", abstract_num(2) + num(1, 2) + num(9, 2),
       numbered(9) + numbered(1), {9}, {}, false, " n2 n1", " a2 n1>a2 n2>a2"},
      {"body order first, then the model's; an abstract numbering no instance uses is taken",
       abstract_num(0) + abstract_num(4) + abstract_num(6) + abstract_num(9) + num(1, 0) + num(8, 4) + num(7, 6),
       numbered(7), {7, 8}, {4, 6, 9}, false, " n2", " a0 a11 a10 a9 n1>a0 n3>a11 n2>a10"},
  };
  for (const auto& c : cases) {
    opc::Package package = minimal_word_package(main_part_xml(c.body));
    add_numbering(package, c.numbering);
    WordDocument doc = open(std::move(package));
    // Stops here if the part was not loaded, because numbering_dump dereferences doc.numbering.
    ASSERT_TRUE(doc.numbering) << c.what;
    IdentifierInventory& inv = doc.identifier_inventory;
    for (uint32_t id : c.added_instances) inv.numbering_instance_ids_as_read.erase(id);
    for (uint32_t id : c.added_abstracts) inv.abstract_numbering_ids_as_read.erase(id);
    if (c.nothing_read) {
      inv.numbering_instance_ids_as_read.clear();
      inv.abstract_numbering_ids_as_read.clear();
    }
    EXPECT_EQ(normalised_or_error(doc), "") << c.what;
    EXPECT_EQ(body_ids(doc), c.ids) << c.what;
    EXPECT_EQ(numbering_dump(doc), c.parts) << c.what;
  }
}

TEST(NormaliseIdentifiers, ExhaustedNumberingRanges) {
  const struct {
    std::string numbering;
    uint32_t added_instance;
    std::optional<uint32_t> added_abstract;
    const char* error;
  } cases[] = {
      // The instances read reach the top of the range.
      {abstract_num(0) + num(4294967295, 0) + num(3, 0), 3, std::nullopt, "numbering instance id range is exhausted"},
      // An abstract numbering no instance uses holds the top; the added instance needs a
      // new one.
      {abstract_num(4294967295) + abstract_num(1) + num(3, 1), 3, 1, "abstract numbering id range is exhausted"},
  };
  for (const auto& c : cases) {
    opc::Package package = minimal_word_package(main_part_xml(numbered(3)));
    add_numbering(package, c.numbering);
    WordDocument doc = open(std::move(package));
    doc.identifier_inventory.numbering_instance_ids_as_read.erase(c.added_instance);
    // Without a value the abstract registry stays as loaded, so the first case can fail on the
    // instance range alone.
    if (c.added_abstract) doc.identifier_inventory.abstract_numbering_ids_as_read.erase(*c.added_abstract);
    EXPECT_EQ(normalised_or_error(doc), c.error);
  }
}

TEST(NormaliseIdentifiers, UneditedDocumentPassesUnchanged) {
  opc::Package package = minimal_word_package(
      main_part_xml(bookmark(0) + commented(2) + numbered(1) + "<w:tbl><w:tr><w:tc>" + bookmark(5) + "</w:tc></w:tr></w:tbl>"));
  add_comments(package, {{2, "0000D002"}});
  add_numbering(package, abstract_num(0) + num(1, 0));
  const WordDocument doc = open(std::move(package));
  // The work is done on a copy so that the loaded document stays as the reference for the
  // comparison.
  WordDocument copy = doc;
  ASSERT_EQ(normalised_or_error(copy), "");
  EXPECT_TRUE(copy == doc);
  // Every save of the same document renumbers alike.
  WordDocument edited = doc;
  edited.identifier_inventory.bookmark_ids_as_read.erase(5);
  edited.identifier_inventory.authored_bookmark_ids.insert(5);
  // Two copies of one edited state are normalised separately; equal results mean the new ids
  // depend on the document alone.
  WordDocument first = edited;
  WordDocument second = edited;
  ASSERT_EQ(normalised_or_error(first), "");
  ASSERT_EQ(normalised_or_error(second), "");
  EXPECT_TRUE(first == second);
  // Bookmark 5 in the table cell takes the free id 1, next to the 0 that was read, while the
  // comment and numbering ids stay.
  EXPECT_EQ(body_ids(first), " b0 c2 r2 n1 b1");
}

}  // namespace normalise_identifiers_test
}  // namespace tavro::document
