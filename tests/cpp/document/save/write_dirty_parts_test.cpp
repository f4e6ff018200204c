#include "document/save/write_dirty_parts.h"

#include <gtest/gtest.h>

#include <string>

#include "document/save/main_document_and_stories.h"
#include "document/save/save_fixture.h"

namespace tavro::document {
namespace write_dirty_parts_test {

using testing::body_item_from_xml;
using testing::minimal_word_package;
using testing::open_fixture;

constexpr std::string_view kWordRoot =
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// The outcome of write_dirty_parts on a document read from `main_xml`, edited or not:
// "kept" (the stored bytes stay), "rewritten", or the error text.
std::string main_part_outcome(const std::string& main_xml, bool edit) {
  WordDocument document = open_fixture(minimal_word_package(main_xml));
  if (edit) document.body.edit().body.items.push_back(body_item_from_xml("<w:p/>"));
  auto written = write_dirty_parts(document);
  if (!written) return error_text(written.error());
  return *opc::part_data(document.package, "/word/document.xml") == main_xml ? "kept" : "rewritten";
}

TEST(WriteDirtyParts, MainPartShadowing) {
  const struct {
    const char* name;
    std::string xml;
    const char* unedited;
    const char* edited;
  } cases[] = {
      {"plain", str_cat({kWordRoot, "><w:body><w:p/></w:body></w:document>"}), "kept", "rewritten"},
      {"a bound to another URI", str_cat({kWordRoot, " xmlns:a=\"urn:x\"><w:body><w:p/></w:body></w:document>"}),
       "kept", "cannot serialize a modified document with a shadowed `a` namespace"},
      {"a declaration on w:body",
       str_cat({kWordRoot, "><w:body xmlns:v=\"urn:v\"><w:p/></w:body></w:document>"}), "kept",
       "cannot serialize a modified document with a shadowed `v` namespace"},
      {"default namespace no unprefixed element uses",
       str_cat({kWordRoot, " xmlns=\"urn:d\"><w:body><w:p/></w:body></w:document>"}), "kept", "rewritten"},
      {"default namespace an unprefixed element relies on",
       str_cat({kWordRoot, " xmlns=\"urn:d\"><w:body><w:p/><w:sdt><x/></w:sdt></w:body></w:document>"}), "kept",
       "cannot serialize a modified document with a shadowed `default` namespace"},
      {"a nested default declaration ends the root's scope",
       str_cat({kWordRoot, " xmlns=\"urn:d\"><w:body><w:p/><w:sdt><x xmlns=\"urn:e\"><y/></x></w:sdt></w:body>"
                           "</w:document>"}),
       "kept", "rewritten"},
      {"a run rebinding r",
       str_cat({kWordRoot, "><w:body><w:p><w:r xmlns:r=\"urn:x\"><r:x/></w:r></w:p></w:body></w:document>"}),
       "kept", "cannot serialize a modified document with a shadowed `r` namespace"},
      // Former bug: refused, though the run is written back with its declaration.
      {"a run rebinding w14",
       str_cat({kWordRoot, "><w:body><w:p><w:r xmlns:w14=\"urn:x\"><w14:x/></w:r></w:p></w:body></w:document>"}),
       "kept", "rewritten"},
      {"a hyperlink rebinding r",
       str_cat({kWordRoot, "><w:body><w:p><w:hyperlink xmlns:r=\"urn:r\" r:id=\"rId9\"><w:r><w:t>a</w:t></w:r>"
                           "</w:hyperlink></w:p></w:body></w:document>"}),
       "kept", "rewritten"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(main_part_outcome(c.xml, false), c.unedited);
    EXPECT_EQ(main_part_outcome(c.xml, true), c.edited);
  }
}

// A rebound canonical prefix inside w:body is the stored part's own as long as every
// name under it was there already under the same binding; a new one is a writer's.
TEST(WriteDirtyParts, MisboundWriterNames) {
  const auto part = [](std::string_view body) {
    return str_cat({kWordRoot, "><w:body>", body, "</w:body></w:document>"});
  };
  const std::string rebound = "<w:p xmlns:w14=\"urn:x\" w14:paraId=\"1\"><w14:x/></w:p>";
  // A long body is searched in slices of 1 MiB from "<w:body": blanks that put the
  // declaration's "xmlns:" three bytes before the first slice's end.
  const std::string across((size_t{1} << 20) - 16, ' ');
  const struct {
    const char* name;
    std::string stored;
    std::string written;
    std::optional<std::string> found;
  } cases[] = {
      {"no nested declaration", part("<w:p/>"), part("<w:p/>"), std::nullopt},
      {"the canonical URI declared again", part("<w:p/>"),
       part("<w:p xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"><w14:checkbox/></w:p>"),
       std::nullopt},
      {"rebound names written back", part(rebound), part(rebound + "<w:p/>"), std::nullopt},
      {"a new name under the rebinding", part(rebound),
       part("<w:p xmlns:w14=\"urn:x\" w14:paraId=\"1\"><w14:x/><w14:checkbox/></w:p>"), "w14"},
      {"a known name under another binding", part(rebound),
       part("<w:p xmlns:w14=\"urn:y\" w14:paraId=\"1\"><w14:x/></w:p>"), "w14"},
      {"a drawing prefix", part("<w:p xmlns:a=\"urn:x\"/>"),
       part("<w:p xmlns:a=\"urn:x\"><w:r><w:drawing><a:graphic/></w:drawing></w:r></w:p>"), "a"},
      {"a new name under a rebinding across slices", part(across + rebound),
       part(across + "<w:p xmlns:w14=\"urn:x\"><w14:checkbox/></w:p>"), "w14"},
      {"rebound names written back across slices", part(across + rebound), part(across + rebound), std::nullopt},
      {"a new name under a rebinding in a later slice", part(across + across + rebound),
       part(across + across + "<w:p xmlns:w14=\"urn:x\"><w14:checkbox/></w:p>"), "w14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find_misbound_writer_name(c.stored, c.written), c.found);
  }
}

// Through the save: a content control's type set by editing is written under the
// writers' w14, which a paragraph around it binds elsewhere.
TEST(WriteDirtyParts, WriterNameUnderARebindingFailsTheSave) {
  const std::string xml =
      str_cat({kWordRoot, " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"><w:body>"
                          "<w:p xmlns:w14=\"urn:x\" w14:a=\"1\"><w:sdt><w:sdtPr><w:text/></w:sdtPr><w:sdtContent>"
                          "<w:r><w:t>a</w:t></w:r></w:sdtContent></w:sdt></w:p></w:body></w:document>"});
  WordDocument document = open_fixture(minimal_word_package(xml));
  auto* p = std::get_if<oxml::CT_P>(&document.body.edit().body.items.at(0));
  ASSERT_TRUE(p != nullptr && p->content_controls.size() == 1 && p->content_controls[0].control->properties);
  oxml::CT_SdtPr& properties = *p->content_controls[0].control->properties;
  properties.control_type = oxml::SdtControlType::CheckBox;
  properties.type_source.reset();
  auto written = write_dirty_parts(document);
  ASSERT_FALSE(written);
  EXPECT_EQ(error_text(written.error()), "cannot serialize a modified document with a shadowed `w14` namespace");
}

// Without stored bytes nothing shows that the default namespace is unused.
TEST(WriteDirtyParts, DefaultNamespaceWithoutStoredPart) {
  WordDocument document;
  document.root_namespace_declarations = {{"xmlns:w", std::string(kWordMainNamespace)}, {"xmlns", "urn:d"}};
  EXPECT_EQ(find_main_part_namespace_shadowing(document, std::nullopt, {}), "default");
  document.root_namespace_declarations = {{"xmlns:w", std::string(kWordMainNamespace)}};
  EXPECT_EQ(find_main_part_namespace_shadowing(document, std::nullopt, {}), std::nullopt);
}

TEST(WriteDirtyParts, UnreadableMainPartCountsAsChanged) {
  WordDocument document =
      open_fixture(minimal_word_package(testing::main_part_xml("<w:p><w:r><w:t>kept</w:t></w:r></w:p>")));
  opc::put_part(document.package, "/word/document.xml", "<w:document");
  ASSERT_TRUE(write_dirty_parts(document).ok());
  auto reread = oxml::read_document_part(*opc::part_data(document.package, "/word/document.xml"));
  ASSERT_TRUE(reread.ok());
  EXPECT_EQ(testing::body_texts(*reread), "kept");
}

TEST(WriteDirtyParts, CanonicalNamespaceUris) {
  EXPECT_EQ(canonical_namespace_uri("w"), kWordMainNamespace);
  EXPECT_EQ(canonical_namespace_uri("r"), "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
  EXPECT_EQ(canonical_namespace_uri("w15"), "http://schemas.microsoft.com/office/word/2012/wordml");
  EXPECT_EQ(canonical_namespace_uri(""), std::nullopt);
  EXPECT_EQ(canonical_namespace_uri("v"), std::nullopt);
}

// The story step's output of the body stands for writing it only while the body still
// shares the value it was written from: an edit in between is written, not lost.
TEST(WriteDirtyParts, SerializedBodyUsedOnlyWhileTheBodyIsUnchanged) {
  const std::string xml = str_cat({kWordRoot, "><w:body><w:p/></w:body></w:document>"});
  for (const bool edit_between : {false, true}) {
    SCOPED_TRACE(edit_between ? "edited in between" : "unchanged");
    WordDocument document = open_fixture(minimal_word_package(xml));
    document.body.edit().body.items.push_back(body_item_from_xml("<w:p><w:r><w:t>one</w:t></w:r></w:p>"));
    SerializedBody serialized;
    ASSERT_TRUE(finalize_main_document_and_stories(document, &serialized));
    ASSERT_TRUE(serialized.from.shares_value_with(document.body));
    if (edit_between)
      document.body.edit().body.items.push_back(body_item_from_xml("<w:p><w:r><w:t>two</w:t></w:r></w:p>"));
    ASSERT_TRUE(write_dirty_parts(document, &serialized));
    auto body = oxml::read_document_part(*opc::part_data(document.package, "/word/document.xml"));
    ASSERT_TRUE(body);
    EXPECT_EQ(testing::body_texts(*body), edit_between ? "one|two" : "one");
  }
}

// On a stored main part of a mebibyte or more, the owner scan runs on a thread of its
// own beside the body's write; what the save writes is what the scan on the save's own
// thread gives.
TEST(WriteDirtyParts, OwnerScanOnAThreadWritesTheSame) {
  std::string body = "<w:p><w:r xmlns:w14=\"urn:x\"><w14:x/><w:t>retained</w:t></w:r></w:p>";
  while (body.size() < (size_t{1} << 20)) body += "<w:p><w:r><w:t>plain</w:t></w:r></w:p>";
  const std::string xml = str_cat({kWordRoot, "><w:body>", body, "</w:body></w:document>"});
  WordDocument inline_scan = open_fixture(minimal_word_package(xml));
  inline_scan.body.edit().body.items.push_back(body_item_from_xml("<w:p/>"));
  WordDocument threaded = inline_scan;

  ASSERT_TRUE(write_dirty_parts(inline_scan));
  SerializedBody serialized;
  start_stored_owner_scan(threaded, serialized);
  ASSERT_TRUE(serialized.owners.valid());
  ASSERT_TRUE(write_dirty_parts(threaded, &serialized));
  const std::string_view written = *opc::part_data(threaded.package, "/word/document.xml");
  EXPECT_NE(written, xml);
  EXPECT_EQ(written, *opc::part_data(inline_scan.package, "/word/document.xml"));
}

// A body written over stored bytes whose merge was made before takes that merge only
// when it writes the very same bytes: the same edit writes the same part every time,
// and another edit over the same stored part writes its own.
TEST(WriteDirtyParts, AMergeMadeBeforeIsTakenOnlyForTheSameWrittenBody) {
  const std::string xml = str_cat({kWordRoot, "><w:body><w:p xmlns:w14=\"urn:x\"><w:r><w14:x/><w:t>kept</w:t></w:r></w:p>"
                                              "</w:body></w:document>"});
  const auto saved = [&](const std::string& added) {
    WordDocument document = open_fixture(minimal_word_package(xml));
    document.body.edit().body.items.push_back(body_item_from_xml(added));
    EXPECT_TRUE(write_dirty_parts(document));
    return std::string(*opc::part_data(document.package, "/word/document.xml"));
  };
  const std::string one = saved("<w:p><w:r><w:t>one</w:t></w:r></w:p>");
  EXPECT_NE(one.find("<w:p xmlns:w14=\"urn:x\">"), std::string::npos);
  EXPECT_NE(one.find("<w:t>one</w:t>"), std::string::npos);
  for (int again = 0; again < 2; ++again) EXPECT_EQ(saved("<w:p><w:r><w:t>one</w:t></w:r></w:p>"), one);
  const std::string two = saved("<w:p><w:r><w:t>two</w:t></w:r></w:p>");
  EXPECT_NE(two.find("<w:t>two</w:t>"), std::string::npos);
  EXPECT_EQ(two.find("<w:t>one</w:t>"), std::string::npos);
  EXPECT_NE(two.find("<w:p xmlns:w14=\"urn:x\">"), std::string::npos);
}

}  // namespace write_dirty_parts_test
}  // namespace tavro::document
