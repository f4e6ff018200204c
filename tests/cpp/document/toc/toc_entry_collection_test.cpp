// Tests of src/document/toc/toc_entry_collection.cpp.
#include "document/toc/toc_entry_collection.h"

#include <gtest/gtest.h>

#include <string>

#include "oxml/body/document_part.h"

#include "toc_test_xml.h"

namespace tavro::document {
namespace {

using toc_test::chr;
using toc_test::run;

std::string styled(std::string_view style, std::string_view content) {
  return "<w:p><w:pPr><w:pStyle w:val=\"" + std::string(style) + "\"/></w:pPr>" + std::string(content) + "</w:p>";
}
// The instruction goes into the attribute as it is, so callers write its quotes as &quot;. Without
// a shown text the field has no result run.
std::string simple(std::string_view instruction, std::string_view shown = "") {
  return "<w:fldSimple w:instr=\"" + std::string(instruction) + "\">" + (shown.empty() ? "" : run(shown)) +
         "</w:fldSimple>";
}

// Prepares all that the collection needs from one XML string. The model, the field scopes and the
// bookmarks must come from the same text, because they refer to each other by paragraph index and
// run position.
struct Collected {
  std::string xml;
  WordDocument document;
  std::vector<TocFieldScope> scopes;
  TocSourceBookmarks bookmarks;

  explicit Collected(std::string content)
      : xml("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" + content +
            "</w:body></w:document>") {
    auto parsed = oxml::read_document_part(xml);
    EXPECT_TRUE(parsed) << parsed.error().to_string();
    if (parsed) document.body.edit() = std::move(*parsed);
    // The styles have nothing but an id. TOC1, which a test below uses, is left out on purpose of
    // this list and stays unknown to the document.
    for (const char* id : {"Heading1", "Heading2", "Heading4"}) {
      oxml::CT_Style s;
      s.style_id = id;
      document.styles.edit().styles.push_back(std::move(s));
    }
    auto found = scope_toc_fields_in_xml(xml);
    EXPECT_TRUE(found) << found.error().other_message();
    if (found) scopes = std::move(*found);
    // Bookmark validation compares the model with the XML, so the body must have been stored in
    // the document before this.
    auto validated = validate_toc_source_bookmarks(document.body->body.items, xml);
    EXPECT_TRUE(validated) << validated.error().other_message();
    if (validated) bookmarks = std::move(*validated);
  }

