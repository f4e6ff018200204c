// Saving after a body edit, over the whole pipeline: the edit reads back, the nested
// namespace declarations of the stored main part stay bound, and no other part changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/edit/block_navigation.h"
#include "document/edit/body_content.h"
#include "document/stories/accepted_text.h"
#include "document/edit/body_edits.h"
#include "document/save/save_fixture.h"
#include "opc/package_reader.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/body/run.h"
#include "support/corpus_archives.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"
#include "xml/well_formedness.h"

namespace tavro::document {
namespace body_edit_save_test {

using testing::changed_parts;
using testing::main_part_xml;
using testing::full_word_package;
using testing::open_fixture;
using Names = std::vector<std::string>;

constexpr std::string_view kW14 = "http://schemas.microsoft.com/office/word/2010/wordml";

oxml::CT_P text_paragraph(std::string text) {
  oxml::CT_P p;
  p.runs.push_back(oxml::new_text_run(std::move(text)));
  return p;
}

// The texts of a paragraph's runs, joined.
std::string paragraph_text(const oxml::BodyItem& item) {
  const auto* p = std::get_if<oxml::CT_P>(&item);
  if (p == nullptr) return "(not a paragraph)";
  std::string out;
  for (const oxml::CT_R& r : p->runs)
    for (const oxml::RunContent& c : r.content)
      if (const auto* t = std::get_if<oxml::RunText>(&c)) out += t->value.text;
  return out;
}

// Appends a paragraph, saves and reopens; checks that the body reads back as the
// stored body plus the paragraph, that the main part is namespace-well-formed, and that
// nothing else of the package changed. Returns the save's failure, or "".
std::string check_appended_paragraph(const opc::Package& original, const std::string& where) {
  auto loaded = load_document_from_package(original);
  if (!loaded) return "(does not open)";
  WordDocument doc = std::move(*loaded);
  const oxml::DocumentBody before = *doc.body;
  doc.body.edit().body.items.push_back(text_paragraph("appended"));
  auto bytes = serialize_document_to_bytes(doc);
  if (!bytes) return error_text(bytes.error());
  auto package = opc::read_package_from_bytes(*bytes);
  if (!package) return "(saved archive does not read)";
  const opc::Package& saved = *package;

  const auto main = opc::part_data(saved, doc.main_part_name);
  EXPECT_TRUE(main && xml::check_xml_well_formed(*main)) << where;
  EXPECT_EQ(changed_parts(original, saved), Names{doc.main_part_name}) << where;
  EXPECT_TRUE(opc::relationship_lists_equal(saved.package_relationships.relationships,
                                            original.package_relationships.relationships))
      << where;
  for (const auto& [source, set] : original.relationships_by_part) {
    const opc::RelationshipSet* now = opc::part_relationships(saved, source);
    EXPECT_TRUE(now != nullptr && opc::relationship_lists_equal(now->relationships, set.relationships))
        << where << " " << source;
  }
  EXPECT_EQ(saved.content_types, original.content_types) << where;

  auto reopened = load_document_from_package(saved);
  EXPECT_TRUE(reopened.ok()) << where;
  if (!reopened) return "";
  const std::vector<oxml::BodyItem>& items = reopened->body->body.items;
  EXPECT_EQ(items.size(), before.body.items.size() + 1) << where;
  if (items.size() != before.body.items.size() + 1) return "";
  EXPECT_EQ(paragraph_text(items.back()), "appended") << where;
  // The model records the root's declarations in source order, which the writer does not
  // keep; written again, the two bodies must agree.
  auto expected = oxml::write_document_part(*doc.body);
  auto got = oxml::write_document_part(*reopened->body);
  EXPECT_TRUE(expected && got && *expected == *got) << where;
  return "";
}

// A table that declares a namespace for the ids of its rows and paragraphs, laid out
// with line breaks: the writer writes the rows and paragraphs again in its own
// spelling, and the declaration must still be matched to the table.
TEST(BodyEditSave, NestedDeclarationsSurviveAReserializedBody) {
  const std::string w14 = std::string(kW14);
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"table declaring w14 for its rows",
       "<w:tbl xmlns:w14=\"" + w14 + "\">\n  <w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid>\n"
       "  <w:tr w14:paraId=\"0000000A\">\n    <w:tc>\n      <w:p w14:paraId=\"0000000B\">\n"
       "        <w:r><w:t>cell</w:t></w:r>\n      </w:p>\n    </w:tc>\n  </w:tr>\n</w:tbl>"},
      {"paragraph declaring a prefix for its run's attribute",
       "<w:p xmlns:x=\"urn:x\">\n  <w:r x:mark=\"1\">\n    <w:t>text</w:t>\n  </w:r>\n</w:p>"},
      {"empty paragraph written as a start and end tag",
       "<w:tbl xmlns:w14=\"" + w14 + "\"><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid>"
       "<w:tr><w:tc><w:p w14:paraId=\"0000000C\"></w:p></w:tc></w:tr></w:tbl>"},
  };
  for (const auto& c : cases) {
    opc::Package original = full_word_package();
    original.parts["/word/document.xml"] = main_part_xml(c.body + "<w:p/>");
    EXPECT_EQ(check_appended_paragraph(original, c.name), "") << c.name;
  }
}

