// Tests of src/document/compare/revision_scan.cpp.
#include "document/compare/revision_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "revision_test_xml.h"
#include "xml/limits.h"

namespace tavro::document {
namespace {

using revision_test::body_xml;
using revision_test::kWordNs;

TEST(RevisionScan, RecognisesRevisionsOnlyThroughTheGrammar) {
  const std::string w(kWordNs);
  struct Case {
    std::string_view what;
    std::string xml;
    size_t count;
  };
  const Case cases[] = {
      {"insertion in a paragraph", body_xml("<w:p><w:ins w:id=\"1\" w:author=\"A\"><w:r/></w:ins></w:p>"), 1},
      {"no author", body_xml("<w:p><w:ins w:id=\"1\"><w:ins w:id=\"2\" w:author=\"A\"/></w:ins></w:p>"), 0},
      {"id not a number", body_xml("<w:p><w:ins w:id=\"x1\" w:author=\"A\"/></w:p>"), 0},
      {"id beyond 32 bits", body_xml("<w:p><w:ins w:id=\"2147483648\" w:author=\"A\"/></w:p>"), 0},
      {"smallest 32-bit id", body_xml("<w:p><w:ins w:id=\"-2147483648\" w:author=\"A\"/></w:p>"), 1},
      {"id with a plus sign", body_xml("<w:p><w:ins w:id=\"+7\" w:author=\"A\"/></w:p>"), 1},
      {"unprefixed id", body_xml("<w:p><w:ins id=\"1\" w:author=\"A\"/></w:p>"), 0},
      {"another prefix bound to the main namespace",
       body_xml("<w:p><w:ins xmlns:v=\"" + w + "\" v:id=\"1\" v:author=\"A\"/></w:p>"), 1},
      {"the last of a local name counts",
       body_xml("<w:p><w:ins xmlns:v=\"" + w + "\" w:id=\"1\" v:id=\"x\" w:author=\"A\"/></w:p>"), 0},
      {"default namespace, no prefixes",
       "<document xmlns=\"" + w + "\"><body><p><ins w:id=\"1\" w:author=\"A\" xmlns:w=\"" + w +
           "\"/></p></body></document>",
       1},
      {"insertion in a row, not its properties",
       body_xml("<w:tbl><w:tr><w:ins w:id=\"1\" w:author=\"A\"/><w:tc><w:p/></w:tc></w:tr></w:tbl>"), 0},
      {"insertion marking a row", body_xml("<w:tbl><w:tr><w:trPr><w:ins w:id=\"1\" w:author=\"A\"/></w:trPr></w:tr></w:tbl>"),
       1},
      {"move source in numbering",
       body_xml("<w:p><w:pPr><w:numPr><w:moveFrom w:id=\"1\" w:author=\"A\"/></w:numPr></w:pPr></w:p>"), 0},
      {"insertion in numbering", body_xml("<w:p><w:pPr><w:numPr><w:ins w:id=\"1\" w:author=\"A\"/></w:numPr></w:pPr></w:p>"),
       1},
      {"inside a smart tag",
       body_xml("<w:p><w:smartTag><w:ins w:id=\"1\" w:author=\"A\"><w:r/></w:ins></w:smartTag></w:p>"), 0},
      {"deletion nested in an insertion",
       body_xml("<w:p><w:ins w:id=\"1\" w:author=\"A\"><w:del w:id=\"2\" w:author=\"A\"><w:r/></w:del></w:ins></w:p>"), 2},
      {"prior properties are not classified",
       body_xml("<w:p><w:r><w:rPr><w:rPrChange w:id=\"1\" w:author=\"A\"><w:rPr><w:ins w:id=\"2\" w:author=\"A\"/>"
                "</w:rPr></w:rPrChange></w:rPr></w:r></w:p>"),
       1},
      {"a foreign root", "<x:document xmlns:x=\"urn:x\"><x:body><x:p><x:ins x:id=\"1\" x:author=\"A\"/></x:p></x:body></x:document>",
       0},
      {"every story root", "<w:ftr xmlns:w=\"" + w + "\"><w:p><w:del w:id=\"1\" w:author=\"A\"/></w:p></w:ftr>", 1},
      {"notes and their owners",
       "<w:footnotes xmlns:w=\"" + w + "\"><w:footnote><w:p><w:moveTo w:id=\"1\" w:author=\"A\"/></w:p></w:footnote></w:footnotes>",
       1},
      {"a text box inside a drawing is a story of its own",
       body_xml("<w:p><w:r><mc:AlternateContent xmlns:mc=\"urn:mc\"><mc:Choice><w:drawing><w:txbxContent><w:p>"
                "<w:ins w:id=\"1\" w:author=\"A\"/></w:p></w:txbxContent></w:drawing></mc:Choice></mc:AlternateContent>"
                "</w:r></w:p>"),
       1},
      {"every kind in a content control",
       body_xml("<w:sdt><w:sdtContent><w:sectPrChange w:id=\"1\" w:author=\"A\"/><w:tblPrChange w:id=\"2\" "
                "w:author=\"A\"/><w:pPrChange w:id=\"3\" w:author=\"A\"/></w:sdtContent></w:sdt>"),
       3},
  };
  for (const Case& c : cases) {
    auto count = count_revisions_in_xml(c.xml);
    ASSERT_TRUE(count) << c.what << ": " << error_text(count.error());
    EXPECT_EQ(*count, c.count) << c.what;
  }
}

TEST(RevisionScan, RecordsSpansNamesAndAttributes) {
  const std::string xml = body_xml("<w:p> <w:ins w:id=\"4\" w:author=\"A &amp; B\" w:date=\"d\"><w:r/></w:ins></w:p>");
  auto scan = scan_revision_elements(xml);
  ASSERT_TRUE(scan) << error_text(scan.error());
  ASSERT_EQ(scan->size(), 5u);
  EXPECT_EQ(scan->qualified_name(scan->root()), "w:document");
  ASSERT_EQ(scan->own_declarations(0).size(), 1u);
  EXPECT_EQ(scan->own_declarations(0)[0], (RevisionNamespaceDeclaration{"w", std::string(kWordNs)}));
  const RevisionAttributes* r = scan->revision(3);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(*r, (RevisionAttributes{4, "A & B", std::string("d"), RevisionElementKind::Insertion}));
  EXPECT_EQ(scan->text(3), "<w:ins w:id=\"4\" w:author=\"A &amp; B\" w:date=\"d\"><w:r/></w:ins>");
  EXPECT_EQ(scan->text(4), "<w:r/>");
  EXPECT_TRUE(scan->element(4).empty);
  EXPECT_EQ(scan->element(4).parent, 3u);
  EXPECT_EQ(scan->element(2).first_child, 3u);
  EXPECT_TRUE(scan->element(2).revision_below);
}

TEST(RevisionScan, MalformedTextFailsWithItsMessage) {
  struct Case {
    std::string xml;
    std::string_view message_start;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\"?>", "XML has no root element"},
      {"", "XML has no root element"},
      {"<w:document xmlns:w=\"x\"><w:body>", "XML has unclosed elements"},
      {"<a/></b>", "XML end element has no matching start"},
      {"<a><b></a></b>", "revision XML transformation failed: "},
      {"<a xmlns:p=\"&bogus;\"/>", "revision XML transformation failed: "},
      {"<a b=\"1\" b=\"2\"/>", ""},
  };
  for (const Case& c : cases) {
    auto scan = scan_revision_elements(c.xml);
    ASSERT_FALSE(scan) << c.xml;
    EXPECT_EQ(scan.error().kind(), DocumentErrorKind::Other) << c.xml;
    EXPECT_TRUE(error_text(scan.error()).starts_with(c.message_start)) << c.xml << ": " << error_text(scan.error());
  }
}

TEST(RevisionScan, DepthIsBoundedByTheReadersCap) {
  // Nested insertions down to the reader's cap scan; one more level fails cleanly.
  const auto nested = [](size_t depth) {
    std::string inner = "<w:r><w:t>x</w:t></w:r>";
    std::string open, close;
    for (size_t i = 0; i < depth; ++i) {
      open += "<w:ins w:id=\"" + std::to_string(i) + "\" w:author=\"A\">";
      close += "</w:ins>";
    }
    return body_xml("<w:p>" + open + inner + close + "</w:p>");
  };
  // document, body, p, and r with t: five levels besides the insertions.
  const size_t fits = xml::kMaxNestingDepth - 5;
  auto ok = count_revisions_in_xml(nested(fits));
  ASSERT_TRUE(ok) << error_text(ok.error());
  EXPECT_EQ(*ok, fits);
  auto deep = count_revisions_in_xml(nested(fits + 1));
  ASSERT_FALSE(deep);
  EXPECT_TRUE(error_text(deep.error()).starts_with("revision XML transformation failed: "));
}

}  // namespace
}  // namespace tavro::document