  std::vector<TocEntry> entries(const TocOptions& options, const TocLabelSource& labels = {}) {
    // The options list holds one element per field, so this helper fits documents with a single
    // TOC; its entries are the first list of the result.
    auto all = collect_toc_entries(document, scopes, {options}, bookmarks, labels, {});
    EXPECT_TRUE(all) << all.error().other_message();
    return all && !all->empty() ? all->front() : std::vector<TocEntry>{};
  }
};

// The field spans paragraphs 0 to 2, so the Heading1 paragraph at index 1 belongs to its old
// result and must not come back as an entry.
const std::string kDocument =
    "<w:p>" + chr("begin") + "<w:r><w:instrText>TOC \\o</w:instrText></w:r>" + chr("separate") + run("stale") +
    "</w:p>" + styled("Heading1", run("Old entry")) + "<w:p>" + chr("end") + "</w:p>" +  // paragraphs 0-2
    styled("Heading1", simple("SEQ chapter", "1") + run("Intro")) +                     // 3
    styled("Heading2", run("Part")) +                                                   // 4
    styled("Heading4", run("Deep")) +                                                   // 5
    "<w:p>" + simple("TC &quot;Extra&quot; \\l 2 \\f x") + simple("TC &quot;Other&quot; \\f y") + "</w:p>" +  // 6
    styled("Heading1", "") +                                                            // 7
    styled("Heading1", simple("SEQ chapter", "2") + run("Next"));                        // 8

TEST(TocEntryCollection, HeadingsSequencesAndTcFields) {
  Collected c(kDocument);
  ASSERT_EQ(c.scopes.size(), 1u);
  TocOptions o;
  // Levels 1 to 3 leave out "Deep" at level 4. The identifiers are written as Chapter and X while
  // the document has chapter and x, so both have to match without regard to case.
  o.heading_levels = TocLevelRange{1, 3};
  o.sequence_identifier = "Chapter";
  o.omit_page_numbers = TocLevelRange{2, 2};
  o.tc_identifier = TocEntryIdentifier{"X"};
  // Only paragraph 3 has a numbering label. It is returned beside the text and is not joined to
  // it.
  const auto entries = c.entries(o, [](size_t u) { return u == 3 ? std::optional<std::string>("1\t") : std::nullopt; });
  // The sequence number stays in force until the next SEQ field: paragraphs 4 and 6 still carry 1,
  // and paragraph 8 sets 2. The number also appears in the text of its own heading, as in
  // "1Intro". Omitting page numbers for level 2 also takes away the need for a bookmark in "Part"
  // and "Extra". The empty heading 7 gives no entry.
  const std::vector<TocEntry> expected = {
      {"1Intro", "1", "1\t", 3, false, true, 1},
      {"Part", "1", std::nullopt, 4, true, false, 2},
      {"Extra", "1", std::nullopt, 6, true, false, 2},
      {"2Next", "2", std::nullopt, 8, false, true, 1},
  };
  EXPECT_EQ(entries, expected);
}

TEST(TocEntryCollection, SwitchesChangeWhatIsCollected) {
  Collected c(kDocument);
  TocOptions every_tc;
  // An identifier without a letter takes every TC field, whether marked x or y. No heading levels
  // are set, so no heading is collected.
  every_tc.tc_identifier = TocEntryIdentifier{};
  every_tc.hyperlinks = true;
  every_tc.omit_page_numbers = TocLevelRange{1, 9};
  std::vector<std::string> texts;
  for (const TocEntry& e : c.entries(every_tc)) {
    texts.push_back(e.text);
    EXPECT_TRUE(e.needs_bookmark);  // \h wants a target even without a page number
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Extra", "Other"}));

  TocOptions missing;
  missing.heading_levels = TocLevelRange{1, 9};
  // A bookmark that does not exist is an error. An empty list would look like a document without
  // headings.
  missing.bookmark = "nowhere";
  const auto failed = collect_toc_entries(c.document, c.scopes, {missing}, c.bookmarks, {}, {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().other_message(), "table of contents source bookmark nowhere was not found");

  // A field without options keeps its place in the result with an empty list, so the lists still
  // line up with the fields.
  const auto none = collect_toc_entries(c.document, c.scopes, {std::nullopt}, c.bookmarks, {}, {});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->front().empty());
}

TEST(TocEntryCollection, ABookmarkLimitsTheEntries) {
  const std::string field = "<w:p>" + chr("begin") + "<w:r><w:instrText>TOC \\b part</w:instrText></w:r>" +
                            chr("separate") + "</w:p><w:p>" + chr("end") + "</w:p>";
  // The field fills paragraphs 0 and 1. "Before" is paragraph 2, the bookmark runs from 3 to 5
  // around "Inside" at 4, and "After" is 6.
  Collected c(field + styled("Heading1", run("Before")) + "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"part\"/></w:p>" +
              styled("Heading1", run("Inside")) + "<w:p><w:bookmarkEnd w:id=\"1\"/></w:p>" +
              styled("Heading1", run("After")));
  TocOptions o;
  o.heading_levels = TocLevelRange{1, 9};
  o.bookmark = "part";
  ASSERT_TRUE(c.bookmarks.ranges.contains("part"));
  const TocBookmarkRange& r = c.bookmarks.ranges.at("part");
  // The range pairs a paragraph with a position in it. Both bookmark paragraphs have no runs, so
  // both positions are 0.
  EXPECT_EQ(r, (TocBookmarkRange{3, 0, 5, 0}));
  std::vector<std::string> texts;
  for (const TocEntry& e : c.entries(o)) texts.push_back(e.text);
  EXPECT_EQ(texts, std::vector<std::string>{"Inside"});
}

TEST(TocEntryCollection, RunsOfInsertionsControlsAndFieldsBesideTheMarkers) {
  using toc_test::instr;
  // This field is five runs in the XML but a single one in the model, so run positions of the two
  // differ behind it.
  const std::string author = chr("begin") + instr(" AUTHOR ") + chr("separate") + run("Ann") + chr("end");
  const std::string inserted = "<w:ins w:id=\"5\" w:author=\"a\"><w:r><w:t>Inserted</w:t></w:r></w:ins>";
  const std::string control = "<w:sdt><w:sdtContent><w:r><w:t>Ctl</w:t></w:r></w:sdtContent></w:sdt>";
  const std::string deleted = "<w:del w:id=\"6\" w:author=\"a\"><w:r><w:delText>Gone</w:delText></w:r></w:del>";
  // Paragraph 0 holds a paired field before the TOC's begin marker, so that the model
  // has fewer runs before the separator than the XML; paragraph 2 holds one before the
  // end marker and heading text after it.
  Collected c(styled("Heading1", run("Title") + author + chr("begin") + instr("TOC \\o") + chr("separate") +
                                     run("stale result")) +
              styled("TOC1", run("old line")) +
              styled("Heading1", run("old tail") + author + chr("end") + run("Tail")) +
              styled("Heading2", run("A") + inserted + deleted + control + run("Z")));
  ASSERT_EQ(c.scopes.size(), 1u);
  TocOptions o;
  o.heading_levels = TocLevelRange{1, 3};
  std::vector<std::string> texts;
  for (const TocEntry& e : c.entries(o)) texts.push_back(e.text);
  // The first heading keeps what stands before the begin marker, including the AUTHOR result, and
  // the second only what follows the end marker. The TOC1 line is part of the old result. In the
  // last heading, inserted text and the control's text join in document order and the deleted text
  // is left out.
  EXPECT_EQ(texts, (std::vector<std::string>{"TitleAnn", "Tail", "AInsertedCtlZ"}));
}

}  // namespace
}  // namespace tavro::document
