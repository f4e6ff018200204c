/*
 * Checks what saving a word-processing document writes back into its package, and what it leaves
 * alone. A test builds a package in memory, opens it as a document, may edit a model, saves to
 * archive bytes and reads those back as a package or a reopened document. Comparing packages shows
 * which parts the save touched, and reopening shows whether an edit survived. Further tests cover
 * parts and relationships the save adds by itself, the state of the document after a good or a
 * failed save, and whether a second save settles on the same relationships.
 */
#include "document/save/serialize_document.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/save/save_fixture.h"
#include "oxml/styles/styles_writer.h"
#include "opc/package_writer.h"

namespace tavro::document {
namespace serialize_document_test {

using testing::body_item_from_xml;
using testing::body_texts;
using testing::changed_parts;
using testing::full_word_package;
using testing::minimal_word_package;
using testing::open_fixture;
using testing::save_failure;
using testing::saved_package;

using Names = std::vector<std::string>;

// The relationships of the main part of a type, as (target) list.
Names targets_of_type(const opc::Package& package, std::string_view type) {
  // Stays empty when the main part has no relationship set. Repeated targets are kept, so
  // comparing with a one-name list also proves that no second relationship of the type exists.
  Names out;
  if (const opc::RelationshipSet* set = opc::part_relationships(package, "/word/document.xml"))
    for (const opc::Relationship& r : set->relationships)
      if (r.rel_type == type) out.push_back(r.target);
  return out;
}

// The document is not edited between opening and saving, so a difference in parts, relationships
// or content types comes from the save itself.
TEST(SerializeDocument, UneditedSaveKeepsEveryPart) {
  const opc::Package original = full_word_package();
  const WordDocument document = open_fixture(original);
  // The fixture is spelled so that writing any modelled part again would change it.
  auto rewritten = oxml::write_styles_part(*document.styles);
  ASSERT_TRUE(rewritten.ok());
  // Guards the comparison below: if the writer happened to reproduce the fixture's bytes, a save
  // that rewrote the styles part would go unnoticed.
  ASSERT_NE(*rewritten, *opc::part_data(original, "/word/styles.xml"));

  const opc::Package saved = saved_package(document);
  // An empty list rules out changed, dropped and added parts alike, because changed_parts looks
  // through both packages.
  EXPECT_EQ(changed_parts(original, saved), Names{});
  EXPECT_TRUE(opc::relationship_lists_equal(saved.package_relationships.relationships,
                                            original.package_relationships.relationships));
  // Compares just how many parts own a relationship set, which catches a set gained or lost but
  // not a change inside one.
  EXPECT_EQ(saved.relationships_by_part.size(), original.relationships_by_part.size());
  EXPECT_EQ(saved.content_types, original.content_types);

  // Saved again, the archive is the same to the byte.
  auto first = serialize_document_to_bytes(document);
  ASSERT_TRUE(first.ok());
  // The second save starts from the package read back from the first, so equal bytes show that a
  // full open and save cycle is stable, not merely that one document serializes the same way
  // twice.
  const WordDocument reopened = open_fixture(saved);
  auto second = serialize_document_to_bytes(reopened);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*first, *second);
}

// Each edit through the model writes its own part and no other, and reads back.
TEST(SerializeDocument, AnEditWritesOnlyItsPart) {
  using Value = std::function<std::string(const WordDocument&)>;
  // For the case without an edit there is no value to look for, so it yields the empty string that
  // the case expects.
  const Value nothing = [](const WordDocument&) { return std::string(); };
  // Each case names the edit, the parts whose bytes may differ afterwards, and a value to read
  // from the reopened document with the text expected for it.
  const struct {
    const char* name;
    std::function<void(WordDocument&)> edit;
    Names changed;
    Value read_back;
    std::string expected;
  } cases[] = {
      {"nothing", [](WordDocument&) {}, {}, nothing, ""},
      {"paragraph appended to the body",
       [](WordDocument& d) { d.body.edit().body.items.push_back(body_item_from_xml("<w:p><w:r><w:t>new</w:t></w:r></w:p>")); },
       {"/word/document.xml"}, [](const WordDocument& d) { return body_texts(*d.body); }, "body|new"},
      {"style renamed", [](WordDocument& d) { d.styles.edit().styles.at(0).name = "Body"; }, {"/word/styles.xml"},
       [](const WordDocument& d) { return d.styles->styles.at(0).name.value_or("-"); }, "Body"},
      {"numbering instance added",
       [](WordDocument& d) {
         // Copying the existing instance gives the new one a valid abstract definition to refer
         // to, so just the id needs changing. The fixture's single instance has id 4, so the 9 set
         // here comes back as 5.
         oxml::CT_Num num = d.numbering->get().nums.at(0);
         num.num_id = 9;
         d.numbering->edit().nums.push_back(num);
       },
       // An id made by an edit is packed just above the largest id as read.
       {"/word/numbering.xml"}, [](const WordDocument& d) { return std::to_string(d.numbering->get().nums.at(1).num_id); },
       "5"},
      {"settings tab stop", [](WordDocument& d) { d.settings->edit().default_tab_stop = 360; }, {"/word/settings.xml"},
       [](const WordDocument& d) { return std::to_string(d.settings->get().default_tab_stop.value_or(0)); }, "360"},
      {"core title", [](WordDocument& d) { d.core_properties->title = "U"; }, {"/docProps/core.xml"},
       [](const WordDocument& d) { return d.core_properties->title.value_or("-"); }, "U"},
      {"application name", [](WordDocument& d) { d.app_properties->application = "Y"; }, {"/docProps/app.xml"},
       [](const WordDocument& d) { return d.app_properties->application.value_or("-"); }, "Y"},
      {"custom property removed", [](WordDocument& d) { d.custom_properties->properties.clear(); },
       {"/docProps/custom.xml"},
       [](const WordDocument& d) { return std::to_string(d.custom_properties->properties.size()); }, "0"},
      {"comment thread marked done", [](WordDocument& d) { d.comments_extended->entries.at(0).done = true; },
       {"/word/commentsExtended.xml"},
       [](const WordDocument& d) { return std::string(d.comments_extended->entries.at(0).done == true ? "done" : "-"); },
       "done"},
      // Not written by the save whatever their models hold.
      {"font table model", [](WordDocument& d) { d.font_table->fonts.clear(); }, {},
       [](const WordDocument& d) { return std::to_string(d.font_table->fonts.size()); }, "1"},
  };
  const opc::Package original = full_word_package();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened afresh for each case, so one edit cannot show up in the changed parts of the next.
    WordDocument document = open_fixture(original);
    c.edit(document);
    const opc::Package saved = saved_package(document);
    EXPECT_EQ(changed_parts(original, saved), c.changed);
    // Reads the reopened package, not the edited document. That matters for the font table case:
    // the model in memory has no fonts left, yet the saved part still gives 1.
    EXPECT_EQ(c.read_back(open_fixture(saved)), c.expected);
  }
}

