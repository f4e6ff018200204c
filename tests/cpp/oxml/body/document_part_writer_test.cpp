// Tests of src/oxml/body/document_part_writer.cpp.
#include "oxml/body/document_part_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "oxml/body/document_part.h"
#include "xml/well_formedness.h"

namespace tavro::oxml {
namespace document_part_writer_test {

// Stops before the closing angle bracket, so a test can append the declarations it expects next.
// The order of the three declarations counts, because the tests compare it as text.
constexpr std::string_view kRoot =
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

// Pins the full output byte for byte. The drawing namespace comes after the three fixed
// declarations and before the document's own extra ones, and the background follows the root tag
// directly. The empty paragraph closes itself, while a table without rows and empty section
// properties get separate start and end tags. The raw block is placed right after the table, with
// no line break or indentation of its own.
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
  // The line breaks and indentation the writer added must not come back as body items: the list
  // read back equals the three items set above.
  auto again = read_document_part(*out);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->background, doc.background);
  EXPECT_EQ(again->body.items, doc.body.items);
}

// A document that already binds the prefix wp keeps its own binding. Adding the usual drawing
// declaration as well would put the same attribute twice in one start tag, which XML does not
// allow.
TEST(WriteDocumentPart, KeptDrawingDeclarationIsNotRepeated) {
  DocumentBody doc;
  doc.extra_namespaces = {{"xmlns:wp", "urn:mine"}, {"xmlns:wp14", "urn:x"}};
  auto out = write_document_part(doc);
  ASSERT_TRUE(out);
  // Searches for the end of the namespace name, not for the prefix, since xmlns:wp is rightly
  // present with another value.
  EXPECT_EQ(out->find("wordprocessingDrawing"), std::string::npos);
  // The closing bracket in the expected text proves that nothing follows the two kept
  // declarations, and their order is the order in the list.
  EXPECT_NE(out->find(std::string(kRoot) + " xmlns:wp=\"urn:mine\" xmlns:wp14=\"urn:x\">"), std::string::npos);
}

}  // namespace document_part_writer_test
}  // namespace tavro::oxml

namespace tavro::oxml {
namespace document_part_writer_test {

// Former bug: text set from outside with a character XML forbids was written as is.
TEST(WriteDocumentPart, RefusesAForbiddenCharacter) {
  DocumentBody doc;
  CT_P p;
  CT_R r;
  // The text goes straight into the model without passing through a reader, so the refusal tested
  // here is the writer's own.
  r.content.push_back(RunText{CT_Text{"a\x01", false}});
  p.runs.push_back(r);
  doc.body.items = {p};
  auto out = write_document_part(doc);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().to_string(), "invalid value: text holds U+0001, a character XML 1.0 does not allow");
}

}  // namespace document_part_writer_test
}  // namespace tavro::oxml

namespace tavro::oxml {
namespace document_part_writer_test {

// Former bugs: declarations on containers the writer names itself were dropped, so
// retained content below them came out unbound; the default declaration of the root
// was dropped; unknown children of the root were lost.
TEST(WriteDocumentPart, DeclarationsAndUnknownChildrenSurvive) {
  // The field what labels a failure. The field expected is a piece the output has to contain, not
  // the whole output.
  struct Case {
    const char* what;
    std::string body;  // inside w:document
    std::string expected;
  };
  const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
  // In the container cases x is declared on the container and used further down, so dropping the
  // declaration would leave that inner element unbound. The last row also fixes the place: w:bar
  // has to follow the body's end tag with nothing in between.
  const Case cases[] = {
      {"w:body", "<w:body xmlns:x=\"urn:x\"><w:p><w:r><x:y/></w:r></w:p></w:body>", "<w:body xmlns:x=\"urn:x\">"},
      {"w:tbl", "<w:body><w:tbl xmlns:x=\"urn:x\"><w:tr><w:tc><w:p><x:q/></w:p></w:tc></w:tr></w:tbl></w:body>",
       "<w:tbl xmlns:x=\"urn:x\">"},
      {"w:tc", "<w:body><w:tbl><w:tr><w:tc xmlns:x=\"urn:x\"><w:p><w:r><x:a/></w:r></w:p></w:tc></w:tr></w:tbl></w:body>",
       "<w:tc xmlns:x=\"urn:x\">"},
      {"nested w:tbl",
       "<w:body><w:tbl><w:tr><w:tc><w:tbl xmlns:x=\"urn:x\"><w:tr><w:tc><w:p><x:q/></w:p></w:tc></w:tr></w:tbl>"
       "<w:p/></w:tc></w:tr></w:tbl></w:body>",
       "<w:tbl xmlns:x=\"urn:x\">"},
      {"a run's w:rPr", "<w:body><w:p><w:r><w:rPr xmlns:x=\"urn:x\"><w:b/><x:t/></w:rPr></w:r></w:p></w:body>",
       "<w:rPr xmlns:x=\"urn:x\">"},
      {"the root's default namespace", "<w:body><foo xmlns:q=\"urn:q\"/></w:body>", "xmlns=\"urn:d\""},
      {"unknown children of the root", "<w:foo a=\"1\"/><w:body/><w:bar/>", "<w:foo a=\"1\"/>"},
      {"after the body", "<w:body/><w:bar/>", "</w:body><w:bar/>"},
  };
  for (const Case& c : cases) {
    // Every case gets the default namespace declaration on its root, though a single row looks for
    // it in the output.
    const std::string part = "<w:document " + w + " xmlns=\"urn:d\">" + c.body + "</w:document>";
    auto doc = read_document_part(part);
    ASSERT_TRUE(doc) << c.what << ": " << doc.error().to_string();
    auto out = write_document_part(*doc);
    ASSERT_TRUE(out) << c.what;
    EXPECT_TRUE(xml::check_xml_well_formed(*out)) << c.what << "\n" << *out;
    EXPECT_NE(out->find(c.expected), std::string::npos) << c.what << "\n" << *out;
    auto again = read_document_part(*out);
    ASSERT_TRUE(again) << c.what;
    // A second round of reading and writing must give the same bytes. Indentation or declarations
    // that piled up with each save would show here, even where the first output holds the expected
    // piece.
    auto twice = write_document_part(*again);
    ASSERT_TRUE(twice) << c.what;
    EXPECT_EQ(*twice, *out) << c.what;
  }
}

}  // namespace document_part_writer_test
}  // namespace tavro::oxml

