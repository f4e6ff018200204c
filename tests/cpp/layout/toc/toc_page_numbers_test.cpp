/*
 * Checks which page text a table of contents entry gets for the paragraph it points at. A test
 * passes a map from target name to paragraph index, and gets back a map from the same names to
 * texts, or an error. The page breaks are predictable because the fixtures give paragraphs a fixed
 * number of lines and the section a fixed number of lines per page.
 */
#include "layout/toc/toc_page_numbers.h"

#include <gtest/gtest.h>

#include "layout/support/docx_fixture.h"
#include "layout/support/exact_geometry.h"

namespace toc_page_numbers_test {

using namespace tavro::layout;
using namespace tavro::layout::testing;
using Targets = std::map<std::string, std::size_t, std::less<>>;
using Texts = std::map<std::string, std::string, std::less<>>;

// Five pages of four lines: paragraph i (0..9) has two lines, so it lies on page i / 2 + 1.
std::string five_pages(const std::string& section_extra = "") {
  std::string body;
  for (int i = 0; i < 10; ++i) body += exact_paragraph("p" + std::to_string(i), 2);
  return body + exact_section(4, section_extra);
}

TEST(ResolveTocPageNumbers, PageOfEachTargetParagraph) {
  DocxFixture f;
  f.body_xml = five_pages();
  auto document = open_fixture(f);
  // Two names may share a paragraph: index 5 lies on page 5 / 2 + 1 = 3, so both "_Toc2" and
  // "same" give 3.
  auto texts = resolve_toc_page_numbers(document, {{"_Toc1", 0}, {"_Toc2", 5}, {"_Toc3", 9}, {"same", 5}});
  ASSERT_TRUE(texts) << tavro::document::error_text(texts.error());
  EXPECT_EQ(*texts, (Texts{{"_Toc1", "1"}, {"_Toc2", "3"}, {"_Toc3", "5"}, {"same", "3"}}));
}

TEST(ResolveTocPageNumbers, DisplayedNumberFollowsTheSectionStart) {
  DocxFixture f;
  f.body_xml = five_pages("<w:pgNumType w:start=\"100\"/>");
  auto document = open_fixture(f);
  // Paragraph 8 lies on the fifth page, four after the first, so it shows 100 + 4 = 104.
  auto texts = resolve_toc_page_numbers(document, {{"a", 0}, {"b", 8}});
  ASSERT_TRUE(texts) << tavro::document::error_text(texts.error());
  EXPECT_EQ(*texts, (Texts{{"a", "100"}, {"b", "104"}}));
}

// The text is the number as the page shows it, in its section's number form.
TEST(ResolveTocPageNumbers, DisplayedTextFollowsTheSectionForm) {
  DocxFixture f;
  f.body_xml = five_pages("<w:pgNumType w:fmt=\"lowerRoman\" w:start=\"4\"/>");
  auto document = open_fixture(f);
  auto texts = resolve_toc_page_numbers(document, {{"a", 0}, {"b", 8}});
  ASSERT_TRUE(texts) << tavro::document::error_text(texts.error());
  EXPECT_EQ(*texts, (Texts{{"a", "iv"}, {"b", "viii"}}));
}

TEST(ResolveTocPageNumbers, ParagraphSplitOverPagesTakesItsFirstPage) {
  DocxFixture f;
  // Paragraph "a" fills three of the four lines, which leaves one for the start of "b". Widow
  // control would not leave that line alone and would move "b" to page 2 whole.
  const std::string no_widow_control = "<w:widowControl w:val=\"0\"/>";
  f.body_xml = exact_paragraph("a", 3, no_widow_control) + exact_paragraph("b", 3, no_widow_control) + exact_section(4);
  auto document = open_fixture(f);
  auto texts = resolve_toc_page_numbers(document, {{"b", 1}});
  ASSERT_TRUE(texts) << tavro::document::error_text(texts.error());
  EXPECT_EQ(*texts, (Texts{{"b", "1"}}));
}

TEST(ResolveTocPageNumbers, NoTargetsNeedNoPage) {
  DocxFixture f;
  f.body_xml = five_pages();
  auto document = open_fixture(f);
  auto texts = resolve_toc_page_numbers(document, {});
  ASSERT_TRUE(texts);
  EXPECT_TRUE(texts->empty());
}

TEST(ResolveTocPageNumbers, TargetOnNoPageIsNamed) {
  DocxFixture f;
  f.body_xml = five_pages();
  auto document = open_fixture(f);
  // Paragraph 40 does not exist; "b" sorts before "z", so it is named first.
  auto texts = resolve_toc_page_numbers(document, {{"z", 41}, {"b", 40}, {"a", 1}});
  // One target without a page fails the whole call, although "a" at paragraph 1 could be resolved.
  ASSERT_FALSE(texts);
  EXPECT_EQ(tavro::document::error_text(texts.error()), "table of contents page target b was not resolved");
}

}  // namespace toc_page_numbers_test
