#include "oxml/body/document_part.h"
#include "core/block_store.h"
#include "core/str_cat.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tavro::oxml {
namespace document_part_test {

using Kind = xml::OxmlError::Kind;

constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

std::string doc(std::string_view body_inner) {
  return str_cat({"<?xml version=\"1.0\"?>\n<w:document ", kW, "><w:body>", body_inner, "</w:body></w:document>"});
}

// The kinds of the body's items: P for a paragraph, T for a table, the bytes of a
// retained block.
std::string items(const CT_Body& body) {
  std::string out;
  for (const BodyItem& item : body.items) {
    if (std::holds_alternative<CT_P>(item)) out.append("P;");
    if (std::holds_alternative<CT_Tbl>(item)) out.append("T;");
    if (auto* raw = std::get_if<RawXml>(&item)) out.append(str_cat({raw->xml, ";"}));
  }
  return out;
}

TEST(ReadDocumentPart, EmptyBody) {
  auto d = read_document_part(str_cat({"<w:document ", kW, "><w:body/></w:document>"}));
  ASSERT_TRUE(d.ok()) << d.error().to_string();
  EXPECT_TRUE(d->body.items.empty());
  EXPECT_FALSE(d->body.section_properties);
  EXPECT_TRUE(d->extra_namespaces.empty());
  EXPECT_EQ(*d, DocumentBody{});
}

TEST(ReadDocumentPart, RetainedRootDeclarations) {
  auto d = read_document_part(str_cat({"<w:document ", kW,
                                   " xmlns:r=\"urn:r\" xmlns:mc=\"urn:mc\" xmlns:wp=\"urn:wp&amp;\" "
                                   "xmlns:w14=\"urn:w14\" xmlns=\"urn:d\" mc:Ignorable=\"w14\"><w:body/></w:document>"}));
  ASSERT_TRUE(d.ok()) << d.error().to_string();
  // Former bug: the default declaration was dropped, and unprefixed retained elements
  // were written in no namespace.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"xmlns:wp", "urn:wp&"}, {"xmlns:w14", "urn:w14"}, {"xmlns", "urn:d"}};
  EXPECT_EQ(d->extra_namespaces, expected);
}

TEST(ReadDocumentPart, DefaultNamespaceRoot) {
  auto d = read_document_part(
      "<document xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<body><p><r><t>a</t></r></p></body></document>");
  ASSERT_TRUE(d.ok()) << d.error().to_string();
  EXPECT_EQ(d->extra_namespaces, (std::vector<std::pair<std::string, std::string>>{
                                     {"xmlns", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"}}));
  ASSERT_EQ(d->body.items.size(), 1u);
  EXPECT_EQ(std::get<CT_P>(d->body.items[0]).runs.size(), 1u);
}

TEST(ReadDocumentPart, Backgrounds) {
  auto d = read_document_part(str_cat({"<w:document ", kW, " xmlns:x=\"urn:x\">"
                                   "<w:background w:color=\"FF0000\"/><x:background/><w:other><w:p/></w:other>"
                                   "<w:background w:color=\"00FF00\"></w:background><w:body/><w:after/>"
                                   "</w:document>  \n"}));
  ASSERT_TRUE(d.ok()) << d.error().to_string();
  EXPECT_EQ(d->background, "<w:background w:color=\"00FF00\"></w:background>");
  // Former bug: unknown children of the root were skipped and lost.
  EXPECT_EQ(d->extra_xml, (std::vector<std::string>{"<x:background/>", "<w:other><w:p/></w:other>"}));
  EXPECT_EQ(d->after_body_xml, std::vector<std::string>{"<w:after/>"});
}

// Former bug: a second body failed the whole part. Only the first is modelled; the
// others stay as written after it.
TEST(ReadDocumentPart, LaterBodiesAreKeptWhole) {
  auto d = read_document_part(str_cat({"<w:document ", kW, "><w:body><w:p/></w:body><w:body><w:p/></w:body>"
                                       "<w:body/></w:document>"}));
  ASSERT_TRUE(d.ok()) << d.error().to_string();
  EXPECT_EQ(d->body.items.size(), 1u);
  EXPECT_EQ(d->after_body_xml, (std::vector<std::string>{"<w:body><w:p/></w:body>", "<w:body/>"}));
}

TEST(ReadDocumentPart, BodyBlocks) {
  struct Case {
    std::string_view inner;
    std::string_view expected;
    bool section_properties;
  };
  const Case cases[] = {
      {"<w:p/><w:p></w:p>", "P;P;", false},
      {"<w:p/><w:sectPr><w:pgSz w:w=\"12240\"/></w:sectPr><w:p/><w:sectPr/>", "P;P;<w:sectPr/>;", true},
      {"<w:sectPr/><w:sectPr w:rsidR=\"1\"></w:sectPr>", "<w:sectPr w:rsidR=\"1\"></w:sectPr>;", true},
      {"<w:bookmarkStart w:id=\"0\" w:name=\"a\"/>text<w:p/>", "<w:bookmarkStart w:id=\"0\" w:name=\"a\"/>;P;", false},
      {"<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:tbl/>", "T;T;", false},
      {"<x:tbl xmlns:x=\"urn:x\"/>", "<x:tbl xmlns:x=\"urn:x\"/>;", false},
      {"<w:sdt><w:sdtPr><w:tag/></w:sdtPr></w:sdt><w:p/>", "<w:sdt><w:sdtPr><w:tag/></w:sdtPr></w:sdt>;P;", false},
      {"<x:p xmlns:x=\"urn:x\"/>", "<x:p xmlns:x=\"urn:x\"/>;", false},
      {"<!-- c --><?pi?><w:p/>", "P;", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    auto d = read_document_part(doc(c.inner));
    ASSERT_TRUE(d.ok()) << d.error().to_string();
    EXPECT_EQ(items(d->body), c.expected);
    EXPECT_EQ(d->body.section_properties.has_value(), c.section_properties);
  }
}

TEST(ReadDocumentPart, FirstSectionPropertiesAreRead) {
  auto d = read_document_part(doc("<w:sectPr w:rsidR=\"00A1\"><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>"));
  ASSERT_TRUE(d.ok());
  ASSERT_TRUE(d->body.section_properties);
  EXPECT_EQ(d->body.section_properties->page_width, Twips{12240});
  ASSERT_EQ(d->body.section_properties->attributes.size(), 1u);
  EXPECT_EQ(d->body.section_properties->attributes[0].name, "w:rsidR");
}

TEST(ReadDocumentPart, RetainedBlocksDeclareWhatTheBodyDeclared) {
  auto d = read_document_part(str_cat({"<w:document ", kW, "><w:body xmlns:x=\"urn:x\"><x:y/></w:body></w:document>"}));
  ASSERT_TRUE(d.ok()) << d.error().to_string();
  EXPECT_EQ(items(d->body), "<x:y xmlns:x=\"urn:x\"/>;");
}

TEST(ReadDocumentPart, Errors) {
  const std::string w = std::string(kW);
  struct Case {
    std::string bytes;
    Kind kind;
    std::string_view text;
  };
  const Case cases[] = {
      {str_cat({"<w:document ", w, "><w:document/></w:document>"}), Kind::UnexpectedElement,
       "unexpected element: w:document"},
      {str_cat({"<w:document ", w, "><w:document></w:document><w:body/></w:document>"}), Kind::UnexpectedElement,
       "unexpected element: w:document"},
      {str_cat({"<w:document ", w, "/>"}), Kind::UnexpectedElement, "unexpected element: w:document"},
      {"<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:body/></w:document>",
       Kind::UnexpectedElement, "unexpected element: w:document"},
      {str_cat({"<x/><w:document ", w, "><w:body/></w:document>"}), Kind::UnexpectedElement, "unexpected element: x"},
      {str_cat({"<w:document ", w, "><w:body/></w:document><w:p/>"}), Kind::UnexpectedElement,
       "unexpected element: w:p"},
      {str_cat({"<w:document ", w, "><w:body/></w:document>x"}), Kind::UnexpectedElement,
       "unexpected element: text outside w:body"},
      {str_cat({"<w:document ", w, ">x<w:body/></w:document>"}), Kind::UnexpectedElement,
       "unexpected element: text outside w:body"},
      {str_cat({"<w:document ", w, "><w:body/>"}), Kind::MissingElement, "missing required element: w:document end"},
      {str_cat({"<w:document ", w, "></w:document>"}), Kind::MissingElement, "missing required element: w:body"},
      {str_cat({"<w:document ", w, "><w:body><w:p/>"}), Kind::MissingElement, "missing required element: w:body end"},
      {"", Kind::MissingElement, "missing required element: w:document end"},
      {str_cat({"<w:document ", w, "><w:body><w:p><w:commentRangeStart/></w:p></w:body></w:document>"}),
       Kind::MissingElement, "missing required element: id attribute"},
      {str_cat({"<w:document ", w, "><w:body></w:p></w:body></w:document>"}), Kind::Xml, ""},
      {str_cat({"<w:document ", w, " a=b><w:body/></w:document>"}), Kind::XmlAttr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto d = read_document_part(c.bytes);
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.error().kind(), c.kind) << d.error().to_string();
    if (!c.text.empty()) {
      EXPECT_EQ(d.error().to_string(), c.text);
    }
  }
}

TEST(ReadBodyBlocks, GlossaryContainer) {
  const std::string bytes = str_cat({"<w:docPartBody ", kW, "><w:p/></w:docPartBody><w:rest/>"});
  xml::Reader reader(bytes);
  auto start = reader.next();
  ASSERT_TRUE(start.ok());
  auto scope = extend_namespace_scope(start->content, {});
  ASSERT_TRUE(scope.ok());
  auto body = read_body_blocks(reader, *scope, {}, "docPartBody");
  ASSERT_TRUE(body.ok()) << body.error().to_string();
  EXPECT_EQ(items(*body), "P;");
  auto next = reader.next();
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(next->name, "w:rest");

  xml::Reader truncated("<w:docPartBody><w:p/>");
  ASSERT_TRUE(truncated.next().ok());
  auto failed = read_body_blocks(truncated, {"w"}, {}, "docPartBody");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().to_string(), "missing required element: w:docPartBody end");
}

// The body's blocks come from a store's chunks (core/block_store.h): an item moved into
// another document, and edited there, outlives the document it was read into, which
// may go on another thread; the chunks go with the last of their blocks.
TEST(ReadDocumentPart, BlocksOutliveTheirDocument) {
  const std::string cell_paragraph =
      "<w:p w:rsidR=\"00A1\" w:rsidRDefault=\"00A2\"><w:r w:rsidR=\"00B1\"><w:t>x</w:t></w:r></w:p>";
  const std::string table = str_cat({"<w:tbl><w:tblGrid><w:gridCol w:w=\"10\"/></w:tblGrid><w:tr w:rsidR=\"00C1\">"
                                     "<w:tc>", cell_paragraph, "</w:tc></w:tr></w:tbl>"});
  const size_t before = live_block_chunks();
  auto first = read_document_part(doc(str_cat({table, "<w:p><w:r><w:t>a</w:t></w:r></w:p>"})));
  auto second = read_document_part(doc("<w:p w:rsidR=\"00D1\"><w:r><w:t>b</w:t></w:r></w:p>"));
  ASSERT_TRUE(first.ok()) << first.error().to_string();
  ASSERT_TRUE(second.ok()) << second.error().to_string();
  EXPECT_GT(live_block_chunks(), before);
  second->body.items.push_back(std::move(first->body.items.front()));
  std::thread drop([gone = std::move(*first)]() mutable { gone = DocumentBody{}; });
  drop.join();
  // Edited after its document went: its lists grow out of the store.
  auto& moved = std::get<CT_Tbl>(second->body.items.back());
  CT_P& in_cell = std::get<CT_P>(moved.rows.front().cells.front().content.front());
  in_cell.runs.push_back(in_cell.runs.front());
  in_cell.runs.push_back(new_text_run("y"));
  moved.rows.push_back(moved.rows.front());
  auto expected = read_document_part(
      doc(str_cat({"<w:p w:rsidR=\"00D1\"><w:r><w:t>b</w:t></w:r></w:p><w:tbl><w:tblGrid><w:gridCol w:w=\"10\"/></w:tblGrid>",
                   "<w:tr w:rsidR=\"00C1\"><w:tc><w:p w:rsidR=\"00A1\" w:rsidRDefault=\"00A2\"><w:r w:rsidR=\"00B1\"><w:t>x</w:t></w:r>"
                   "<w:r w:rsidR=\"00B1\"><w:t>x</w:t></w:r><w:r><w:t>y</w:t></w:r></w:p></w:tc></w:tr>",
                   "<w:tr w:rsidR=\"00C1\"><w:tc><w:p w:rsidR=\"00A1\" w:rsidRDefault=\"00A2\"><w:r w:rsidR=\"00B1\"><w:t>x</w:t></w:r>"
                   "<w:r w:rsidR=\"00B1\"><w:t>x</w:t></w:r><w:r><w:t>y</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"})));
  ASSERT_TRUE(expected.ok()) << expected.error().to_string();
  EXPECT_EQ(second->body, expected->body);
  *second = DocumentBody{};
  *expected = DocumentBody{};
  EXPECT_EQ(live_block_chunks(), before);
}

}  // namespace document_part_test
}  // namespace tavro::oxml
