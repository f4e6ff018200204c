// What the save tests share: opening a fixture package, saving a document the way the
// library does and reading the archive back, the parts that differ between two
// packages, and a body paragraph built from its XML.
#ifndef TAVRO_TESTS_CPP_DOCUMENT_SAVE_SAVE_FIXTURE_H_
#define TAVRO_TESTS_CPP_DOCUMENT_SAVE_SAVE_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/str_cat.h"
#include "document/open/load_document.h"
#include "document/save/serialize_document.h"
#include "document/word_package_fixture.h"
#include "opc/package_reader.h"

namespace tavro::document::testing {

inline WordDocument open_fixture(opc::Package package) {
  auto document = load_document_from_package(std::move(package));
  EXPECT_TRUE(document.ok()) << error_text(document.error());
  return std::move(*document);
}

// The package a save of `document` writes, read back from its archive bytes.
inline opc::Package saved_package(const WordDocument& document) {
  auto bytes = serialize_document_to_bytes(document);
  EXPECT_TRUE(bytes.ok()) << error_text(bytes.error());
  if (!bytes) return opc::Package();
  auto package = opc::read_package_from_bytes(*bytes);
  EXPECT_TRUE(package.ok());
  return std::move(*package);
}

// The text of the save's failure, or "(saved)".
inline std::string save_failure(const WordDocument& document) {
  auto bytes = serialize_document_to_bytes(document);
  return bytes ? "(saved)" : error_text(bytes.error());
}

// The names of the parts whose bytes differ, or that only one package holds, in order.
inline std::vector<std::string> changed_parts(const opc::Package& a, const opc::Package& b) {
  std::vector<std::string> out;
  for (const auto& [name, bytes] : a.parts) {
    const auto other = opc::part_data(b, name);
    if (!other || *other != bytes) out.push_back(name);
  }
  for (const auto& [name, bytes] : b.parts)
    if (!opc::part_data(a, name)) out.push_back(name);
  return out;
}

inline constexpr std::string_view kW15 = "http://schemas.microsoft.com/office/word/2012/wordml";

// A document with every part the save models, each spelled as a writer would not
// spell it (another XML declaration, a line break after it), so that rewriting any
// of them unchanged would show: styles, numbering, settings, font table, footnotes,
// comments, commentsExtended, a header, and the three document-property parts.
inline opc::Package full_word_package() {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  opc::Package p = minimal_word_package(str_cat({decl, main_part_xml("<w:p><w:r><w:t>body</w:t></w:r></w:p>")}));
  const auto word = [&](std::string id, std::string_view type, std::string name, std::string_view content_type,
                        std::string xml) {
    add_main_related_part(p, std::move(id), type, name, str_cat({decl, xml}));
    p.content_types.overrides[str_cat({"/word/", name})] = std::string(content_type);
  };
  word("rId1", kStylesRelationshipType, "styles.xml", kStylesContentType,
       word_part_xml("styles", "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"));
  word("rId2", kNumberingRelationshipType, "numbering.xml", kNumberingContentType,
       word_part_xml("numbering",
                     "<w:abstractNum w:abstractNumId=\"3\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl>"
                     "</w:abstractNum><w:num w:numId=\"4\"><w:abstractNumId w:val=\"3\"/></w:num>"));
  word("rId3", kSettingsRelationshipType, "settings.xml",
       "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml",
       word_part_xml("settings", "<w:defaultTabStop w:val=\"720\"/>"));
  word("rId4", kFontTableRelationshipType, "fontTable.xml",
       "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml",
       word_part_xml("fonts", "<w:font w:name=\"Arial\"/>"));
  word("rId5", kFootnotesRelationshipType, "footnotes.xml", kFootnotesContentType,
       word_part_xml("footnotes", "<w:footnote w:id=\"1\"><w:p><w:r><w:t>note</w:t></w:r></w:p></w:footnote>"));
  word("rId6", kCommentsRelationshipType, "comments.xml", kCommentsContentType,
       word_part_xml("comments", "<w:comment w:id=\"0\" w:author=\"A\"><w:p><w:r><w:t>c</w:t></w:r></w:p></w:comment>"));
  word("rId7", kCommentsExtendedRelationshipType, "commentsExtended.xml", kCommentsExtendedContentType,
       str_cat({"<w15:commentsEx xmlns:w15=\"", kW15, "\"><w15:commentEx w15:paraId=\"0000000A\" w15:done=\"0\"/>",
                "</w15:commentsEx>"}));
  word("rId8", kHeaderRelationshipType, "header1.xml",
       "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml",
       word_part_xml("hdr", "<w:p><w:r><w:t>head</w:t></w:r></w:p>"));
  const auto package_part = [&](std::string id, std::string_view type, std::string name,
                                std::string_view content_type, std::string xml) {
    add_part(p, str_cat({"/", name}), str_cat({decl, xml}), std::string(content_type));
    p.package_relationships.relationships.push_back(relationship(std::move(id), type, std::move(name)));
  };
  package_part("rId2", kCorePropertiesRelationshipType, "docProps/core.xml", kCorePropertiesContentType,
               "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
               "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>T</dc:title>"
               "</cp:coreProperties>");
  package_part("rId3", kAppPropertiesRelationshipType, "docProps/app.xml", kAppPropertiesContentType,
               "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
               "<Application>X</Application></Properties>");
  package_part("rId4", kCustomPropertiesRelationshipType, "docProps/custom.xml", kCustomPropertiesContentType,
               "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
               "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
               "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"K\">"
               "<vt:lpwstr>V</vt:lpwstr></property></Properties>");
  return p;
}

// The body's first item of a main part around `paragraph_xml`, a w:p.
inline oxml::BodyItem body_item_from_xml(std::string_view paragraph_xml) {
  auto body = oxml::read_document_part(main_part_xml(paragraph_xml));
  EXPECT_TRUE(body.ok());
  return body->body.items.at(0);
}

// The texts of the w:t elements of the body's paragraphs, joined by "|".
inline std::string body_texts(const oxml::DocumentBody& body) {
  std::string out;
  for (const oxml::BodyItem& item : body.body.items) {
    const auto* p = std::get_if<oxml::CT_P>(&item);
    if (p == nullptr) continue;
    if (!out.empty()) out += "|";
    for (const oxml::CT_R& r : p->runs)
      for (const oxml::RunContent& c : r.content)
        if (const auto* t = std::get_if<oxml::RunText>(&c)) out += t->value.text;
  }
  return out;
}

}  // namespace tavro::document::testing

#endif  // TAVRO_TESTS_CPP_DOCUMENT_SAVE_SAVE_FIXTURE_H_