// Every element and attribute name of `xml` outside the Word main namespace, as
// "{uri}local" in document order ("{?}" for an unbound prefix): what a save must leave
// meaning what it meant.
Names foreign_names(std::string_view xml) {
  Names out;
  xml::NsReader reader(xml);
  for (;;) {
    auto ev = reader.next();
    if (!ev) return {"(unreadable)"};
    if (ev->is_eof()) return out;
    if (!ev->is_tag()) continue;
    const auto add = [&](const xml::ResolvedName& n) {
      if (n.ns.is(kWordMainNamespace)) return;
      const bool unbound = n.ns.state == xml::Namespace::State::Unknown;
      out.push_back(str_cat({"{", unbound ? "?" : n.ns.uri_or_empty(), "}", n.local}));
    };
    add(reader.resolve_element(ev->name));
    xml::Attributes attributes(*ev);
    for (;;) {
      auto a = attributes.next();
      if (!a || !*a) break;
      if (!xml::is_namespace_declaration((*a)->name)) add(reader.resolve_attribute((*a)->name));
    }
  }
}

// The first paragraph of the body, looking into tables and content controls.
oxml::CT_P* first_paragraph(std::vector<oxml::BodyItem>& items) {
  for (oxml::BodyItem& item : items) {
    if (auto* p = std::get_if<oxml::CT_P>(&item)) return p;
    if (auto* t = std::get_if<oxml::CT_Tbl>(&item))
      for (oxml::CT_Row& row : t->rows)
        for (oxml::CT_Tc& cell : row.cells)
          for (oxml::CellItem& c : cell.content)
            if (auto* p = std::get_if<oxml::CT_P>(&c)) return p;
    if (auto* sdt = oxml::body_item_control(item))
      for (oxml::ControlContent& c : sdt->content)
        if (auto* p = std::get_if<oxml::CT_P>(&c)) return p;
  }
  return nullptr;
}

// An owner that declares a namespace for its retained content, or binds a prefix the
// writers use to another URI for it, is itself edited: its first run's text changes
// and it gains a run. The save must succeed, the part stay namespace-well-formed, and
// every name outside the Word namespace keep its namespace.
TEST(BodyEditSave, EditedOwnerOfNestedDeclarationsSaves) {
  const std::string w14 = std::string(kW14);
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"paragraph declaring x for a retained child and its run's attribute",
       "<w:p xmlns:x=\"urn:x\">\n  <w:r x:mark=\"1\"><w:t>text</w:t></w:r>\n  <x:thing x:v=\"1\"><x:sub/></x:thing>\n</w:p>"},
      {"twin paragraphs declaring x",
       "<w:p xmlns:x=\"urn:x\"><w:r><w:t>t</w:t></w:r><x:a/></w:p><w:p xmlns:x=\"urn:x\"><w:r><w:t>t</w:t></w:r><x:a/></w:p>"},
      {"table declaring w14 for its rows and paragraphs",
       "<w:tbl xmlns:w14=\"" + w14 + "\"><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid>"
       "<w:tr w14:paraId=\"0000000A\"><w:tc><w:p w14:paraId=\"0000000B\"><w:r><w:t>cell</w:t></w:r></w:p>"
       "</w:tc></w:tr></w:tbl>"},
      {"content control declaring x for its paragraph",
       "<w:sdt xmlns:x=\"urn:x\"><w:sdtContent><w:p x:b=\"2\"><w:r><w:t>a</w:t></w:r></w:p></w:sdtContent></w:sdt>"},
      // Former bugs: the save refused these once the body was edited.
      {"run binding w14 to another URI for its retained content",
       "<w:p><w:r xmlns:w14=\"urn:other\" w14:a=\"1\"><w:t>a</w:t><w14:x/></w:r></w:p>"},
      {"paragraph binding w14 to another URI for its id and a retained child",
       "<w:p xmlns:w14=\"urn:other\" w14:paraId=\"1\"><w:r><w:t>a</w:t></w:r><w14:x/></w:p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    opc::Package original = full_word_package();
    const std::string stored = main_part_xml(c.body + "<w:p/>");
    original.parts["/word/document.xml"] = stored;
    WordDocument doc = open_fixture(original);
    oxml::CT_P* p = first_paragraph(doc.body.edit().body.items);
    ASSERT_TRUE(p != nullptr && !p->runs.empty());
    set_run_text(p->runs[0], "edited");
    (void)append_text_run(*p, "added");
    auto bytes = serialize_document_to_bytes(doc);
    ASSERT_TRUE(bytes) << error_text(bytes.error());
    auto saved = opc::read_package_from_bytes(*bytes);
    ASSERT_TRUE(saved);
    const auto main = opc::part_data(*saved, "/word/document.xml");
    ASSERT_TRUE(main);
    EXPECT_TRUE(xml::check_xml_well_formed(*main));
    EXPECT_EQ(foreign_names(*main), foreign_names(stored));
    auto reopened = load_document_from_package(*saved);
    ASSERT_TRUE(reopened);
    oxml::CT_P* q = first_paragraph(reopened->body.edit().body.items);
    ASSERT_TRUE(q != nullptr && q->runs.size() >= 2);
    EXPECT_EQ(document::accepted_run_text(q->runs[0].content) + document::accepted_run_text(q->runs.back().content),
              "editedadded");
  }
}

