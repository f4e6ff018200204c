#include "oxml/common/strict_vocabulary.h"

#include <gtest/gtest.h>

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
  };
  for (const auto& c : cases) EXPECT_EQ(is_strict_vocabulary_part(c.xml), c.strict) << c.xml;
}

}  // namespace strict_vocabulary_test
}  // namespace tavro::oxml
