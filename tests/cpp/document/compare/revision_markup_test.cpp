// Tests of src/document/compare/revision_markup.cpp.
#include "document/compare/revision_markup.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/str_cat.h"
#include "compare_test_xml.h"

namespace tavro::document {
namespace {

// Checks the text that revision markup is written as: wrappers with their attributes, a deletion
// followed by an insertion, single runs and fields, and content placed inside existing elements.
// The expected values are mostly whole XML strings, so attribute order and blanks count as much as
// the elements. Runs come from parsing a paragraph, and the context supplies the author, the date
// and the next revision id. Because wrapping uses up ids from that context, the order of calls
// decides the numbers seen in the output.
constexpr std::string_view kMarkupDate = "2024-01-02T03:04:05Z";

// A new context gives out 0 as its first id. The cases below that expect fixed ids build their own
// context, since a shared one would go on counting from the previous case.
RevisionWriteContext markup_context(std::string author = "Ann") {
  RevisionWriteContext context;
  context.author = std::move(author);
  context.date = std::string(kMarkupDate);
  return context;
}

TEST(RevisionMarkup, WrappersCarryIdAuthorAndDateInOrder) {
  // The author goes into a double-quoted attribute, so & and the quote have to be escaped. The
  // content is already XML and goes in unchanged: escaping it too would turn the w:r element into
  // text.
  EXPECT_EQ(write_revision_wrapper("ins", "A&\"B", kMarkupDate, "<w:r/>", 4),
            "<w:ins w:id=\"4\" w:author=\"A&amp;&quot;B\" w:date=\"2024-01-02T03:04:05Z\"><w:r/></w:ins>");
  RevisionWriteContext context = markup_context();
  // With 0 already taken, the first id handed out has to be 1. Revision ids must not collide with
  // ids that are marked as used.
  context.revision_ids.used_ids = {0};
  auto first = wrap_with_new_revision(context, "rPrChange", "<w:rPr/>");
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(*first, "<w:rPrChange w:id=\"1\" w:author=\"Ann\" w:date=\"2024-01-02T03:04:05Z\"><w:rPr/></w:rPrChange>");

  // The counter stands at the largest int32_t and that value is used as well, so no id remains.
  // The call has to report an error here; counting on would overflow.
  context.revision_ids.next_id = std::numeric_limits<int32_t>::max();
  context.revision_ids.used_ids.insert(std::numeric_limits<int32_t>::max());
  auto exhausted = wrap_with_new_revision(context, "ins", "");
  ASSERT_FALSE(exhausted.ok());
  EXPECT_EQ(exhausted.error().other_message(), "comparison revision ids are exhausted");
}

TEST(RevisionMarkup, TheContextWritesTheValidatedTimestampText) {
  // Parsing turns the lower-case t and z into capitals but leaves the digits alone. The written
  // date therefore ends in .50Z with its zero, although the parsed fraction drops trailing zeros
  // for comparing.
  auto at = parse_revision_timestamp("2024-01-02t03:04:05.50z");
  ASSERT_TRUE(at.ok());
  RevisionWriteContext context = make_revision_write_context("Ann", *at);
  auto wrapped = wrap_with_new_revision(context, "ins", "");
  ASSERT_TRUE(wrapped.ok());
  EXPECT_EQ(*wrapped, "<w:ins w:id=\"0\" w:author=\"Ann\" w:date=\"2024-01-02T03:04:05.50Z\"></w:ins>");
}

TEST(RevisionMarkup, ReplacementDeletesThenInserts) {
  struct Case {
    std::string base;
    std::string deleted;  // the base as it sits in the w:del
  };
  // Inside a deletion w:t has to become w:delText in start, end and empty tags, with attributes
  // and blanks kept, as in the end tag with a blank before its bracket. Names that merely begin
  // with the same letters, such as w:tab, w:tbl, w:tblPr and w:txbx, must stay, so a plain text
  // replacement of the prefix would fail these cases.
  const Case cases[] = {
      {"<w:r><w:t>a</w:t><w:tab/><w:t xml:space=\"preserve\"> b</w:t></w:r>",
       "<w:r><w:delText>a</w:delText><w:tab/><w:delText xml:space=\"preserve\"> b</w:delText></w:r>"},
      {"<w:tbl><w:tblPr/></w:tbl><w:r><w:t/></w:r>", "<w:tbl><w:tblPr/></w:tbl><w:r><w:delText/></w:r>"},
      {"<w:r><w:txbx/><w:t>x</w:t ></w:r>", "<w:r><w:txbx/><w:delText>x</w:delText ></w:r>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    RevisionWriteContext context = markup_context();
    // The deletion takes its id first, so it carries 0 and the insertion 1. The edited run is
    // inserted as given, with w:t and not w:delText.
    auto replaced = replace_with_revisions(c.base, "<w:r><w:t>new</w:t></w:r>", context);
    ASSERT_TRUE(replaced.ok());
    EXPECT_EQ(*replaced, str_cat({"<w:del w:id=\"0\" w:author=\"Ann\" w:date=\"2024-01-02T03:04:05Z\">", c.deleted,
                                  "</w:del><w:ins w:id=\"1\" w:author=\"Ann\" w:date=\"2024-01-02T03:04:05Z\">"
                                  "<w:r><w:t>new</w:t></w:r></w:ins>"}));
  }
}

TEST(RevisionMarkup, RunsAsTheyAreDeletedAndInserted) {
  const oxml::CT_P p = compare_test::paragraph_of(
      "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">a </w:t><w:tab/><w:t>b</w:t></w:r>"
      "<w:r><w:rPr><w:i/></w:rPr><w:t>c</w:t></w:r><w:r><w:t>d</w:t></w:r>");
  // The indexes 0 to 2 are used below, so a different count has to stop the test here.
  ASSERT_EQ(p.runs.size(), 3u);
  auto plain = serialize_run_xml(p.runs[0]);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(*plain, "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">a </w:t><w:tab/><w:t>b</w:t></w:r>");
  // Deleting a run changes its text elements only: the properties, the tab and the order of the
  // pieces stay as in the plain form above.
  auto deleted = serialize_deleted_run(p.runs[0]);
  ASSERT_TRUE(deleted.ok());
  EXPECT_EQ(*deleted,
            "<w:r><w:rPr><w:b/></w:rPr><w:delText xml:space=\"preserve\">a </w:delText><w:tab/>"
            "<w:delText>b</w:delText></w:r>");

  struct Case {
    size_t edited, base;
    // Chooses whose properties the written run gets: the base's if true, the edited run's if
    // false. The text comes from the edited run in both cases.
    bool keep_base;
    std::string expected;
  };
  // The numbers index the three runs above. For {1, 0, true} the text "c" comes from run 1 and the
  // bold from run 0, while run 1's own italic is dropped.
  const Case cases[] = {
      {1, 0, false, "<w:r><w:rPr><w:i/></w:rPr><w:t>c</w:t></w:r>"},
      {1, 0, true, "<w:r><w:rPr><w:b/></w:rPr><w:t>c</w:t></w:r>"},
      {1, 2, true, "<w:r><w:t>c</w:t></w:r>"},  // a base without properties takes them away
      {2, 1, true, "<w:r><w:rPr><w:i/></w:rPr><w:t>d</w:t></w:r>"},
  };
  for (const Case& c : cases) {
    auto inserted = serialize_inserted_run(p.runs[c.edited], p.runs[c.base], c.keep_base);
    ASSERT_TRUE(inserted.ok());
    EXPECT_EQ(*inserted, c.expected);
  }

  // A lone piece of content knows no run it came from, so it is wrapped in a run without
  // properties.
  auto single = serialize_single_content(oxml::RunTab{});
  ASSERT_TRUE(single.ok());
  EXPECT_EQ(*single, "<w:r><w:tab/></w:r>");
}

TEST(RevisionMarkup, ALoneFieldRunComesOutAsItsOwnRuns) {
  const std::string field_runs =
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText>"
      "</w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  const oxml::CT_P complex = compare_test::paragraph_of(field_runs);
  // The five source runs of the field are folded into one run of the model. Writing that run must
  // therefore produce several w:r elements again.
  ASSERT_EQ(complex.runs.size(), 1u);
  auto written = serialize_unit_run(complex.runs[0]);
  ASSERT_TRUE(written.ok()) << error_text(written.error());
  // The text is meant to stand among other runs, so no paragraph start tag may be left around it,
  // and it has to begin directly with a run.
  EXPECT_EQ(written->find("<w:p"), std::string::npos);
  EXPECT_EQ(written->rfind("<w:r>", 0), 0u);
  EXPECT_NE(written->find("w:fldCharType=\"begin\""), std::string::npos);
  EXPECT_NE(written->find(" PAGE "), std::string::npos);
  EXPECT_TRUE(written->ends_with("<w:fldChar w:fldCharType=\"end\"/></w:r>"));
  // Splitting the text just written shows that its boundary marks are still found, and that the
  // result between them is the run holding 3.
  auto pieces = split_complex_field_source(*written);
  ASSERT_TRUE(pieces.ok()) << error_text(pieces.error());
  EXPECT_EQ(pieces->result, "<w:r><w:t>3</w:t></w:r>");

  const oxml::CT_P simple = compare_test::paragraph_of("<w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t></w:r></w:fldSimple>");
  ASSERT_EQ(simple.runs.size(), 1u);
  auto simple_xml = serialize_unit_run(simple.runs[0]);
  ASSERT_TRUE(simple_xml.ok());
  EXPECT_EQ(simple_xml->rfind("<w:fldSimple", 0), 0u);
  auto inner = simple_field_inner_range(*simple_xml);
  ASSERT_TRUE(inner.ok());
  // The range is half open: begin is the first character after the start tag and end is the
  // position of the end tag, so their difference is the length of the content.
  EXPECT_EQ(simple_xml->substr(inner->begin, inner->end - inner->begin), "<w:r><w:t>1</w:t></w:r>");
}

TEST(RevisionMarkup, ComplexFieldSplitsAtItsOwnMarks) {
  const std::string begin = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
  const std::string sep = "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
  const std::string end = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  const std::string instr = "<w:r><w:instrText>REF x</w:instrText></w:r>";
  // A complete field of its own, used below both inside an instruction and inside a result.
  const std::string nested = begin + "<w:r><w:instrText>PAGE</w:instrText></w:r>" + sep + "<w:r><w:t>2</w:t></w:r>" + end;
  struct Case {
    std::string runs;
    ComplexFieldPieces pieces;
  };
  // The cut follows whole runs: the first piece reaches through the end of the separator run, and
  // the last one begins with the run holding the end mark. Joined in order, the three pieces give
  // the source back. With nothing between separator and end, the result is empty but the split
  // still succeeds.
  const Case cases[] = {
      {begin + instr + sep + "<w:r><w:t>v</w:t></w:r>" + end, {begin + instr + sep, "<w:r><w:t>v</w:t></w:r>", end}},
      // Single quotes, and a separator run holding more than the mark.
      {"<w:r><w:fldChar w:fldCharType='begin'/></w:r><w:r><w:t>a</w:t><w:fldChar w:fldCharType='separate'/></w:r>"
       "<w:r><w:t>v</w:t></w:r><w:r><w:fldChar w:fldCharType='end'/></w:r>",
       {"<w:r><w:fldChar w:fldCharType='begin'/></w:r><w:r><w:t>a</w:t><w:fldChar w:fldCharType='separate'/></w:r>",
        "<w:r><w:t>v</w:t></w:r>", "<w:r><w:fldChar w:fldCharType='end'/></w:r>"}},
      // A field nested in the instruction: its separator and end are not the outer field's.
      {begin + nested + instr + sep + "<w:r><w:t>v</w:t></w:r>" + end,
       {begin + nested + instr + sep, "<w:r><w:t>v</w:t></w:r>", end}},
      // A field nested in the result stays in the result.
      {begin + instr + sep + nested + end, {begin + instr + sep, nested, end}},
      // An instruction text that spells the attribute is text, not a mark.
      {begin + "<w:r><w:instrText>fldCharType=\"separate\"</w:instrText></w:r>" + sep + end,
       {begin + "<w:r><w:instrText>fldCharType=\"separate\"</w:instrText></w:r>" + sep, "", end}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runs);
    auto pieces = split_complex_field_source(c.runs);
    ASSERT_TRUE(pieces.ok()) << error_text(pieces.error());
    EXPECT_EQ(*pieces, c.pieces);
  }

  struct Failure {
    std::string runs;
    std::string message;
  };
  // In the third case the nested field's end closes only that field, so the outer one is still
  // open when the text runs out. In the fourth the marks stand outside a w:r, which leaves no run
  // to cut at. The last begins with an end tag that closes nothing.
  const Failure failures[] = {
      {begin + instr + end, "complex field source has no separate boundary"},
      {begin + instr + sep + "<w:r><w:t>v</w:t></w:r>", "complex field source has no end boundary"},
      {begin + nested + instr + sep, "complex field source has no end boundary"},
      {"<w:fldChar w:fldCharType=\"begin\"/><w:fldChar w:fldCharType=\"separate\"/>",
       "complex field boundary has no owning run"},
      {"</w:r>" + begin, "complex field XML is unbalanced"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.runs);
    auto pieces = split_complex_field_source(f.runs);
    ASSERT_FALSE(pieces.ok());
    EXPECT_EQ(pieces.error().other_message(), f.message);
  }
}

TEST(RevisionMarkup, ContentGoesIntoPropertyContainers) {
  const std::string mark = "<w:ins w:id=\"0\" w:author=\"A\" w:date=\"d\"/>";
  struct Case {
    std::string container;
    std::string name;
    bool ok;
    std::string value;
  };
  // New content goes behind the existing children. An empty element is opened first by removing
  // its slash, which is why the blank before the slash in the third case remains before the
  // bracket. A start tag without an end is refused.
  const Case cases[] = {
      {"<w:rPr><w:b/></w:rPr>", "rPr", true, "<w:rPr><w:b/>" + mark + "</w:rPr>"},
      {"<w:rPr/>", "rPr", true, "<w:rPr>" + mark + "</w:rPr>"},
      {"<w:trPr w:x=\"1\" />", "trPr", true, "<w:trPr w:x=\"1\" >" + mark + "</w:trPr>"},
      {"<w:trPr>", "trPr", false, "serialized w:trPr has no closing boundary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.container);
    auto inserted = insert_into_property_container(c.container, c.name, mark);
    ASSERT_EQ(inserted.ok(), c.ok);
    // The value column holds the resulting XML when ok is true and the error message otherwise.
    EXPECT_EQ(c.ok ? *inserted : inserted.error().other_message(), c.value);
  }
  // Of two equal end tags the last one counts, so X lands in the outer w:p and not in the nested
  // one.
  auto before = insert_before_closing_tag("<w:p><w:p></w:p></w:p>", "</w:p>", "X");
  ASSERT_TRUE(before.ok());
  EXPECT_EQ(*before, "<w:p><w:p></w:p>X</w:p>");
  auto missing = insert_before_closing_tag("<w:p/>", "</w:p>", "X");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().other_message(), "serialized XML has no </w:p>");

  auto no_start = simple_field_inner_range("w:fldSimple");
  ASSERT_FALSE(no_start.ok());
  EXPECT_EQ(no_start.error().other_message(), "fldSimple source has no start tag");
  // An empty w:fldSimple has a start tag but no separate end tag. It gives an error and not an
  // empty range.
  auto no_end = simple_field_inner_range("<w:fldSimple w:instr=\"PAGE\"/>");
  ASSERT_FALSE(no_end.ok());
  EXPECT_EQ(no_end.error().other_message(), "fldSimple source has no end tag");

  std::vector<ComparisonDiagnostic> diagnostics;
  push_formatting_retained_diagnostic(diagnostics, "body/paragraph[2]/run[0]");
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0],
            (ComparisonDiagnostic{"body/paragraph[2]/run[0]", "formatting differs and the original formatting was retained"}));
}

}  // namespace
}  // namespace tavro::document
