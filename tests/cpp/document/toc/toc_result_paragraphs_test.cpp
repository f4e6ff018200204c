// Tests of src/document/toc/toc_result_paragraphs.cpp.
#include "document/toc/toc_result_paragraphs.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tavro::document {
namespace {

// Writes the paragraphs that replace a table of contents' old result and compares them as exact
// XML, along with the tab stop, the bookmarks and the splice into the document. An entry's source
// paragraph is the key into the bookmark plan, which gives the name its link and PAGEREF use. The
// placeholders vector is passed from call to call and grows, and the next placeholder's name
// depends on its size.
TocEntry entry(std::string text, size_t paragraph, uint8_t level, bool omit = false) {
  TocEntry e;
  e.text = std::move(text);
  e.source_paragraph = paragraph;
  e.level = level;
  e.omit_page_number = omit;
  // In these tests only the page number calls for a bookmark, so an entry without one may point at
  // a paragraph that the plan does not list, such as 9 below.
  e.needs_bookmark = !omit;
  return e;
}

// Keyed by source paragraph: paragraph 4 has bookmark _Toc7 with id 7, and paragraph 5 has Mine
// with id 2.
const TocBookmarkPlan kPlan = {{4, {"_Toc7", 7, true, true}}, {5, {"Mine", 2, false, false}}};

TEST(TocResultParagraphs, AnEntryWithHyperlinkAndPageNumber) {
  TocOptions o;
  o.hyperlinks = true;
  std::vector<TocPagePlaceholder> placeholders;
  const auto xml = write_toc_result_paragraphs(0, o, {entry("Intro", 4, 3)}, kPlan, "", 9026, placeholders);
  ASSERT_TRUE(xml) << xml.error().other_message();
  // Level 3 selects style TOC3. The hyperlink encloses just the entry's text; the tab and the
  // PAGEREF field follow outside it.
  EXPECT_EQ(*xml,
            "<w:p><w:pPr><w:pStyle w:val=\"TOC3\"/>"
            "<w:tabs><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"9026\"/></w:tabs></w:pPr>"
            "<w:hyperlink w:anchor=\"_Toc7\"><w:r><w:t>Intro</w:t></w:r></w:hyperlink>"
            "<w:r><w:tab/></w:r>"
            "<w:fldSimple w:instr=\" PAGEREF _Toc7 \\h \" w:dirty=\"0\"><w:r><w:t>__TAVRO_TOC_PAGE_0_0__</w:t></w:r>"
            "</w:fldSimple></w:p>");
  // The record ties the placeholder to its bookmark and to field index 0, which the later
  // substitution needs to find and check it.
  EXPECT_EQ(placeholders, (std::vector<TocPagePlaceholder>{{"__TAVRO_TOC_PAGE_0_0__", "_Toc7", 0}}));
}

TEST(TocResultParagraphs, SeparatorsPrefixesOmittedNumbersAndEscaping) {
  TocOptions o;
  // A page separator takes the place of the tab: the expected XML has neither a tab stop nor a tab
  // run.
  o.page_separator = "-";
  o.sequence_separator = ":";
  TocEntry prefixed = entry("A & <B>", 5, 1);
  // The prefix is written before the page number with the sequence separator between them, here
  // "2", ":" and then the PAGEREF field.
  prefixed.page_prefix = "2";
  prefixed.label = "1.2\t";
  std::vector<TocPagePlaceholder> placeholders;
  // The main part already holds the first candidate.
  const auto xml = write_toc_result_paragraphs(1, o, {prefixed, entry("Quiet", 9, 2, true)}, kPlan,
                                               "x__TAVRO_TOC_PAGE_0_0__x", 9026, placeholders);
  ASSERT_TRUE(xml) << xml.error().other_message();
  // The label shares a run with the escaped text. The second number of the placeholder went from 0
  // to 1 because the first candidate occurs in the main part. "Quiet" ends after its text: without
  // a page number, the separator is dropped too.
  EXPECT_EQ(*xml,
            "<w:p><w:pPr><w:pStyle w:val=\"TOC1\"/></w:pPr><w:r><w:t>1.2\tA &amp; &lt;B&gt;</w:t></w:r>"
            "<w:r><w:t xml:space=\"preserve\">-</w:t></w:r><w:r><w:t>2</w:t></w:r><w:r><w:t>:</w:t></w:r>"
            "<w:fldSimple w:instr=\" PAGEREF Mine \\h \" w:dirty=\"0\"><w:r><w:t>__TAVRO_TOC_PAGE_0_1__</w:t></w:r>"
            "</w:fldSimple></w:p>"
            "<w:p><w:pPr><w:pStyle w:val=\"TOC2\"/></w:pPr><w:r><w:t>Quiet</w:t></w:r></w:p>");
  // Placeholders count across fields.
  const auto second = write_toc_result_paragraphs(2, TocOptions{}, {entry("Next", 4, 1)}, kPlan, "", 9026, placeholders);
  ASSERT_TRUE(second);
  // The first number is how many placeholders the vector held before, 1 here, and not the field
  // index, which is 2.
  EXPECT_EQ(placeholders.back().placeholder, "__TAVRO_TOC_PAGE_1_0__");

  // Paragraph 1 has no bookmark in the plan though its entry needs one, so the call fails instead
  // of writing a PAGEREF without a target.
  const auto unallocated = write_toc_result_paragraphs(0, o, {entry("Lost", 1, 1)}, kPlan, "", 9026, placeholders);
  ASSERT_FALSE(unallocated);
  EXPECT_EQ(unallocated.error().other_message(), "table of contents source bookmark was not allocated");
}

TEST(TocResultParagraphs, TabStopAtTheTextWidth) {
  oxml::CT_SectPr a4;
  a4.page_width = oxml::Twips{11906};
  a4.margin_left = oxml::Twips{1440};
  a4.margin_right = oxml::Twips{1440};
  // The page width less both margins: 11906 - 1440 - 1440 = 9026.
  EXPECT_EQ(toc_tab_position(a4), 9026);
  oxml::CT_SectPr letter = a4;
  letter.page_width = oxml::Twips{12240};
  letter.margin_left = oxml::Twips{1800};
  // Here 12240 - 1800 - 1440 = 9000.
  EXPECT_EQ(toc_tab_position(letter), 9000);
  oxml::CT_SectPr narrow = a4;
  narrow.page_width = oxml::Twips{2000};
  // The margins exceed the page, 2000 - 2880 = -880, so the default is used, as it is when there
  // is no section at all.
  EXPECT_EQ(toc_tab_position(narrow), kDefaultTocTabPosition);
  EXPECT_EQ(toc_tab_position(std::nullopt), kDefaultTocTabPosition);
}

TEST(TocResultParagraphs, BookmarkAllocation) {
  TocSourceBookmarks source;
  source.max_id = 10;
  source.names = {"_Toc1", "Other"};
  {
    // _Toc1 is a name the document still carries (an earlier rebuild's, say): it stays
    // taken unless this plan renamed it away.
    TocBookmarkAllocator a = new_toc_bookmark_allocator(source, {});
    IdSet32 used = {3};
    const auto first = allocate_toc_bookmark_id(a, used);
    ASSERT_TRUE(first) << first.error().other_message();
    // The highest id in the source is 10, so the next one up is tried first.
    EXPECT_EQ(first->id, 11);
    EXPECT_EQ(first->name, "_Toc2");
    // The allocator enters the id it hands out into the caller's set, which keeps the next call
    // from repeating it.
    EXPECT_TRUE(used.contains(11));
  }
  {
    TocBookmarkAllocator a = new_toc_bookmark_allocator(source, {"_Toc1"});
    IdSet32 used = {0, 1, 11};
    const auto first = allocate_toc_bookmark_id(a, used);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, 2);  // 11 is used: the smallest free id
    EXPECT_EQ(first->name, "_Toc1");
    const auto second = allocate_toc_bookmark_id(a, used);
    ASSERT_TRUE(second);
    // Id 2 was added to the set by the first call, so 3 is now the smallest free one, and the name
    // moves on from _Toc1 to _Toc2.
    EXPECT_EQ(second->id, 3);
    EXPECT_EQ(second->name, "_Toc2");
  }
  TocSourceBookmarks full;
  // No id lies above the largest int32_t, and the call fails although the set of used ids is
  // empty.
  full.max_id = std::numeric_limits<int32_t>::max();
  TocBookmarkAllocator a = new_toc_bookmark_allocator(full, {});
  IdSet32 used;
  const auto exhausted = allocate_toc_bookmark_id(a, used);
  ASSERT_FALSE(exhausted);
  EXPECT_EQ(exhausted.error().other_message(), "table of contents exhausted the bookmark ID range");
  TocBookmarkAllocator names;
  // The counter stands at its last value, 4294967295, and that name is taken, so there is no
  // further number to try.
  names.name_counter = std::numeric_limits<uint32_t>::max();
  names.taken_names = {"_Toc4294967295"};
  const auto none = allocate_toc_bookmark_name(names);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().other_message(), "table of contents exhausted the bookmark name range");
}