// Every corpus document takes an appended paragraph. The two in the strict vocabulary
// refuse the edit, as they must: their main part is kept as read.
TEST(BodyEditSave, CorpusDocumentsTakeAnAppendedParagraph) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  const std::string strict = "part /word/document.xml is in the strict vocabulary, which is kept as read and cannot be edited";
  size_t saved = 0;
  Names refused;
  for (const ::tavro::testing::CorpusPackage& corpus : ::tavro::testing::corpus_packages()) {
    const std::string where = corpus.file.filename().string();
    const std::string failure = check_appended_paragraph(corpus.package, where);
    if (failure == "(does not open)") continue;  // the open tests judge these
    if (failure.empty()) {
      ++saved;
    } else {
      EXPECT_EQ(failure, strict) << where;
      refused.push_back(where);
    }
  }
  EXPECT_EQ(refused, (Names{"a__command__7691.docx", "c__test_test-data_strict-format.docx"}));
  EXPECT_GT(saved, 100u);
}

}  // namespace body_edit_save_test
}  // namespace tavro::document

namespace tavro::document {
namespace body_edit_save_test {

// Every corpus document takes an edit of any one of its first paragraphs, or of the
// first cell of any of its first tables: the save succeeds, and the main part stays
// namespace-well-formed with every name outside the Word and XML namespaces in the
// namespace it had. The two strict-vocabulary documents are read but kept as read, so
// an edit of theirs is refused (LoadDocument.StrictVocabularyPartsAreFoundAndKeptAsRead).
TEST(BodyEditSave, CorpusDocumentsTakeAnEditedParagraph) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  constexpr size_t kParagraphs = 20;
  constexpr size_t kTables = 5;
  const auto sorted_foreign_names = [](std::string_view xml) {
    Names names = foreign_names(xml);
    std::erase_if(names, [](const std::string& n) { return n.starts_with(str_cat({"{", xml::kXmlNamespace, "}"})); });
    std::sort(names.begin(), names.end());
    return names;
  };
  size_t edits = 0;
  for (const ::tavro::testing::CorpusPackage& corpus : ::tavro::testing::corpus_packages()) {
    auto loaded = load_document_from_package(corpus.package);
    if (!loaded) continue;  // the open tests judge these
    if (!check_part_editable(*loaded, loaded->main_part_name)) continue;
    const std::string name = corpus.file.filename().string();
    const auto stored = opc::part_data(corpus.package, loaded->main_part_name);
    if (!stored) continue;
    const Names before = sorted_foreign_names(*stored);
    const auto check_edit = [&](const std::string& where, oxml::CT_P* (*locate)(WordDocument&, size_t), size_t i) {
      WordDocument doc = *loaded;
      oxml::CT_P* p = locate(doc, i);
      if (p == nullptr) return false;
      // The first run with text gets more (setting a run's text replaces all its
      // content, drawings included); a paragraph without one gains a run.
      auto with_text = std::find_if(p->runs.begin(), p->runs.end(),
                                    [](const oxml::CT_R& r) { return !accepted_run_text(r.content).empty(); });
      if (with_text == p->runs.end()) {
        (void)append_text_run(*p, "edited");
      } else {
        set_run_text(*with_text, accepted_run_text(with_text->content) + " edited");
      }
      ++edits;
      auto bytes = serialize_document_to_bytes(doc);
      EXPECT_TRUE(bytes) << name << " " << where << ": " << (bytes ? "" : error_text(bytes.error()));
      if (!bytes) return true;
      auto saved = opc::read_package_from_bytes(*bytes);
      EXPECT_TRUE(saved) << name << " " << where;
      if (!saved) return true;
      const auto main = opc::part_data(*saved, doc.main_part_name);
      EXPECT_TRUE(main && xml::check_xml_well_formed(*main)) << name << " " << where;
      EXPECT_EQ(main ? sorted_foreign_names(*main) : Names{"(no main part)"}, before) << name << " " << where;
      EXPECT_TRUE(load_document_from_package(*saved)) << name << " " << where;
      return true;
    };
    for (size_t i = 0; i < kParagraphs; ++i)
      if (!check_edit(str_cat({"paragraph ", std::to_string(i)}), paragraph_mut_invalidating_layout, i)) break;
    const auto first_cell_paragraph = [](WordDocument& doc, size_t i) -> oxml::CT_P* {
      oxml::CT_Tbl* table = table_mut_invalidating_layout(doc, i);
      if (table == nullptr || table->rows.empty() || table->rows[0].cells.empty()) return nullptr;
      for (oxml::CellItem& c : table->rows[0].cells[0].content)
        if (auto* p = std::get_if<oxml::CT_P>(&c)) return p;
      return nullptr;
    };
    for (size_t i = 0; i < kTables; ++i)
      if (!check_edit(str_cat({"table ", std::to_string(i)}), first_cell_paragraph, i)) break;
  }
  EXPECT_GT(edits, 400u);
}

}  // namespace body_edit_save_test
}  // namespace tavro::document