TEST(SerializeDocument, AppendedParagraphReadsBack) {
  WordDocument document = open_fixture(full_word_package());
  document.body.edit().body.items.push_back(body_item_from_xml("<w:p><w:r><w:t>added</w:t></w:r></w:p>"));
  const WordDocument reopened = open_fixture(saved_package(document));
  EXPECT_EQ(body_texts(*reopened.body), "body|added");
}

// Saving must work on its own copy of whatever it changes. The document is compared with a copy
// taken after the edits and before the save.
TEST(SerializeDocument, LeavesTheDocumentUnchanged) {
  WordDocument document = open_fixture(full_word_package());
  document.body.edit().body.items.push_back(body_item_from_xml("<w:p/>"));
  document.comments_modified = false;
  const WordDocument before = document;
  // save_failure does the serialization itself, so this line is both the save under test and the
  // check that it succeeded.
  ASSERT_EQ(save_failure(document), "(saved)");
  EXPECT_EQ(document, before);

  // Also when the save fails: an edited body under a shadowed prefix.
  opc::Package shadowed = minimal_word_package(
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:a=\"urn:x\">"
      "<w:body><w:p/></w:body></w:document>");
  // The root binds the prefix `a` to urn:x. The package still opens; it is the save of the edited
  // body that has to be refused.
  WordDocument failing = open_fixture(shadowed);
  failing.body.edit().body.items.push_back(body_item_from_xml("<w:p/>"));
  const WordDocument failing_before = failing;
  EXPECT_EQ(save_failure(failing), "cannot serialize a modified document with a shadowed `a` namespace");
  EXPECT_EQ(failing, failing_before);
  // Stricter than equality: a body that the failed save had replaced by an equal copy would pass
  // the line above but not this one.
  EXPECT_TRUE(failing.body.shares_value_with(failing_before.body));
}

