#include "document/model/model_fingerprints.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/save/save_fixture.h"
#include "document/save/serialize_document.h"
#include "oxml/body/document_part.h"

namespace tavro::document {
namespace model_fingerprints_test {

using testing::body_item_from_xml;
using testing::body_texts;
using testing::changed_parts;
using testing::full_word_package;
using testing::open_fixture;
using testing::saved_package;

// Inputs that differ in one byte, one bit, their length or only in zero padding (the
// tail of the last 8-byte word) must not share a digest.
TEST(ModelFingerprints, DigestsTellInputsApart) {
  const std::vector<std::string> inputs = {
      "", std::string(1, '\0'), std::string(8, '\0'), std::string(9, '\0'), "a", "b", "ab", "ba",
      "abcdefg", "abcdefgh", "abcdefghi", "abcdefgi", "<w:t>x</w:t>", "<w:t>y</w:t>", "<w:t>x</w:t> ",
      // former look-alikes: the same words in another order, and a bit flipped high
      "12345678abcdefgh", "abcdefgh12345678", "abcdefgh1234567\x80"};
  for (size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_EQ(digest_bytes(inputs[i]), digest_bytes(std::string(inputs[i]))) << i;
    for (size_t j = i + 1; j < inputs.size(); ++j)
      EXPECT_NE(digest_bytes(inputs[i]), digest_bytes(inputs[j])) << i << " " << j;
  }
}

// Every part the save models gets a fingerprint at open, and the fingerprints are a
// cache: documents that differ only in them are equal.
TEST(ModelFingerprints, RecordedForEveryModelledPart) {
  const WordDocument document = open_fixture(full_word_package());
  const ModelFingerprints& f = document.fingerprints;
  for (const auto* fingerprint : {&f.body, &f.styles, &f.numbering, &f.settings, &f.comments, &f.comments_extended,
                                  &f.core_properties, &f.app_properties, &f.custom_properties})
    EXPECT_TRUE(fingerprint->has_value());
  WordDocument without = document;
  without.fingerprints = ModelFingerprints{};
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
      {"body", [](WordDocument& d) { d.body.body.items.push_back(body_item_from_xml("<w:p/>")); },
       {"/word/document.xml"}},
      {"styles", [](WordDocument& d) { d.styles.styles.at(0).style_id = "Other"; }, {"/word/styles.xml"}},
      {"numbering", [](WordDocument& d) { d.numbering->nums.at(0).num_id = 5; }, {"/word/numbering.xml"}},
      {"settings", [](WordDocument& d) { d.settings->default_tab_stop = 360; }, {"/word/settings.xml"}},
      {"comments", [](WordDocument& d) { d.comments->comments.at(0).author = "B"; }, {"/word/comments.xml"}},
      {"comments extended", [](WordDocument& d) { d.comments_extended->entries.at(0).done = true; },
       {"/word/commentsExtended.xml"}},
      {"core properties", [](WordDocument& d) { d.core_properties->title = "U"; }, {"/docProps/core.xml"}},
      {"app properties", [](WordDocument& d) { d.app_properties->application = "Y"; }, {"/docProps/app.xml"}},
      {"custom properties", [](WordDocument& d) { d.custom_properties->properties.at(0).name = "L"; },
       {"/docProps/custom.xml"}},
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
  const oxml::DocumentBody as_read = document.body;
  document.body.body.items.push_back(body_item_from_xml("<w:p><w:r><w:t>added</w:t></w:r></w:p>"));
  ASSERT_TRUE(serialize_document_to_package(document).ok());
  ASSERT_EQ(body_texts(*oxml::read_document_part(*opc::part_data(document.package, "/word/document.xml"))),
            "body|added");

  document.body = as_read;
  const opc::Package saved = saved_package(document);
  auto body = oxml::read_document_part(*opc::part_data(saved, "/word/document.xml"));
  ASSERT_TRUE(body.ok());
  EXPECT_EQ(body_texts(*body), "body");
}

}  // namespace model_fingerprints_test
}  // namespace tavro::document
