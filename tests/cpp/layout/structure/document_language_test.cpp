/*
 * Checks the test for well-formed language tags and the choice of a document's language from its
 * styles. The language of the default paragraph style wins over the one in the document defaults,
 * and the winner has to be a valid tag.
 */
#include "layout/structure/document_language.h"

#include <gtest/gtest.h>

namespace document_language_test {

using namespace tavro::layout;

TEST(DocumentLanguage, AcceptsLanguageTagsOnly) {
  struct Case {
    const char* text;
    bool tag;
  };
  // The rejected tags cover lone or overlong subtags, empty subtags, wrong separators and
  // non-ASCII bytes. In the 36-character case each subtag has at most 8 characters, so the total
  // length is what rules it out.
  const Case cases[] = {
      {"en", true},         {"en-US", true},       {"de-DE-1996", true}, {"zh-Hant-TW", true},
      {"ast", true},        {"x-klingon", true},   {"i-default", true},  {"", false},
      {"e", false},         {"x", false},          {"english", false},   {"en_US", false},
      {"en-", false},       {"-en", false},        {"en--US", false},    {"12-US", false},
      {"en-abcdefghi", false}, {"en US", false},   {"fr-\xC3\xA9", false},
      {"en-aaaaaaaa-bbbbbbbb-cccccccc-dddddd", false},  // 36 characters
  };
  for (const Case& c : cases) EXPECT_EQ(is_language_tag(c.text), c.tag) << "'" << c.text << "'";
}

TEST(DocumentLanguage, ComesFromTheDefaultsAndTheDefaultParagraphStyle) {
  using namespace tavro::oxml;
  CT_Styles styles;
  EXPECT_EQ(document_language(styles), std::nullopt);
  styles.doc_defaults.emplace();
  styles.doc_defaults->run_properties.emplace();
  styles.doc_defaults->run_properties->language = "en-GB";
  EXPECT_EQ(document_language(styles), "en-GB");
  CT_Style normal;
  normal.style_id = "Normal";
  normal.style_type = ST_StyleType::Paragraph;
  normal.is_default = true;
  CT_RPr rpr;
  rpr.language = "fr-FR";
  normal.run_properties = rpr;
  styles.styles.push_back(normal);
  EXPECT_EQ(document_language(styles), "fr-FR");
  rpr.language = "not a tag";
  styles.styles[0].run_properties = rpr;
  // An invalid tag in the style gives no language; the valid "en-GB" in the defaults is not used
  // instead.
  EXPECT_EQ(document_language(styles), std::nullopt);
}

}  // namespace document_language_test
