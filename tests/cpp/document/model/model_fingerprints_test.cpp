#include "document/model/model_fingerprints.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/save/save_fixture.h"
#include "document/save/serialize_document.h"
#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/docprops/core_properties.h"

namespace tavro::document {
namespace model_fingerprints_test {

using testing::body_item_from_xml;
using testing::body_texts;
using testing::changed_parts;
using testing::full_word_package;
using testing::open_fixture;
using testing::saved_package;

// Inputs that differ in one byte, one bit, their length, the lane a word falls in or
// only in zero padding (the tail of the last 8-byte word) must not share a digest.
TEST(ModelFingerprints, DigestsTellInputsApart) {
  const std::vector<std::string> inputs = {
      "", std::string(1, '\0'), std::string(8, '\0'), std::string(9, '\0'), "a", "b", "ab", "ba",
      "abcdefg", "abcdefgh", "abcdefghi", "abcdefgi", "<w:t>x</w:t>", "<w:t>y</w:t>", "<w:t>x</w:t> ",
      // former look-alikes: the same words in another order, and a bit flipped high
      "12345678abcdefgh", "abcdefgh12345678", "abcdefgh1234567\x80",
      // across the 32-byte step: a full step, one byte more, the same words in swapped
      // lanes, and a step followed by its own repeat
      std::string(32, '\0'), std::string(33, '\0'), std::string(40, '\0'),
      "aaaaaaaabbbbbbbbccccccccdddddddd", "ccccccccbbbbbbbbaaaaaaaadddddddd", "bbbbbbbbaaaaaaaaccccccccdddddddd",
      "aaaaaaaabbbbbbbbccccccccddddddddaaaaaaaabbbbbbbbccccccccdddddddd",
      "aaaaaaaabbbbbbbbccccccccddddddddaaaaaaaabbbbbbbbccccccccddddddde"};
  for (size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_EQ(digest_bytes(inputs[i]), digest_bytes(std::string(inputs[i]))) << i;
    for (size_t j = i + 1; j < inputs.size(); ++j)
      EXPECT_NE(digest_bytes(inputs[i]), digest_bytes(inputs[j])) << i << " " << j;
  }
}

// Every part the save models gets a fingerprint at open (the body and the styles the
// digest of their stored bytes, with no write), and the fingerprints are a cache:
// documents that differ only in them are equal.
TEST(ModelFingerprints, RecordedForEveryModelledPart) {
  const WordDocument document = open_fixture(full_word_package());
  const ModelFingerprints& f = document.fingerprints;
  for (const auto* fingerprint : {&f.comments, &f.comments_extended,
                                  &f.core_properties, &f.app_properties, &f.custom_properties})
    EXPECT_TRUE(fingerprint->has_value());
  for (const auto* part : {&document.body.stored_bytes(), &document.styles.stored_bytes(),
                           &document.numbering->stored_bytes(), &document.settings->stored_bytes()})
    EXPECT_TRUE(part->has_value());
  EXPECT_FALSE(document.body.touched());
  EXPECT_FALSE(document.styles.touched());
  EXPECT_FALSE(document.body.written_digest().has_value());
  WordDocument without = document;
  without.fingerprints = ModelFingerprints{};
  without.body = oxml::DocumentBody(*document.body);
  EXPECT_EQ(without, document);
}

struct EditCase {
  const char* what;
  std::function<void(WordDocument&)> edit;
  std::vector<std::string> changed;  // the parts a save must write
};

// No editing path marks anything: every edit of a modelled part is written because the
// writer's output no longer matches, and an unedited save keeps every part.
TEST(ModelFingerprints, EveryEditIsWrittenAndNothingElse) {
  const std::vector<EditCase> cases = {
      {"nothing", [](WordDocument&) {}, {}},
      {"body", [](WordDocument& d) { d.body.edit().body.items.push_back(body_item_from_xml("<w:p/>")); },
       {"/word/document.xml"}},
      {"styles", [](WordDocument& d) { d.styles.edit().styles.at(0).style_id = "Other"; }, {"/word/styles.xml"}},
      {"numbering", [](WordDocument& d) { d.numbering->edit().nums.at(0).num_id = 5; }, {"/word/numbering.xml"}},
      {"settings", [](WordDocument& d) { d.settings->edit().default_tab_stop = 360; }, {"/word/settings.xml"}},
      {"comments", [](WordDocument& d) { d.comments->comments.at(0).author = "B"; }, {"/word/comments.xml"}},
      {"comments extended", [](WordDocument& d) { d.comments_extended->entries.at(0).done = true; },
       {"/word/commentsExtended.xml"}},
      {"core properties", [](WordDocument& d) { d.core_properties->title = "U"; }, {"/docProps/core.xml"}},
      {"app properties", [](WordDocument& d) { d.app_properties->application = "Y"; }, {"/docProps/app.xml"}},
      {"custom properties", [](WordDocument& d) { d.custom_properties->properties.at(0).name = "L"; },
       {"/docProps/custom.xml"}},
      {"comments and core properties changed and changed back",
       [](WordDocument& d) {
         d.comments->comments.at(0).author = "B";
         d.core_properties->title = "U";
         d.comments->comments.at(0).author = "A";
         d.core_properties->title = "T";
       },
       {}},
      // Not the model its bytes read as, but written as that model is: the bytes hold it.
      {"app properties told apart only by what the writer does not show",
       [](WordDocument& d) { d.app_properties->child_order.clear(); },
       {}},
  };
  const opc::Package original = full_word_package();
  for (const EditCase& c : cases) {
    WordDocument document = open_fixture(original);
    c.edit(document);
    EXPECT_EQ(changed_parts(original, saved_package(document)), c.changed) << c.what;
  }
}

// A save into the document's own package leaves the open's fingerprint behind: an edit
// written that way and then undone must be written again, not taken for unchanged
// because the model is back to what the open saw.
TEST(ModelFingerprints, EditUndoneAfterAnInPlaceSaveIsWritten) {
  WordDocument document = open_fixture(full_word_package());
  const oxml::DocumentBody as_read = *document.body;
  document.body.edit().body.items.push_back(body_item_from_xml("<w:p><w:r><w:t>added</w:t></w:r></w:p>"));
  ASSERT_TRUE(serialize_document_to_package(document).ok());
  ASSERT_EQ(body_texts(*oxml::read_document_part(*opc::part_data(document.package, "/word/document.xml"))),
            "body|added");

  document.body = as_read;
  const opc::Package saved = saved_package(document);
  auto body = oxml::read_document_part(*opc::part_data(saved, "/word/document.xml"));
  ASSERT_TRUE(body.ok());
  EXPECT_EQ(body_texts(*body), "body");

  // The same for a small part, whose stored digest the open recorded.
  document.core_properties->title = "U";
  ASSERT_TRUE(serialize_document_to_package(document).ok());
  document.core_properties->title = "T";
  auto core = oxml::read_core_properties_part(*opc::part_data(saved_package(document), "/docProps/core.xml"));
  ASSERT_TRUE(core.ok());
  EXPECT_EQ(core->title, "T");
}

// An untouched part keeps its stored bytes with no write or read of its model: even a
// model that is not what the bytes hold, put in as read from them, is not looked at.
TEST(ModelFingerprints, UntouchedPartIsNeverWritten) {
  const opc::Package original = full_word_package();
  WordDocument document = open_fixture(original);
  oxml::DocumentBody body = *document.body;
  body.body.items.push_back(body_item_from_xml("<w:p><w:r><w:t>not stored</w:t></w:r></w:p>"));
  document.body = TrackedPart<oxml::DocumentBody>::as_read(std::move(body),
                                                           *opc::shared_part_data(original, "/word/document.xml"));
  oxml::CT_Styles styles = *document.styles;
  styles.styles.clear();
  document.styles = TrackedPart<oxml::CT_Styles>::as_read(std::move(styles),
                                                         *opc::shared_part_data(original, "/word/styles.xml"));
  EXPECT_EQ(changed_parts(original, saved_package(document)), std::vector<std::string>{});
}

// A part touched but left as it was, or changed and changed back, keeps its stored
// bytes, which the fixture spells otherwise than the writer does.
TEST(ModelFingerprints, TouchedButUnchangedPartKeepsItsBytes) {
  const opc::Package original = full_word_package();
  ASSERT_NE(*oxml::write_document_part(*open_fixture(original).body), *opc::shared_part_data(original, "/word/document.xml"));
  const std::vector<EditCase> cases = {
      {"body taken for editing", [](WordDocument& d) { d.body.edit(); }, {}},
      {"paragraph added and removed",
       [](WordDocument& d) {
         d.body.edit().body.items.push_back(body_item_from_xml("<w:p/>"));
         d.body.edit().body.items.pop_back();
       },
       {}},
      {"body replaced by an equal one", [](WordDocument& d) { d.body = oxml::DocumentBody(*d.body); }, {}},
      {"styles taken for editing", [](WordDocument& d) { d.styles.edit(); }, {}},
      {"numbering and settings taken for editing",
       [](WordDocument& d) {
         d.numbering->edit();
         d.settings->edit();
       },
       {}},
      {"style renamed and named back",
       [](WordDocument& d) {
         const std::string id = d.styles->styles.at(0).style_id;
         d.styles.edit().styles.at(0).style_id = "Other";
         d.styles.edit().styles.at(0).style_id = id;
       },
       {}},
  };
  for (const EditCase& c : cases) {
    WordDocument document = open_fixture(original);
    c.edit(document);
    EXPECT_TRUE(document.body.touched() || document.styles.touched() || document.numbering->touched()) << c.what;
    EXPECT_EQ(changed_parts(original, saved_package(document)), c.changed) << c.what;
  }
}

// A part built in memory counts as touched and has no record of stored bytes: the
// save reads the stored part to decide, keeping it when it holds the model and
// writing the model when not.
TEST(ModelFingerprints, PartBuiltInMemoryIsComparedWithTheStoredPart) {
  const opc::Package original = full_word_package();
  WordDocument same = open_fixture(original);
  same.body = TrackedPart<oxml::DocumentBody>(oxml::DocumentBody(*same.body));
  EXPECT_TRUE(same.body.touched());
  EXPECT_EQ(changed_parts(original, saved_package(same)), std::vector<std::string>{});

  WordDocument other = open_fixture(original);
  oxml::DocumentBody body = *other.body;
  body.body.items.push_back(body_item_from_xml("<w:p/>"));
  other.body = TrackedPart<oxml::DocumentBody>(std::move(body));
  EXPECT_EQ(changed_parts(original, saved_package(other)), std::vector<std::string>{"/word/document.xml"});
}

// Saving an unedited document neither clones nor marks its large parts: saved in
// place, it still shares them with a copy taken before, untouched.
TEST(ModelFingerprints, UneditedSaveLeavesLargePartsShared) {
  WordDocument document = open_fixture(full_word_package());
  const WordDocument before = document;
  ASSERT_TRUE(serialize_document_to_package(document).ok());
  EXPECT_TRUE(document.body.shares_value_with(before.body));
  EXPECT_TRUE(document.styles.shares_value_with(before.styles));
  EXPECT_TRUE(document.numbering->shares_value_with(*before.numbering));
  EXPECT_TRUE(document.settings->shares_value_with(*before.settings));
  EXPECT_FALSE(document.body.touched() || document.styles.touched() || document.numbering->touched() ||
               document.settings->touched());
}

}  // namespace model_fingerprints_test
}  // namespace tavro::document
