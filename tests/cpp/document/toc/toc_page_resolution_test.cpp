// Tests of src/document/toc/toc_page_resolution.cpp.
#include "document/toc/toc_page_resolution.h"

#include <gtest/gtest.h>

#include <string>

#include "toc_test_xml.h"

namespace tavro::document {
namespace {

using toc_test::body;

// Follows page numbers from the text that PAGEREF fields display to the finished table of
// contents. Texts are recorded per bookmark, finish_toc_page_texts turns them into a map or fails,
// and substitute_toc_page_numbers uses such a map to fill in the placeholders. A placeholder is
// tied to one bookmark and to the index of one field, and must occur exactly once, in that field's
// result.
TEST(TocPageResolution, TheDisplayedTextIsThePageNumber) {
  // Roman numbering and numbering that starts at 100 are what the reader sees.
  TocPageTexts texts;
  record_pageref_page_text(texts, "a", "iv");
  record_pageref_page_text(texts, "b", "101");
  record_pageref_page_text(texts, "b", "101");  // shown twice alike
  const auto map = finish_toc_page_texts(texts);
  ASSERT_TRUE(map) << map.error().other_message();
  EXPECT_EQ(*map, (std::map<std::string, std::string, std::less<>>{{"a", "iv"}, {"b", "101"}}));

  TocPageTexts conflicting;
  record_pageref_page_text(conflicting, "a", "3");
  // A second, different text for the same bookmark leaves it unresolved, whereas the repeated
  // "101" above is accepted.
  record_pageref_page_text(conflicting, "a", "4");
  record_pageref_page_text(conflicting, "b", "");
  const auto failed = finish_toc_page_texts(conflicting);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().other_message(), "table of contents page target a was not resolved");
}

TEST(TocPageResolution, FindAllOccurrences) {
  // Matches do not overlap: after the one at 0 the search goes on at 2, so 1 is not reported. An
  // empty needle gives no matches, unlike std::string::find, which would match it at each
  // position.
  EXPECT_EQ(find_all_occurrences("aaaa", "aa"), (std::vector<size_t>{0, 2}));
  EXPECT_EQ(find_all_occurrences("abc", ""), std::vector<size_t>{});
  EXPECT_EQ(find_all_occurrences("xabxab", "ab"), (std::vector<size_t>{1, 4}));
}

// Begin, result and end get a paragraph each, so the field's result crosses paragraph boundaries
// and the field can be scoped. The text is inserted unescaped.
std::string toc_with(std::string_view result) {
  return "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>TOC</w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r></w:p><w:p><w:r><w:t>" +
         std::string(result) + "</w:t></w:r></w:p><w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
}

TEST(TocPageResolution, PlaceholdersOfTwoFieldsAreReplacedIndependently) {
  const std::string xml = body(toc_with("P_0") + toc_with("P_1 and P_2"));
  // Each entry gives the placeholder, its bookmark and the index of its field. Bookmark a is used
  // in both fields, so one page text may fill several placeholders.
  const std::vector<TocPagePlaceholder> placeholders = {{"P_0", "a", 0}, {"P_1", "b", 1}, {"P_2", "a", 1}};
  const std::map<std::string, std::string, std::less<>> pages = {{"a", "12"}, {"b", "A&1"}};
  const auto out = substitute_toc_page_numbers(xml, 2, placeholders, pages);
  ASSERT_TRUE(out) << out.error().other_message();
  // The page text is escaped on insertion: "A&1" would otherwise make the XML invalid.
  EXPECT_EQ(*out, body(toc_with("12") + toc_with("A&amp;1 and 12")));

  struct Case {
    std::string_view what;
    std::string xml;
    size_t options;
    std::vector<TocPagePlaceholder> placeholders;
    std::string_view message;
  };
  // The second argument is the number of fields expected, so 2 against one field found is refused.
  // Bookmark c has no page text. A placeholder seen twice and one found outside its field give the
  // same message: in the last case P_0 stands in field 0 but is assigned to field 1.
  const Case cases[] = {
      {"one field less", body(toc_with("P_0")), 2, {}, "table of contents ownership changed during page substitution"},
      {"no page text", body(toc_with("P_0")), 1, {{"P_0", "c", 0}}, "table of contents page target c was not resolved"},
      {"placeholder twice", body(toc_with("P_0 P_0")), 1, {{"P_0", "a", 0}},
       "table of contents page placeholder P_0 was not uniquely owned"},
      {"placeholder in another field", body(toc_with("P_0") + toc_with("x")), 2, {{"P_0", "a", 1}},
       "table of contents page placeholder P_0 was not uniquely owned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = substitute_toc_page_numbers(c.xml, c.options, c.placeholders, pages);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().other_message(), c.message);
  }
}

TEST(TocPageResolution, PlaceholdersOfTheirOwnShapeAreFoundInOnePass) {
  // The placeholders the rebuild writes are found by their shape; one that is the start
  // of a longer one ("_1_0__" within "_11_0__") is told apart, and two that overlap
  // count as one, as a plain search would count them.
  const std::string a = "__TAVRO_TOC_PAGE_1_0__";
  const std::string b = "__TAVRO_TOC_PAGE_11_0__";
  const std::map<std::string, std::string, std::less<>> pages = {{"a", "3"}, {"b", "iv"}};
  // The longer placeholder comes first in the text and second in the list, so the outcome does not
  // hang on both orders agreeing.
  const auto out = substitute_toc_page_numbers(body(toc_with(b + " " + a)), 1, {{a, "a", 0}, {b, "b", 0}}, pages);
  ASSERT_TRUE(out) << out.error().other_message();
  EXPECT_EQ(*out, body(toc_with("iv 3")));

  struct Case {
    std::string_view what;
    std::string result;
    std::string_view message;  // empty: it succeeds
  };
  // In the second case a.substr(2) lacks its leading underscores and borrows the two that end the
  // first copy; since the search resumes behind the first match, it counts one. The third case has
  // no occurrence, which fails like two would. In the last, a bare prefix must be skipped without
  // ending the scan.
  const Case cases[] = {
      {"twice", a + a, "table of contents page placeholder __TAVRO_TOC_PAGE_1_0__ was not uniquely owned"},
      {"overlapping itself: one occurrence", a + a.substr(2), ""},
      {"only a longer one", b, "table of contents page placeholder __TAVRO_TOC_PAGE_1_0__ was not uniquely owned"},
      {"the prefix without its numbers", "__TAVRO_TOC_PAGE_x " + a, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = substitute_toc_page_numbers(body(toc_with(c.result)), 1, {{a, "a", 0}}, pages);
    if (c.message.empty()) {
      EXPECT_TRUE(r) << r.error().other_message();
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().other_message(), c.message);
    }
  }
}

}  // namespace
}  // namespace tavro::document