// What the ensure steps add, and what they leave alone.
TEST(SerializeDocument, EnsuredParts) {
  // One abstract definition, 0, and one instance, 1, that refers to it. Two of the cases below use
  // it as their numbering model.
  const std::string numbering_xml = testing::word_part_xml(
      "numbering", "<w:abstractNum w:abstractNumId=\"0\"/><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
  {
    SCOPED_TRACE("no styles part: one is added with its override and relationship");
    const opc::Package saved = saved_package(open_fixture(minimal_word_package()));
    EXPECT_TRUE(opc::part_data(saved, "/word/styles.xml").has_value());
    EXPECT_EQ(saved.content_types.overrides.count("/word/styles.xml"), 1u);
    EXPECT_EQ(targets_of_type(saved, kStylesRelationshipType), Names{"styles.xml"});
    // No numbering or footnotes come with the styles: those parts are not added to a document that
    // has neither.
    EXPECT_EQ(targets_of_type(saved, kNumberingRelationshipType), Names{});
    EXPECT_EQ(targets_of_type(saved, kFootnotesRelationshipType), Names{});
  }
  {
    SCOPED_TRACE("numbering model without a part gains /word/numbering.xml");
    WordDocument document = open_fixture(minimal_word_package());
    auto numbering = oxml::read_numbering_part(numbering_xml);
    ASSERT_TRUE(numbering.ok());
    document.numbering = *numbering;
    const opc::Package saved = saved_package(document);
    EXPECT_EQ(targets_of_type(saved, kNumberingRelationshipType), Names{"numbering.xml"});
    // Reopening finds the numbering through its new relationship, so this checks that the part and
    // the link to it agree.
    EXPECT_EQ(open_fixture(saved).numbering->get().nums.size(), 1u);
  }
  {
    SCOPED_TRACE("... or the numbered name when that one is taken");
    opc::Package package = minimal_word_package();
    // Takes up the name without being the document's numbering, so the save has to pick another
    // one and leave these bytes as they are.
    testing::add_part(package, "/word/numbering.xml", "<x/>");
    WordDocument document = open_fixture(package);
    document.numbering = *oxml::read_numbering_part(numbering_xml);
    const opc::Package saved = saved_package(document);
    EXPECT_EQ(targets_of_type(saved, kNumberingRelationshipType), Names{"numbering1.xml"});
    EXPECT_EQ(*opc::part_data(saved, "/word/numbering.xml"), "<x/>");
  }
  {
    SCOPED_TRACE("an existing numbering relationship is reused");
    // A relationship added beside the existing one would make the list two names long.
    const opc::Package original = full_word_package();
    const opc::Package saved = saved_package(open_fixture(original));
    EXPECT_EQ(targets_of_type(saved, kNumberingRelationshipType), Names{"numbering.xml"});
  }
  {
    SCOPED_TRACE("footnotes marked changed but holding no note get no part");
    WordDocument document = open_fixture(minimal_word_package());
    // Just the flag is set and no note is added, so the flag alone must not be enough to create a
    // part.
    document.footnotes_modified = true;
    const opc::Package saved = saved_package(document);
    EXPECT_EQ(targets_of_type(saved, kFootnotesRelationshipType), Names{});
    EXPECT_FALSE(opc::part_data(saved, "/word/footnotes.xml").has_value());
  }
  {
    SCOPED_TRACE("a comments model without a part name adds no relationship");
    WordDocument document = open_fixture(minimal_word_package());
    document.comments = oxml::CommentsPartModel{};
    const opc::Package saved = saved_package(document);
    EXPECT_EQ(targets_of_type(saved, kCommentsRelationshipType), Names{});
  }
  {
    SCOPED_TRACE("a settings model without a part name gains no settings part");
    WordDocument document = open_fixture(minimal_word_package());
    // Unlike the numbering model above, a settings model put on a document that had no such part
    // is not written out.
    document.settings = oxml::CT_Settings{};
    const opc::Package saved = saved_package(document);
    EXPECT_EQ(targets_of_type(saved, kSettingsRelationshipType), Names{});
    EXPECT_FALSE(opc::part_data(saved, "/word/settings.xml").has_value());
  }
}

// The first save may add parts and relationships for the models set here. The second must
// recognise them as already there instead of adding them again.
TEST(SerializeDocument, SavedAgainGainsNoRelationship) {
  WordDocument document = open_fixture(minimal_word_package());
  document.numbering = *oxml::read_numbering_part(testing::word_part_xml("numbering"));
  // Core properties hang off the package's own relationships while numbering hangs off the main
  // part's, so between them the two models exercise both lists.
  document.core_properties = oxml::CoreProperties{};
  const opc::Package first = saved_package(document);
  const opc::Package second = saved_package(open_fixture(first));
  // Compares the sets in full, ids and targets included, because a repeated addition could leave
  // the number of parts with relationships unchanged.
  EXPECT_EQ(second.relationships_by_part, first.relationships_by_part);
  EXPECT_TRUE(opc::relationship_lists_equal(second.package_relationships.relationships,
                                            first.package_relationships.relationships));
  EXPECT_EQ(changed_parts(first, second), Names{});
}

}  // namespace serialize_document_test
}  // namespace tavro::document
