/*
 * Runs the table of contents rebuild on whole documents and checks both its report and what it
 * wrote. Small helpers build the body XML from a field, headings and a section; the document is
 * opened, rebuilt in place, then compared as main part XML or as complete file bytes. The rebuild
 * adds _Toc bookmarks to the headings and records them in the document's identifier inventory.
 * That record decides later whether a bookmark may be renamed: it lasts through a reload via the
 * package, but not through saving to bytes and opening again.
 */
#include "layout/toc/toc_rebuild.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "document/open/load_document.h"
#include "document/save/reload_document.h"
#include "document/save/serialize_document.h"
#include "layout/support/docx_fixture.h"
#include "layout/support/exact_geometry.h"
#include "opc/package.h"

namespace toc_rebuild_test {

using namespace tavro::layout;
using namespace tavro::layout::testing;
using tavro::document::WordDocument;

// Outline levels count from zero, so Heading1 gets level 0 and Heading3 level 2.
std::string heading_styles() {
  std::string styles;
  for (int level = 1; level <= 3; ++level) {
    const std::string n = std::to_string(level);
    styles += "<w:style w:type=\"paragraph\" w:styleId=\"Heading" + n + "\"><w:name w:val=\"heading " + n +
              "\"/><w:pPr><w:outlineLvl w:val=\"" + std::to_string(level - 1) + "\"/></w:pPr></w:style>";
  }
  return styles;
}

// The text goes into the XML unescaped and stays in a single run, which lets bookmark_before find
// it as one w:t element.
std::string heading(int level, const std::string& text, bool page_break_before = false) {
  return "<w:p><w:pPr><w:pStyle w:val=\"Heading" + std::to_string(level) + "\"/>" +
         (page_break_before ? "<w:pageBreakBefore/>" : "") + "</w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// The field spans two paragraphs: its old result "stale" stands in the first and its end mark in
// the second. A rebuild has to replace that whole range, and the word shows whether the old result
// is gone.
std::string toc_field(const std::string& instruction = " TOC \\o \"1-3\" \\h ") {
  return "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">" +
         instruction +
         "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>stale</w:t></w:r></w:p>"
         "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
}

std::string main_xml(const WordDocument& document) {
  // Serializing writes into the package of the document it is given, so it works on a copy and the
  // caller's document stays as it was.
  WordDocument copy = document;
  EXPECT_TRUE(tavro::document::serialize_document_to_package(copy));
  auto bytes = tavro::opc::part_data(copy.package, copy.main_part_name);
  return bytes ? std::string(*bytes) : std::string();
}

// The bytes of the whole file cover every part, not just the main one. Comparing them works
// because saving an unchanged document twice gives the same bytes.
std::string archive(const WordDocument& document) {
  auto bytes = tavro::document::serialize_document_to_bytes(document);
  EXPECT_TRUE(bytes);
  return bytes ? *bytes : std::string();
}

TEST(RebuildTableOfContents, HeadingsOnTheirPages) {
  DocxFixture f;
  f.styles_xml = heading_styles();
  // Beta has no page break before it, so it shares page 2 with Alpha, while Gamma and Delta open
  // pages 3 and 4.
  f.body_xml = toc_field() + heading(1, "Alpha", true) + heading(2, "Beta") + heading(3, "Gamma", true) +
               heading(1, "Delta", true) + exact_section(40);
  auto document = open_fixture(f);
  auto report = rebuild_table_of_contents(document);
  ASSERT_TRUE(report) << tavro::document::error_text(report.error());
  // Four headings give four entries and four new bookmarks, and no field was left alone.
  EXPECT_EQ(*report, (TocRebuildReport{4, 4, 0}));
  const std::string xml = main_xml(document);
  EXPECT_EQ(xml.find("stale"), std::string::npos);
  // The TOC fills page 1; each heading with a page break before it opens the next page.
  for (const auto& [name, page] : {std::pair{"_Toc1", "2"}, {"_Toc2", "2"}, {"_Toc3", "3"}, {"_Toc4", "4"}}) {
    // The searched text runs from the field instruction straight into its result, so a right
    // number in another entry's field does not match.
    const std::string shown = std::string("PAGEREF ") + name + " \\h \" w:dirty=\"0\"><w:r><w:t>" + page + "<";
    EXPECT_NE(xml.find(shown), std::string::npos) << name;
    // Skipping the four characters of "_Toc" leaves the number, so the bookmark _Toc3 is expected
    // to have the id 3.
    EXPECT_NE(xml.find(std::string("<w:bookmarkStart w:id=\"") + (name + 4) + "\" w:name=\"" + name + "\"/>"),
              std::string::npos)
        << name;
  }
  // The right tab stands at the section's text width: 12240 less two 1800 margins.
  EXPECT_NE(xml.find("w:pos=\"8640\""), std::string::npos);
}

TEST(RebuildTableOfContents, SecondRebuildKeepsItsBookmarks) {
  DocxFixture f;
  f.styles_xml = heading_styles();
  f.body_xml = toc_field() + heading(1, "Alpha", true) + heading(2, "Beta", true) + exact_section(40);
  auto document = open_fixture(f);
  ASSERT_TRUE(rebuild_table_of_contents(document));
  // The rebuild edits the document in place, so the first result has to be kept before the second
  // run.
  const std::string first = main_xml(document);
  auto again = rebuild_table_of_contents(document);
  ASSERT_TRUE(again) << tavro::document::error_text(again.error());
  EXPECT_EQ(*again, (TocRebuildReport{2, 0, 0}));  // the earlier _Toc bookmarks are reused
  EXPECT_EQ(main_xml(document), first);
}

TEST(RebuildTableOfContents, FailureLeavesTheDocument) {
  DocxFixture f;
  f.styles_xml = heading_styles();
  // Two bookmarks of one name: the rebuild cannot tell which an entry would point at.
  const std::string twice = "<w:p><w:bookmarkStart w:id=\"7\" w:name=\"x\"/><w:bookmarkEnd w:id=\"7\"/></w:p>"
                            "<w:p><w:bookmarkStart w:id=\"8\" w:name=\"x\"/><w:bookmarkEnd w:id=\"8\"/></w:p>";
  f.body_xml = toc_field() + heading(1, "Alpha") + twice + exact_section(40);
  auto document = open_fixture(f);
  // Taken before the call, because a rebuild that fails halfway could already have changed the
  // document.
  const std::string before = archive(document);
  auto report = rebuild_table_of_contents(document);
  ASSERT_FALSE(report);
  EXPECT_EQ(archive(document), before);
}

// Having nothing to rebuild is a success, not an error. The third number of the report tells the
// cases apart: it is 0 without a field and 1 where a field was found but left as it was.
TEST(RebuildTableOfContents, NothingToRebuildLeavesTheDocument) {
  struct Case {
    const char* name;
    std::string body;
    TocRebuildReport report;
  };
  const Case cases[] = {
      {"no field", heading(1, "Alpha"), {0, 0, 0}},
      {"simple field only", "<w:p><w:fldSimple w:instr=\" TOC \\o \"><w:r><w:t>old</w:t></w:r></w:fldSimple></w:p>" +
                                heading(1, "Alpha"),
       {0, 0, 1}},
      {"switch it cannot take", toc_field(" TOC \\q ") + heading(1, "Alpha"), {0, 0, 1}},
  };
  for (const Case& c : cases) {
    DocxFixture f;
    f.styles_xml = heading_styles();
    f.body_xml = c.body + exact_section(40);
    auto document = open_fixture(f);
    const std::string before = archive(document);
    auto report = rebuild_table_of_contents(document);
    ASSERT_TRUE(report) << c.name << ": " << tavro::document::error_text(report.error());
    EXPECT_EQ(*report, c.report) << c.name;
    EXPECT_EQ(archive(document), before) << c.name;
  }
}

// The body items of the two headings, which alone carry bookmark markers here.
std::vector<size_t> bookmarked_items(const WordDocument& document) {
  std::vector<size_t> out;
  const auto& items = document.body->body.items;
  // Items are visited in body order, so the indexes come out ascending; items that are not
  // paragraphs are passed over.
  for (size_t i = 0; i < items.size(); ++i)
    if (const auto* p = std::get_if<tavro::oxml::CT_P>(&items[i]); p && !p->bookmark_markers.empty()) out.push_back(i);
  return out;
}

// The name of the last bookmark that starts before the heading `text`.
std::string bookmark_before(const std::string& xml, const std::string& text) {
  const size_t at = xml.rfind("<w:t>" + text + "</w:t>");  // the heading, after the table
  if (at == std::string::npos) return "";
  // Searching backwards from the heading takes the nearest w:name attribute. The paragraph style
  // in between is written with w:val and does not get in the way.
  const size_t name = xml.rfind("w:name=\"", at);
  if (name == std::string::npos) return "";
  // The prefix w:name=" is 8 characters long, so the result starts at the name itself and ends
  // before the closing quote.
  const size_t from = name + 8;
  return xml.substr(from, xml.find('"', from) - from);
}

void swap_headings(WordDocument& document) {
  // The markers belong to the paragraphs, so each bookmark moves with its heading: afterwards Beta
  // with _Toc2 stands before Alpha with _Toc1.
  const std::vector<size_t> at = bookmarked_items(document);
  // A failed assertion leaves just this helper, before the indexes are used; the calling test goes
  // on.
  ASSERT_EQ(at.size(), 2u);
  auto& items = document.body.edit().body.items;
  std::swap(items[at[0]], items[at[1]]);
}

TEST(RebuildTableOfContents, StagedBookmarksLastAcrossReloadsNotAcrossFiles) {
  DocxFixture f;
  f.styles_xml = heading_styles();
  f.body_xml = toc_field() + heading(1, "Alpha", true) + heading(2, "Beta", true) + exact_section(40);
  auto document = open_fixture(f);
  ASSERT_TRUE(rebuild_table_of_contents(document));
  const auto& staged = document.identifier_inventory;
  EXPECT_EQ(staged.toc_bookmark_ids.size(), 2u);
  EXPECT_TRUE(staged.toc_bookmark_names.contains("_Toc1") && staged.toc_bookmark_names.contains("_Toc2"));

  // A reload keeps them: with the headings swapped, the rebuild knows both bookmarks as
  // its own and renames them into document order again.
  auto reloaded = tavro::document::reload_document_via_package(document);
  ASSERT_TRUE(reloaded) << tavro::document::error_text(reloaded.error());
  EXPECT_EQ(reloaded->identifier_inventory.toc_bookmark_ids, staged.toc_bookmark_ids);
  EXPECT_EQ(reloaded->identifier_inventory.toc_bookmark_names, staged.toc_bookmark_names);
  swap_headings(*reloaded);
  auto renamed = rebuild_table_of_contents(*reloaded);
  ASSERT_TRUE(renamed) << tavro::document::error_text(renamed.error());
  // Renaming is not adding: the bookmarks are the same two, so the second number stays 0.
  EXPECT_EQ(*renamed, (TocRebuildReport{2, 0, 0}));
  const std::string in_order = main_xml(*reloaded);
  EXPECT_EQ(bookmark_before(in_order, "Beta"), "_Toc1");
  EXPECT_EQ(bookmark_before(in_order, "Alpha"), "_Toc2");

  // A saved file carries no record of them: reopened, the same bookmarks are the
  // document's own and are reused as they are, names and all.
  auto reopened = tavro::document::open_document_from_bytes(archive(document));
  ASSERT_TRUE(reopened) << tavro::document::error_text(reopened.error());
  EXPECT_TRUE(reopened->identifier_inventory.toc_bookmark_ids.empty());
  EXPECT_TRUE(reopened->identifier_inventory.toc_bookmark_names.empty());
  // The bytes were taken from `document`, where Alpha still comes first, so this half starts from
  // the same order as the one above.
  swap_headings(*reopened);
  auto reused = rebuild_table_of_contents(*reopened);
  ASSERT_TRUE(reused) << tavro::document::error_text(reused.error());
  EXPECT_EQ(*reused, (TocRebuildReport{2, 0, 0}));
  const std::string kept = main_xml(*reopened);
  EXPECT_EQ(bookmark_before(kept, "Beta"), "_Toc2");
  EXPECT_EQ(bookmark_before(kept, "Alpha"), "_Toc1");
  // Reusing the document's own bookmarks does not enter them in the record, so a later rebuild
  // would not rename them either.
  EXPECT_TRUE(reopened->identifier_inventory.toc_bookmark_ids.empty());
}

}  // namespace toc_rebuild_test