namespace tavro::oxml {
namespace document_part_writer_test {

// A body long enough to be written in pieces on several threads: paragraphs, tables,
// content controls and retained blocks in a mix whose piece boundaries fall on every
// kind of block.
std::string long_body_part() {
  std::string body;
  // The running number goes into the text or attributes of each block, so a piece that is lost,
  // doubled or put in the wrong place changes the output. The six kinds take turns, 250 times
  // each.
  for (int i = 0; i < 1500; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 6) {
      case 0: body += "<w:p><w:r><w:t>block " + n + "</w:t></w:r></w:p>"; break;
      case 1: body += "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell " + n + "</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"; break;
      case 2: body += "<x:kept xmlns:x=\"urn:x\" n=\"" + n + "\"/>"; break;
      case 3: body += "<w:sdt><w:sdtContent><w:p><w:r><w:t>control " + n + "</w:t></w:r></w:p></w:sdtContent></w:sdt>"; break;
      // The blanks around the number need xml:space to survive, so this kind also covers white
      // space at the edges of a text.
      case 4: body += "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"> " + n + " </w:t></w:r></w:p>"; break;
      // Adds two elements in one turn, a bookmark start directly in the body and an empty
      // paragraph.
      default: body += "<w:bookmarkStart w:id=\"" + n + "\" w:name=\"b" + n + "\"/><w:p/>"; break;
    }
  }
  return "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" + body +
         "<w:sectPr/></w:body></w:document>";
}

TEST(WriteDocumentPart, LongBodyIsWrittenAlikeOnAnyNumberOfThreads) {
  auto doc = read_document_part(long_body_part());
  ASSERT_TRUE(doc) << doc.error().to_string();
  // A lower bound rather than an exact count, because one kind of block adds two elements. It
  // makes sure the body really is long before the thread counts are compared.
  ASSERT_GE(doc->body.items.size(), 1500u);
  // The output of a single thread is the reference for the others, so it is checked for
  // well-formedness once and the rest need only match its bytes.
  auto alone = write_document_part(*doc, 1);
  ASSERT_TRUE(alone);
  EXPECT_TRUE(xml::check_xml_well_formed(*alone));
  // Zero has to be accepted as a thread count too, with the same bytes as a result.
  for (unsigned threads : {2u, 4u, 0u}) {
    auto out = write_document_part(*doc, threads);
    ASSERT_TRUE(out) << threads;
    EXPECT_EQ(*out, *alone) << threads << " threads";
  }
  auto again = read_document_part(*alone);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body.items, doc->body.items);
}

// The first forbidden character of the body in document order is the one reported,
// whichever thread met which.
TEST(WriteDocumentPart, LongBodyReportsItsFirstForbiddenCharacter) {
  auto doc = read_document_part(long_body_part());
  ASSERT_TRUE(doc);
  // Replaces the whole item with a paragraph of one run, whatever kind of block stood there.
  const auto set_text = [&](size_t item, std::string text) {
    CT_P p;
    CT_R r;
    r.content.push_back(RunText{CT_Text{std::move(text), false}});
    p.runs.push_back(r);
    doc->body.items[item] = p;
  };
  // The later item is spoiled first, and the two hold different characters. The message thus tells
  // which was reported: U+0002 stands at item 70 and U+0001 at item 1300, so U+0002 must win with
  // every thread count in the list.
  set_text(1300, "late\x01");
  set_text(70, "early\x02");
  for (unsigned threads : {1u, 2u, 4u, 0u}) {
    auto out = write_document_part(*doc, threads);
    ASSERT_FALSE(out) << threads;
    EXPECT_EQ(out.error().to_string(), "invalid value: text holds U+0002, a character XML 1.0 does not allow")
        << threads << " threads";
  }
}

}  // namespace document_part_writer_test
}  // namespace tavro::oxml