namespace tavro::document {
namespace body_edit_save_test {

// The save of a body that only had blocks appended since the read, decided without
// the digest of the body as read, against the same edits made after a plain edit()
// that takes the digest: the two saves give the same bytes or the same error. Appends
// taken back by a removal leave the stored main part as it was, as any edit that
// comes back to the body as read does.
std::string save_outcome(const WordDocument& document) {
  auto bytes = serialize_document_to_bytes(document);
  return bytes ? *bytes : str_cat({"error: ", error_text(bytes.error())});
}

void check_appends_save_alike(const opc::Package& original, const std::string& where) {
  auto loaded = load_document_from_package(original);
  if (!loaded || !check_part_editable(*loaded, loaded->main_part_name).ok()) return;
  const WordDocument opened = std::move(*loaded);
  for (const bool through_edit : {false, true}) {
    SCOPED_TRACE(where + (through_edit ? " after edit()" : " appends only"));
    WordDocument appended = opened;
    WordDocument general = opened;
    (void)general.body.edit();
    for (WordDocument* doc : {&appended, &general}) {
      ASSERT_TRUE(append_body_paragraph(*doc, "appended").ok());
      ASSERT_TRUE(append_body_table(*doc, 1, 2).ok());
      if (through_edit && doc == &appended) (void)doc->body.edit();
    }
    EXPECT_EQ(appended.body.appended_since_read(), through_edit ? 0u : 2u);
    EXPECT_TRUE(save_outcome(appended) == save_outcome(general));  // whole archives: not printed

    // Taken back: the digest of the body as read, taken at the removal with the
    // appended blocks set aside, says the body came back.
    WordDocument undone = opened;
    ASSERT_TRUE(append_body_paragraph(undone, "appended").ok());
    const size_t last = undone.body->body.items.size() - 1;
    ASSERT_TRUE(remove_body_item(undone, last).ok());
    EXPECT_EQ(undone.body.appended_since_read(), 0u);
    auto bytes = serialize_document_to_bytes(undone);
    ASSERT_TRUE(bytes) << error_text(bytes.error());
    auto saved = opc::read_package_from_bytes(*bytes);
    ASSERT_TRUE(saved);
    EXPECT_EQ(opc::part_data(*saved, opened.main_part_name), opc::part_data(original, opened.main_part_name));
  }
}

TEST(BodyEditSave, AppendedBlocksSaveAsAfterAnyOtherEdit) {
  const std::string bodies[] = {
      "<w:p/>",
      "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>",
      // A nested declaration the written part carries back.
      "<w:p><w:r xmlns:w14=\"urn:other\" w14:a=\"1\"><w:t>a</w:t><w14:x/></w:r></w:p>",
      // Shadowing w inside the body: the save of an edited body fails.
      "<w:p><w:r xmlns:w=\"urn:other\"/></w:p>",
  };
  for (const std::string& body : bodies) {
    opc::Package original = full_word_package();
    original.parts["/word/document.xml"] = main_part_xml(body);
    check_appends_save_alike(original, body);
  }
}

TEST(BodyEditSave, CorpusAppendedBlocksSaveAsAfterAnyOtherEdit) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  for (const ::tavro::testing::CorpusPackage& corpus : ::tavro::testing::corpus_packages())
    check_appends_save_alike(corpus.package, corpus.file.filename().string());
}

}  // namespace body_edit_save_test
}  // namespace tavro::document
