// Tests of src/oxml/body/document_part_writer.cpp.
#include "oxml/body/document_part_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "oxml/body/document_part.h"

namespace tavro::oxml {
namespace {

constexpr std::string_view kRoot =
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

TEST(WriteDocumentPart, RootBodyAndSectionProperties) {
  DocumentBody doc;
  doc.extra_namespaces = {{"xmlns:w14", "http://schemas.microsoft.com/office/word/2010/wordml"}};
  doc.background = "<w:background w:color=\"FFFFFF\"/>";
  doc.body.items = {CT_P{}, CT_Tbl{}, RawXml{"<w:sdt/>"}};
  doc.body.section_properties = CT_SectPr{};
  auto out = write_document_part(doc);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + std::string(kRoot) +
                      " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                      "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"><w:background "
                      "w:color=\"FFFFFF\"/>\n  <w:body>\n    <w:p/>\n    <w:tbl>\n    </w:tbl><w:sdt/>\n    <w:sectPr>\n    </w:sectPr>\n  "
                      "</w:body>\n</w:document>");
  auto again = read_document_part(*out);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->background, doc.background);
  EXPECT_EQ(again->body.items, doc.body.items);
}

TEST(WriteDocumentPart, KeptDrawingDeclarationIsNotRepeated) {
  DocumentBody doc;
  doc.extra_namespaces = {{"xmlns:wp", "urn:mine"}, {"xmlns:wp14", "urn:x"}};
  auto out = write_document_part(doc);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->find("wordprocessingDrawing"), std::string::npos);
  EXPECT_NE(out->find(std::string(kRoot) + " xmlns:wp=\"urn:mine\" xmlns:wp14=\"urn:x\">"), std::string::npos);
}

}  // namespace
}  // namespace tavro::oxml

namespace tavro::oxml {
namespace {

// Former bug: text set from outside with a character XML forbids was written as is.
TEST(WriteDocumentPart, RefusesAForbiddenCharacter) {
  DocumentBody doc;
  CT_P p;
  CT_R r;
  r.content.push_back(RunText{CT_Text{"a\x01", false}});
  p.runs.push_back(r);
  doc.body.items = {p};
  auto out = write_document_part(doc);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().to_string(), "invalid value: text holds U+0001, a character XML 1.0 does not allow");
}

}  // namespace
}  // namespace tavro::oxml
