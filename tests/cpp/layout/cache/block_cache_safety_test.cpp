/*
 * Checks which paragraphs two predicates allow to be kept, one for the paragraph cache and one for
 * the restart, and what the content fingerprint takes in. Each sample is a snippet of
 * WordprocessingML read by the real document reader, so the predicates judge the model that reader
 * builds and not a hand-made one. Tables pair the snippets with the expected answers. The restart
 * rule is the wider of the two: some samples are refused by the cache and accepted by the restart,
 * and none the other way round. The last test pins the fingerprint, including its exact value for
 * an empty paragraph.
 */
#include "layout/cache/block_cache_safety.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "oxml/body/document_part.h"

namespace block_cache_safety_test {

using namespace tavro;
using namespace tavro::layout;

// Only the w and r prefixes are declared on the wrapper. A snippet that uses another prefix, or
// gives w another meaning, has to declare it itself.
constexpr const char* kSafetyNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Wraps the snippet in a minimal document and returns a copy of the first body item, since the
// parsed body ends with this function. Anything after the first paragraph is ignored.
oxml::CT_P safety_paragraph(const std::string& xml) {
  auto body = oxml::read_document_part(std::string("<w:document ") + kSafetyNamespaces + "><w:body>" + xml +
                                       "</w:body></w:document>");
  EXPECT_TRUE(body);
  // EXPECT does not stop the function, so a failed read or an empty body must leave here before
  // front() is used. The caller then gets an empty paragraph beside the recorded failure.
  if (!body || body->body.items.empty()) return {};
  // get_if gives null when the first item is something other than a paragraph, such as a table.
  const auto* p = std::get_if<oxml::CT_P>(&body->body.items.front());
  EXPECT_NE(p, nullptr);
  return p ? *p : oxml::CT_P{};
}

TEST(BlockCacheSafety, ParagraphsThatMayBeKept) {
  struct Case {
    const char* xml;
    bool safe;
  };
  // Direct formatting, tabs and page breaks do not stop a paragraph from being kept. Among the
  // refused samples a single marker is enough, however plain the text around it.
  const Case cases[] = {
      {"<w:p/>", true},
      {"<w:p><w:r><w:t>text</w:t></w:r></w:p>", true},
      {"<w:p><w:pPr><w:jc w:val=\"center\"/><w:keepNext/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t><w:tab/>"
       "<w:br w:type=\"page\"/></w:r></w:p>",
       true},
      // What reads or writes state other blocks share, or that the model compares badly.
      {"<w:p><w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>", false},
      {"<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r></w:p>", false},
      {"<w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>", false},
      {"<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:r><w:t>a</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>", false},
      {"<w:p><w:hyperlink r:id=\"rId1\"><w:r><w:t>a</w:t></w:r></w:hyperlink></w:p>", false},
      {"<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:p>", false},
      {"<w:p><w:pPr><w:sectPr/></w:pPr></w:p>", false},
      {"<w:p><w:ins w:id=\"1\" w:author=\"a\"><w:r><w:t>a</w:t></w:r></w:ins></w:p>", false},
      {"<w:p><w:r><w:delText>a</w:delText></w:r></w:p>", false},
      {"<w:p><w:commentRangeStart w:id=\"0\"/><w:r><w:t>a</w:t></w:r></w:p>", false},
  };
  // Streaming the snippet names the failing row, as the rows have no titles.
  for (const Case& c : cases) EXPECT_EQ(paragraph_is_cache_safe(safety_paragraph(c.xml)), c.safe) << c.xml;
}

// The restart may keep a paragraph that ends a section or refers to a note, and
// nothing else the paragraph cache refuses.
TEST(BlockCacheSafety, ParagraphsTheRestartMayKeep) {
  // Two separate answers are needed because neither follows from the other when the cache refuses:
  // a section end is false and true, a PAGE field false and false.
  struct Case {
    const char* xml;
    bool cache_safe;
    bool restart_safe;
  };
  // Being accepted for one reason does not excuse another: a section end together with numbering
  // or a frame is still refused, and so is a bookmark beside a hyperlink or a proofing mark. The
  // bookmark rows turn on namespaces and not on prefixes. The reference &#x6D; is the letter m, so
  // that declaration names the usual namespace and passes, while urn:other fails. An id without a
  // prefix, a second id through another prefix, a name on the end mark and a start and end tag
  // pair are refused too.
  const Case cases[] = {
      {"<w:p><w:r><w:t>text</w:t></w:r></w:p>", true, true},
      {"<w:p><w:pPr><w:sectPr><w:pgNumType w:start=\"4\"/></w:sectPr></w:pPr><w:r><w:t>a</w:t></w:r></w:p>", false,
       true},
      // The model keeps an empty-element w:sectPr as written and ends no section with
      // it; nothing else retained among the properties passes.
      {"<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>", false, true},
      {"<w:p><w:pPr><w:jc w:val=\"center\"/><w:sectPr/><w:sectPr/></w:pPr></w:p>", false, true},
      {"<w:p><w:pPr><w:sectPr/><w:framePr w:w=\"20\"/></w:pPr></w:p>", false, false},
      {"<w:p><w:r><w:t>a</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>", false, true},
      {"<w:p><w:r><w:endnoteReference w:id=\"2\"/></w:r></w:p>", false, true},
      {"<w:p><w:pPr><w:sectPr><w:type w:val=\"continuous\"/></w:sectPr></w:pPr><w:r><w:footnoteReference w:id=\"1\"/>"
       "</w:r></w:p>",
       false, true},
      {"<w:p><w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>", false, false},
      // Bookmarks: each retained fragment must be the bookmark element its marker says.
      {"<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:r><w:t>a</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>", false,
       true},
      {"<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\" xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
       "2006/&#x6D;ain\"/></w:p>",
       false, true},
      {"<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\" xmlns:w=\"urn:other\"/></w:p>", false, false},
      {"<w:p><w:bookmarkStart id=\"1\" w:name=\"b\"/></w:p>", false, false},
      {"<w:p><w:bookmarkStart w:id=\"1\" x:id=\"2\" w:name=\"b\" "
       "xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/></w:p>",
       false, false},
      {"<w:p><w:bookmarkEnd w:id=\"1\" w:name=\"b\"/></w:p>", false, false},
      {"<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"></w:bookmarkStart></w:p>", false, false},
      {"<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:proofErr w:type=\"spellStart\"/></w:p>", false, false},
      {"<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:hyperlink r:id=\"rId1\"><w:r><w:t>a</w:t></w:r></w:hyperlink>"
       "</w:p>",
       false, false},
      {"<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr><w:sectPr/></w:pPr></w:p>", false,
       false},
      {"<w:p><w:r><w:commentReference w:id=\"0\"/></w:r></w:p>", false, false},
  };
  for (const Case& c : cases) {
    // Read once, so both predicates are asked about the same model.
    const oxml::CT_P paragraph = safety_paragraph(c.xml);
    EXPECT_EQ(paragraph_is_cache_safe(paragraph), c.cache_safe) << c.xml;
    EXPECT_EQ(paragraph_is_restart_safe(paragraph), c.restart_safe) << c.xml;
  }
}

TEST(BlockCacheSafety, FingerprintSeesContentButNoPropertyValues) {
  const oxml::CT_P plain = safety_paragraph("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>abc</w:t></w:r></w:p>");
  const oxml::CT_P bold = safety_paragraph("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>abc</w:t></w:r></w:p>");
  const oxml::CT_P longer = safety_paragraph("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>abcd</w:t></w:r></w:p>");
  // Italic and bold differ only in which property is set, and the fingerprint does not look that
  // far. Equal fingerprints therefore only suggest a match.
  EXPECT_EQ(paragraph_content_fingerprint(plain), paragraph_content_fingerprint(bold));
  EXPECT_FALSE(plain == bold);  // which is why a hit compares the whole model too
  // One more letter of text is enough to change the value.
  EXPECT_NE(paragraph_content_fingerprint(plain), paragraph_content_fingerprint(longer));
  // An empty paragraph: the run count's eight zero bytes, then no properties.
  std::uint64_t expected = 0xcbf29ce484222325ULL;
  // Nine rounds stand for eight bytes of count and one for the properties. XOR with zero changes
  // nothing, so each round is just the multiplication, which wraps modulo 2^64 as unsigned
  // arithmetic does. Widening the count or adding a field to the fingerprint changes the number of
  // rounds and so breaks this check.
  for (int i = 0; i < 9; ++i) expected = (expected ^ 0) * 0x100000001b3ULL;
  EXPECT_EQ(paragraph_content_fingerprint(oxml::CT_P{}), expected);
}

}  // namespace block_cache_safety_test
