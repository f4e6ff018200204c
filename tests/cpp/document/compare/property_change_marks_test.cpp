// Tests of src/document/compare/property_change_marks.cpp.
#include "document/compare/property_change_marks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/str_cat.h"
#include "compare_test_xml.h"

namespace tavro::document {
namespace {

// Shared by the contexts and the expected records, which have to agree character for character.
constexpr std::string_view kPropertyMarksDate = "2024-01-02T03:04:05Z";

// The table properties of "<w:tbl>{tbl_pr}<w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>", or
// absent for an empty text.
std::optional<oxml::CT_TblPr> property_marks_table(std::string_view tbl_pr) {
  oxml::DocumentBody doc = compare_test::body_of(str_cat({"<w:tbl>", tbl_pr, "<w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"}));
  // The table is the only child of the body, so it is item 0. The reference points into the local
  // document, so the function has to return the properties by value.
  const auto& table = std::get<oxml::CT_Tbl>(doc.body.items.at(0));
  if (!table.properties) return std::nullopt;
  return *table.properties;
}

// The section follows a paragraph as the last child of the body, where it is read as the section
// properties of the body itself.
std::optional<oxml::CT_SectPr> property_marks_section(std::string_view sect_pr) {
  return compare_test::body_of(str_cat({"<w:p/>", sect_pr})).body.section_properties;
}

// Ids 0 and 1 are marked as taken, so the first record has to get id 2. That shows the marking
// asks the allocator and does not count from zero by itself.
RevisionWriteContext property_marks_context(bool ignore_formatting = false) {
  RevisionWriteContext context;
  context.author = "Ann";
  context.date = std::string(kPropertyMarksDate);
  context.options.ignore_formatting = ignore_formatting;
  context.revision_ids.used_ids = {0, 1};
  return context;
}

// The kind names both the start and the end tag. The prior text is placed between them as it is,
// so it has to be a complete element.
std::string property_marks_record(std::string_view kind, int id, std::string_view prior) {
  return str_cat({"<w:", kind, " w:id=\"", std::to_string(id), "\" w:author=\"Ann\" w:date=\"", kPropertyMarksDate,
                  "\">", prior, "</w:", kind, ">"});
}

TEST(PropertyChangeMarks, TableProperties) {
  const std::string styled = "<w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr>";
  const std::string styled_with_extra = "<w:tblPr><w:tblStyle w:val=\"Grid\"/><x:extra/></w:tblPr>";
  const std::string centred = "<w:tblPr><w:jc w:val=\"center\"/></w:tblPr>";
  struct Case {
    std::string name;
    std::string base, edited;  // table property texts, empty for none
    bool ignore_formatting;
    std::string expected;  // "" for no properties; {R:prior} spelled out below
    size_t diagnostics;
  };
  // The prior properties in this record have no x:extra, even for the row whose base contains it.
  // Retained XML is not copied into a table record.
  const std::string rec_styled = property_marks_record("tblPrChange", 2, "<w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr>");
  // Retained XML alone is no change here, so that row returns the base without a record. In "loses
  // properties" the base's x:extra stays in the live w:tblPr, the record holds only the style, and
  // one diagnostic reports the fragment. In "changed, edited retained XML dropped" the edited
  // x:extra is left out, again with one diagnostic.
  const Case cases[] = {
      {"equal", styled, styled, false, "<w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr>", 0},
      {"only retained XML differs", styled, styled_with_extra, false, "<w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr>", 0},
      {"both absent", "", "", false, "", 0},
      {"gains properties", "", centred, false,
       "<w:tblPr><w:jc w:val=\"center\"/>" + property_marks_record("tblPrChange", 2, "<w:tblPr/>") + "</w:tblPr>", 0},
      {"loses properties", styled_with_extra, "", false,
       "<w:tblPr><x:extra/>" + rec_styled + "</w:tblPr>", 1},
      {"changed", styled, centred, false, "<w:tblPr><w:jc w:val=\"center\"/>" + rec_styled + "</w:tblPr>", 0},
      {"changed, edited retained XML dropped", styled, "<w:tblPr><w:jc w:val=\"center\"/><x:extra/></w:tblPr>", false,
       "<w:tblPr><w:jc w:val=\"center\"/>" + rec_styled + "</w:tblPr>", 1},
      {"ignoring formatting", styled, centred, true, "<w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr>", 0},
      {"ignoring formatting, base none", "", centred, true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empty text becomes an absent optional, which the call below turns into a null pointer. That
    // is how a table without w:tblPr is passed.
    const std::optional<oxml::CT_TblPr> base = c.base.empty() ? std::nullopt : property_marks_table(c.base);
    const std::optional<oxml::CT_TblPr> edited = c.edited.empty() ? std::nullopt : property_marks_table(c.edited);
    RevisionWriteContext context = property_marks_context(c.ignore_formatting);
    std::vector<ComparisonDiagnostic> diagnostics;
    auto text = mark_table_properties(base ? &*base : nullptr, edited ? &*edited : nullptr, "body/table[0]", context,
                                      diagnostics);
    ASSERT_TRUE(text.ok()) << error_text(text.error());
    // Some writers spell an empty w:tblPr with an end tag; compare the one this writer uses.
    EXPECT_EQ(*text, c.expected);
    // This has to be an ASSERT, because the next check reads the first diagnostic and must not run
    // on an empty vector.
    ASSERT_EQ(diagnostics.size(), c.diagnostics);
    if (c.diagnostics > 0) {
      EXPECT_EQ(diagnostics[0].location, "body/table[0]");
    }
    // An id is used exactly when a record was written.
    EXPECT_EQ(context.revision_ids.used_ids.contains(2), text->find("tblPrChange") != std::string::npos);
  }
}

// Sections follow stricter rules than tables: a difference in retained XML alone counts as a
// change, while a section that appears or vanishes, or a changed header or footer reference, is an
// error.
TEST(PropertyChangeMarks, SectionProperties) {
  const std::string letter = "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>";
  const std::string a4 = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
  const std::string margins = "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"720\"/></w:sectPr>";
  const std::string letter_extra = "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><x:extra/></w:sectPr>";
  struct Case {
    std::string name;
    std::string base, edited;
    bool ignore_formatting;
    bool changed;          // a w:sectPrChange holding the base is expected
    size_t diagnostics;
  };
  // In the last row the page sizes are equal and only x:extra was added. It still expects a
  // record, plus one diagnostic for the fragment that is not written.
  const Case cases[] = {
      {"equal", letter, letter, false, false, 0},
      {"page size", letter, a4, false, true, 0},
      {"margins", letter, margins, false, true, 0},
      {"ignoring formatting", letter, a4, true, false, 0},
      {"only retained XML differs", letter, letter_extra, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto base = property_marks_section(c.base);
    const auto edited = property_marks_section(c.edited);
    // Both optionals are dereferenced below, so a row whose text gave no section has to stop here.
    ASSERT_TRUE(base && edited);
    RevisionWriteContext context = property_marks_context(c.ignore_formatting);
    std::vector<ComparisonDiagnostic> diagnostics;
    auto text = mark_section_properties(&*base, &*edited, "section", context, diagnostics);
    ASSERT_TRUE(text.ok()) << error_text(text.error());
    // The serialized base is used twice: as the whole result when nothing changed, and as the
    // prior content of the record when something did.
    auto base_text = serialize_section_properties(*base);
    ASSERT_TRUE(base_text.ok());
    if (!c.changed) {
      EXPECT_EQ(*text, *base_text);
    } else {
      // A diagnostic means the edited fragment was not taken over, so the live part equals the
      // base. In the other changed rows it is the edited section.
      const oxml::CT_SectPr& kept = c.diagnostics > 0 ? *base : *edited;
      auto edited_text = serialize_section_properties(kept);
      ASSERT_TRUE(edited_text.ok());
      // The end tag "</w:sectPr>" has 11 characters. The check below cuts it off, adds this record
      // and closes the element again, so it works only for text that ends in that tag.
      const std::string record = property_marks_record("sectPrChange", 2, *base_text);
      // The record is the last child of the edited properties.
      EXPECT_EQ(*text, edited_text->substr(0, edited_text->size() - 11) + record + "</w:sectPr>");
    }
    EXPECT_EQ(diagnostics.size(), c.diagnostics);
  }

  struct Failure {
    // nullopt means there is no section at all. That differs from "<w:sectPr/>", which is a
    // section without content.
    std::optional<std::string> base, edited;
    std::string message;
  };
  // The first two rows cover a section missing on either side. The others change the id of a
  // header reference, change the type of a footer reference while its id stays rId1, and add a
  // reference to an empty section.
  const Failure failures[] = {
      {letter, std::nullopt, "comparison cannot create or remove a section shell at body/paragraph[3]/section"},
      {std::nullopt, letter, "comparison cannot create or remove a section shell at body/paragraph[3]/section"},
      {"<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/></w:sectPr>",
       "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId2\"/></w:sectPr>",
       "comparison cannot change related-story references at body/paragraph[3]/section"},
      {"<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId1\"/></w:sectPr>",
       "<w:sectPr><w:footerReference w:type=\"first\" r:id=\"rId1\"/></w:sectPr>",
       "comparison cannot change related-story references at body/paragraph[3]/section"},
      {"<w:sectPr/>", "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/></w:sectPr>",
       "comparison cannot change related-story references at body/paragraph[3]/section"},
  };
  for (const Failure& f : failures) {
    const auto base = f.base ? property_marks_section(*f.base) : std::nullopt;
    const auto edited = f.edited ? property_marks_section(*f.edited) : std::nullopt;
    // Both values must give the same error, because ignoring formatting cannot hide a difference
    // in structure or in references.
    for (bool ignore : {false, true}) {
      RevisionWriteContext context = property_marks_context(ignore);
      std::vector<ComparisonDiagnostic> diagnostics;
      auto text = mark_section_properties(base ? &*base : nullptr, edited ? &*edited : nullptr,
                                          "body/paragraph[3]/section", context, diagnostics);
      ASSERT_FALSE(text.ok());
      EXPECT_EQ(text.error().other_message(), f.message);
    }
  }
  // With no section on either side there is nothing to create or remove, so the call succeeds with
  // empty text and does not report the shell error.
  RevisionWriteContext context = property_marks_context();
  std::vector<ComparisonDiagnostic> diagnostics;
  auto none = mark_section_properties(nullptr, nullptr, "section", context, diagnostics);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(*none, "");
}

}  // namespace
}  // namespace tavro::document