TEST(TocResultParagraphs, ReplacementClosesAndReopensTheParagraphs) {
  // The end marker's paragraph has properties and an insertion around the marker, and both have to
  // survive the replacement.
  const std::string xml =
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>TOC</w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>old</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>old entry</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:ins w:id=\"1\" w:author=\"a\"><w:r><w:fldChar "
      "w:fldCharType=\"end\"/></w:r></w:ins></w:p></w:body></w:document>";
  const auto scopes = scope_toc_fields_in_xml(xml);
  ASSERT_TRUE(scopes) << scopes.error().other_message();
  ASSERT_EQ(scopes->size(), 1u);
  const TocFieldScope& s = scopes->front();
  const auto replacement = build_toc_result_replacement(xml, s, "<w:p/>", "<w:bookmarkStart/>");
  ASSERT_TRUE(replacement) << replacement.error().other_message();
  // Everything from the end of the separator's run up to the end marker's run is cut out. The
  // replacement therefore has to close the begin paragraph, add the entries, and open the end
  // paragraph again with its properties and wrappers.
  const std::string rebuilt = xml.substr(0, s.result_start) + *replacement + xml.substr(s.end_marker_start);
  // The old texts are gone. The extra markup lands after the paragraph properties, which must come
  // first in a paragraph, and before the insertion, so it does not become part of that revision.
  EXPECT_EQ(rebuilt,
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
            "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>TOC</w:instrText></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r></w:p><w:p/>"
            "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:bookmarkStart/><w:ins w:id=\"1\" w:author=\"a\"><w:r><w:fldChar "
            "w:fldCharType=\"end\"/></w:r></w:ins></w:p></w:body></w:document>");
  TocFieldScope broken = s;
  // An end paragraph that starts before the result does would give a range running backwards, so
  // it is refused.
  broken.end_paragraph_offset = s.result_start - 1;
  EXPECT_FALSE(build_toc_result_replacement(xml, broken, "", ""));
  broken = s;
  // A wrapper has to be opened before the end marker's run; an offset one byte past the run's
  // start breaks that order.
  broken.end_marker_wrappers.front().second = s.end_marker_start + 1;
  const auto wrappers = build_toc_result_replacement(xml, broken, "", "");
  ASSERT_FALSE(wrappers);
  EXPECT_EQ(wrappers.error().other_message(), "table of contents end-marker wrappers are invalid");
}

}  // namespace
}  // namespace tavro::document
