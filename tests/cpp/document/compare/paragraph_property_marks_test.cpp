// Tests of src/document/compare/paragraph_property_marks.cpp.
#include "document/compare/paragraph_property_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "core/str_cat.h"
#include "compare_test_xml.h"

namespace tavro::document {
namespace {

// The contexts and the expected records both take their date from here. The tests compare whole
// strings, so the two have to stay the same value.
constexpr std::string_view kParagraphMarksDate = "2024-01-02T03:04:05Z";

// Parses the w:pPr text in front of one fixed run, so two paragraphs built here can differ in
// their properties only. An empty text gives a paragraph without w:pPr.
oxml::CT_P paragraph_marks_paragraph(std::string_view p_pr) {
  return compare_test::paragraph_of(str_cat({p_pr, "<w:r><w:t>a</w:t></w:r>"}));
}

// The prior text goes in unchanged, so it has to be a whole w:pPr element, written "<w:pPr/>" when
// the base had none. The default id 0 is the first one a new context hands out.
std::string paragraph_marks_record(std::string_view prior, int id = 0) {
  return str_cat({"<w:pPrChange w:id=\"", std::to_string(id), "\" w:author=\"Ann\" w:date=\"", kParagraphMarksDate,
                  "\">", prior, "</w:pPrChange>"});
}

TEST(ParagraphPropertyMarks, WritesBaseOrEditedWithARecord) {
  const std::string centred = "<w:pPr><w:jc w:val=\"center\"/></w:pPr>";
  const std::string heading = "<w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>";
  const std::string heading_extra = "<w:pPr><w:pStyle w:val=\"Heading1\"/><x:extra/></w:pPr>";
  const std::string title_extra = "<w:pPr><w:pStyle w:val=\"Title\"/><x:other/></w:pPr>";
  struct Case {
    std::string name;
    std::string base, edited;  // w:pPr texts (or empty)
    bool ignore_formatting;
    std::string expected;
    // Number of diagnostics the call should add.
    size_t diagnostics;
  };
  // In "style changed" the edited Title is written first and the record after it holds Heading1.
  // When the edited side has no properties, a w:pPr is still written, because the record needs a
  // parent. With formatting ignored the base wins, and a base without properties gives empty text.
  const Case cases[] = {
      {"neither has properties", "", "", false, "", 0},
      {"equal", centred, centred, false, centred, 0},
      {"edited centred, base none", "", centred, false,
       "<w:pPr><w:jc w:val=\"center\"/>" + paragraph_marks_record("<w:pPr/>") + "</w:pPr>", 0},
      {"base centred, edited none", centred, "", false,
       "<w:pPr>" + paragraph_marks_record(centred) + "</w:pPr>", 0},
      {"style changed", heading, "<w:pPr><w:pStyle w:val=\"Title\"/></w:pPr>", false,
       "<w:pPr><w:pStyle w:val=\"Title\"/>" + paragraph_marks_record(heading) + "</w:pPr>", 0},
      {"ignoring formatting", heading, "<w:pPr><w:pStyle w:val=\"Title\"/></w:pPr>", true, heading, 0},
      {"ignoring formatting, base none", "", centred, true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new context for each row restarts the ids, which is why the expected records can all use
    // id 0.
    RevisionWriteContext context;
    context.author = "Ann";
    context.date = std::string(kParagraphMarksDate);
    context.options.ignore_formatting = c.ignore_formatting;
    std::vector<ComparisonDiagnostic> diagnostics;
    auto text = mark_paragraph_properties(paragraph_marks_paragraph(c.base), paragraph_marks_paragraph(c.edited),
                                          "body/paragraph[1]", context, diagnostics);
    ASSERT_TRUE(text.ok()) << error_text(text.error());
    EXPECT_EQ(*text, c.expected);
    EXPECT_EQ(diagnostics.size(), c.diagnostics);
  }

  // Retained fragments are never compared. Alike properties keep the base's; changed
  // ones are written with the edited fragments and the record holds the base's, so that
  // rejecting brings the base's back.
  struct Retained {
    std::string name;
    std::string base, edited;
    bool record;
    size_t diagnostics;
  };
  const Retained retained[] = {
      {"only fragments differ", heading, heading_extra, false, 0},
      {"style and fragments differ", heading_extra, title_extra, true, 0},
  };
  for (const Retained& c : retained) {
    SCOPED_TRACE(c.name);
    RevisionWriteContext context;
    context.author = "Ann";
    context.date = std::string(kParagraphMarksDate);
    std::vector<ComparisonDiagnostic> diagnostics;
    // Kept in a variable because the branch without a record serializes these properties again
    // after the call.
    const oxml::CT_P base = paragraph_marks_paragraph(c.base);
    auto text = mark_paragraph_properties(base, paragraph_marks_paragraph(c.edited), "body/paragraph[1]", context,
                                          diagnostics);
    ASSERT_TRUE(text.ok()) << error_text(text.error());
    // This position splits the text: the live properties come before it and the prior ones inside
    // the record come after it.
    const size_t record = text->find("<w:pPrChange");
    EXPECT_EQ(record != std::string::npos, c.record);
    if (c.record) {
      // If x:other were lost, find would return npos, the largest size_t, and this check would
      // fail too.
      EXPECT_LT(text->find("x:other"), record);
      EXPECT_GT(text->find("x:extra"), record);
      // The first and last hits are the same place, so the base fragment is not written both in
      // the live properties and in the record.
      EXPECT_EQ(text->find("x:extra"), text->rfind("x:extra"));
    } else {
      // The expected text comes from the writer itself, not from the literal in the row. A row
      // without a record needs a base with a w:pPr, since the optional is dereferenced here.
      auto base_text = write_paragraph_properties_text(*base.properties);
      ASSERT_TRUE(base_text.ok());
      EXPECT_EQ(*text, *base_text);
    }
    EXPECT_EQ(diagnostics.size(), c.diagnostics);
  }
}

// Both paragraphs have the same w:jc and differ only in the page size inside w:sectPr, so a record
// in the output can only come from the section.
TEST(ParagraphPropertyMarks, SectionBreaksGoThroughTheSectionMarking) {
  const std::string letter = "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>";
  const std::string a4 = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
  RevisionWriteContext context;
  context.author = "Ann";
  context.date = std::string(kParagraphMarksDate);
  std::vector<ComparisonDiagnostic> diagnostics;
  const oxml::CT_P base = paragraph_marks_paragraph("<w:pPr><w:jc w:val=\"left\"/>" + letter + "</w:pPr>");
  const oxml::CT_P edited = paragraph_marks_paragraph("<w:pPr><w:jc w:val=\"left\"/>" + a4 + "</w:pPr>");
  auto text = mark_paragraph_properties(base, edited, "body/paragraph[1]", context, diagnostics);
  ASSERT_TRUE(text.ok()) << error_text(text.error());
  // The same paragraph properties: no pPrChange; the section inside carries its record.
  EXPECT_EQ(text->find("pPrChange"), std::string::npos);
  // rfind with position 0 can match only at the start, so this is a prefix test. It also fixes the
  // order, with w:jc before w:sectPr.
  EXPECT_EQ(text->rfind("<w:pPr><w:jc w:val=\"left\"/><w:sectPr>", 0), 0u) << *text;
  // Id 0 is the first id of this context, so the unchanged paragraph properties used none.
  EXPECT_NE(text->find("<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:sectPrChange w:id=\"0\""), std::string::npos) << *text;
  EXPECT_TRUE(text->ends_with("</w:sectPrChange></w:sectPr></w:pPr>")) << *text;

  // A section break only in the base: no shell can be removed, whatever the options.
  for (bool ignore : {false, true}) {
    // The context is reused from the call above and only this option changes. Both values have to
    // fail, since ignoring formatting does not cover a lost section.
    context.options.ignore_formatting = ignore;
    auto removed = mark_paragraph_properties(base, paragraph_marks_paragraph("<w:pPr><w:jc w:val=\"left\"/></w:pPr>"),
                                             "body/paragraph[1]", context, diagnostics);
    ASSERT_FALSE(removed.ok());
    // The message names the paragraph location passed in, with "/section" added to it.
    EXPECT_EQ(removed.error().other_message(),
              "comparison cannot create or remove a section shell at body/paragraph[1]/section");
  }

  // A section break alone in otherwise empty properties keeps its w:pPr.
  context.options.ignore_formatting = false;
  // The same paragraph serves as both sides, so nothing differs and the w:pPr has only the section
  // to hold.
  const oxml::CT_P only_base = paragraph_marks_paragraph("<w:pPr>" + letter + "</w:pPr>");
  auto kept = mark_paragraph_properties(only_base, only_base, "body/paragraph[1]", context, diagnostics);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->rfind("<w:pPr><w:sectPr>", 0), 0u) << *kept;
  EXPECT_TRUE(kept->ends_with("</w:sectPr></w:pPr>")) << *kept;
}

}  // namespace
}  // namespace tavro::document
