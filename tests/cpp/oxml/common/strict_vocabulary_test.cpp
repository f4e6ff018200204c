#include "oxml/common/strict_vocabulary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavro::oxml {
namespace strict_vocabulary_test {

TEST(StrictVocabulary, TellsTheRootElementsNamespace) {
  const struct {
    const char* xml;
    bool strict;
  } cases[] = {
      {"<?xml version=\"1.0\"?><w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"/>", true},
      {"<!-- x --><document xmlns=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><body/></document>", true},
      {"<a:theme xmlns:a=\"http://purl.oclc.org/ooxml/drawingml/main\"/>", true},
      {"<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>", false},
      // Only the root's own prefix counts, not other strict declarations beside it.
      {"<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
       "xmlns:r=\"http://purl.oclc.org/ooxml/officeDocument/relationships\"/>",
       false},
      {"<w:document/>", false},
      {"", false},
      {"<?xml version=\"1.0\"?>", false},
      {"<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" xmlns:w=\"x\"/>", false},
      {"<<", false},
      // The root's declarations are read in place: its own is compared decoded, and a
      // fault in any of them, or in any attribute, makes the part not strict.
      {"<w:document xmlns:w=\"http&#x3A;//purl.oclc.org/ooxml/wordprocessingml/main\"/>", true},
      {"<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" xmlns:x=\"&bogus;\"/>", false},
      {"<w:document xmlns:x=\"&bogus;\" xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"/>", false},
      {"<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" a/>", false},
      // A tag with neither the stem nor a reference is told from its bytes; one that
      // holds either is walked.
      {"<w:document xmlns:w=\"urn:w\" a/>", false},
      {"<w:document xmlns:w=\"&#x68;ttp://purl.oclc.org/ooxml/wordprocessingml/main\"/>", true},
      {"<w:document xmlns:w=\"&#x68;&#x74;tp:&#x2F;/purl&#x2E;oclc.org/ooxml/wordprocessingml/main\"/>", true},
      {"<w:document xmlns:w=\"urn:w\" w:x=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"/>", false},
      {"<w:document xmlns:w=\"urn:w\"/><x xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"/>", false},
      // The stem is looked for from each 'u': wherever it stands, and not in a tag full
      // of 'u's and of the stem's other pieces.
      {"<u xmlns=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"/>", true},
      {"<w:document xmlns:uu=\"urn:u\" xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"/>", true},
      {"<w:document xmlns:w=\"urn:uuu:purl.oclc.org/ooxml/\" xmlns:u=\"http://purl.oclc.org/ooxm\"/>", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_strict_vocabulary_part(c.xml), c.strict) << c.xml;
}

// A case table's expected text, nullptr standing for none.
std::optional<std::string> optional_text(const char* text) {
  return text == nullptr ? std::nullopt : std::optional<std::string>(text);
}

TEST(StrictVocabulary, NamesEachStrictNamespaceByItsTransitionalTwin) {
  const struct {
    const char* uri;
    const char* twin;  // nullptr: none
  } cases[] = {
      {"http://purl.oclc.org/ooxml/wordprocessingml/main", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
      {"http://purl.oclc.org/ooxml/officeDocument/relationships",
       "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
      {"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing",
       "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
      {"http://purl.oclc.org/ooxml/officeDocument/math", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
      {"http://purl.oclc.org/ooxml/", nullptr},
      {"http://purl.oclc.org/ooxml/wordprocessingml", nullptr},
      {"http://purl.oclc.org/ooxml/wordprocessingml/", nullptr},
      {"http://purl.oclc.org/ooxml//main", nullptr},
      {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", nullptr},
      {"urn:schemas-microsoft-com:vml", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(transitional_namespace_of_strict(c.uri), optional_text(c.twin)) << c.uri;
}

// Only the values of namespace declarations change: the same text elsewhere (an
// ordinary attribute, character data) and other namespaces stay byte for byte.
TEST(StrictVocabulary, RenamesOnlyStrictNamespaceDeclarations) {
  const struct {
    const char* xml;
    const char* want;  // nullptr: no view
  } cases[] = {
      {"<?xml version=\"1.0\"?>\n<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" "
       "xmlns:v='urn:schemas-microsoft-com:vml'><w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:document>",
       "<?xml version=\"1.0\"?>\n<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
       "xmlns:v='urn:schemas-microsoft-com:vml'><w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:document>"},
      // A declaration below the root and a default namespace, in single quotes.
      {"<document xmlns='http://purl.oclc.org/ooxml/wordprocessingml/main'><body><p "
       "xmlns:r=\"http://purl.oclc.org/ooxml/officeDocument/relationships\" r:id=\"rId1\"/></body></document>",
       "<document xmlns='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><body><p "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"rId1\"/></body></document>"},
      {"<w:t xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" w:val=\"http://purl.oclc.org/ooxml/a/b\">"
       "http://purl.oclc.org/ooxml/a/b</w:t>",
       "<w:t xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
       "w:val=\"http://purl.oclc.org/ooxml/a/b\">http://purl.oclc.org/ooxml/a/b</w:t>"},
      {"<a/>", "<a/>"},
      {"", ""},
      {"<a b=c/>", nullptr},
      {"<a xmlns:w=\"x\" xmlns:w=\"y\"/>", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(strict_part_as_transitional(c.xml), optional_text(c.want)) << c.xml;
}

}  // namespace strict_vocabulary_test
}  // namespace tavro::oxml
