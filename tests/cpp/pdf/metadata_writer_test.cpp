/*
 * Checks the document metadata a written PDF carries: the information dictionary, the catalog
 * entries of a tagged document and the XMP packet. Each test fills in the input, writes a whole
 * file and reads objects back by number. The tagged input is the smallest one possible, a single
 * document node and no pages, which keeps those numbers low and fixed.
 */
#include "pdf/detail/metadata_writer.h"

#include <gtest/gtest.h>

#include "pdf/document_writer.h"
#include "pdf_test_support.h"

namespace metadata_writer_test {

using namespace tavro;
using pdf_test_support::object_text;

pdf::PdfInput tagged_input() {
  pdf::PdfInput input;
  input.structure = pdf::StructureTree{{{1, 0, 0, {}, {}}}, 1};
  input.language = "de";
  return input;
}

TEST(MetadataWriter, InformationDictionary) {
  pdf::PdfInput untagged;
  // An untagged document without information gets no dictionary. Once one field is set, the writer
  // adds its producer entry and leaves out the unset fields.
  EXPECT_EQ(pdf::write_document_pdf(untagged).find("/Info"), std::string::npos);
  untagged.info = pdf::DocumentInfo{{}, std::string("Ann"), {}, {}, {}};
  std::string file = pdf::write_document_pdf(untagged);
  EXPECT_EQ(object_text(file, 3), "3 0 obj\n<<\n  /Author (Ann)\n  /Producer (tavro-pdf)\n>>\nendobj");
  EXPECT_NE(file.find("/Info 3 0 R"), std::string::npos);

  file = pdf::write_document_pdf(tagged_input());
  EXPECT_EQ(object_text(file, 3), "3 0 obj\n<<\n  /Title (Untitled document)\n  /Producer (tavro-pdf)\n>>\nendobj");
  EXPECT_NE(object_text(file, 1).find("/StructTreeRoot 5 0 R\n  /MarkInfo <<\n    /Marked true\n    /Suspects false\n"
                                      "  >>\n  /Lang (de)\n  /ViewerPreferences <<\n    /DisplayDocTitle true\n  >>\n"
                                      "  /Metadata 7 0 R\n>>"),
            std::string::npos)
      << object_text(file, 1);
}

TEST(MetadataWriter, Packet) {
  pdf::PdfInput input = tagged_input();
  input.info = pdf::DocumentInfo{std::string("A&B <\"x\"> 'y'"), {}, {}, {}, {}};
  const std::string file = pdf::write_document_pdf(input);
  const std::string stream = object_text(file, 7);
  // The three escaped bytes are the UTF-8 byte order mark that opens an XMP packet.
  EXPECT_NE(stream.find("/Type /Metadata\n  /Subtype /XML\n>>\nstream\n<?xpacket begin=\"\xEF\xBB\xBF\" id="),
            std::string::npos);
  // The packet stays uncompressed, so programs that scan the file for XMP can read it.
  EXPECT_EQ(stream.find("/Filter"), std::string::npos);
  EXPECT_NE(stream.find("<rdf:li xml:lang=\"x-default\">A&amp;B &lt;&quot;x&quot;&gt; &apos;y&apos;</rdf:li>"),
            std::string::npos);
  EXPECT_NE(stream.find("</x:xmpmeta>\n<?xpacket end=\"w\"?>\nendstream"), std::string::npos);
  // The same title needs no XML escapes in the dictionary, where it is a PDF string.
  EXPECT_NE(object_text(file, 3).find("/Title (A&B <\"x\"> 'y')"), std::string::npos);
}

TEST(MetadataWriter, MissingGlyphDropsTheClaim) {
  pdf::PdfInput input = tagged_input();
  text::PlainText t;
  // Glyph 0 is the font's missing-glyph shape. Using it drops the metadata stream, while the
  // document stays marked as tagged.
  t.glyph_ids = {0};
  t.advances = {1};
  t.text = "?";
  std::vector<text::PageItem> items = {t};
  input.pages = {{items, 10, 10}};
  const std::string file = pdf::write_document_pdf(input);
  EXPECT_NE(file.find("/MarkInfo"), std::string::npos);
  EXPECT_EQ(file.find("/Metadata"), std::string::npos);
}

}  // namespace metadata_writer_test
