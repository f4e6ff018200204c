// Tests of src/document/compare/run_marks.cpp.
#include "document/compare/run_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare_test_xml.h"
#include "core/str_cat.h"

namespace tavro::document {
namespace {

// Checks how matched runs are written with revision marks, from one pair of runs up to the run
// list of an inline control. Small XML texts are parsed into model runs, marked under a context
// with a fixed author and date, and compared as text or by the position of the marks. The context
// also carries the comparison options, so tests set those before the call. Differences that
// produce no markup are reported through a diagnostics list that the caller owns. One test looks
// at the step before the writing, where aligned units are grouped into segments by run.
constexpr std::string_view kRunMarksDate = "2024-01-02T03:04:05Z";

RevisionWriteContext run_marks_context() {
  RevisionWriteContext context;
  context.author = "Ann";
  context.date = std::string(kRunMarksDate);
  return context;
}

// Returns a copy of the first run, since the paragraph lives only inside this function. ASSERT
// macros need a void function, so an input without runs is recorded with ADD_FAILURE and an empty
// run is returned, which lets the caller go on without indexing an empty vector.
oxml::CT_R run_marks_run(std::string_view xml) {
  oxml::CT_P p = compare_test::paragraph_of(xml);
  if (p.runs.empty()) {
    ADD_FAILURE() << "no run in " << xml;
    return {};
  }
  return p.runs[0];
}

// Begins with a blank so that it can directly follow an element name. The order id, author, date
// has to match the written markup exactly.
std::string run_marks_attrs(int id) {
  return str_cat({" w:id=\"", std::to_string(id), "\" w:author=\"Ann\" w:date=\"", kRunMarksDate, "\""});
}

TEST(RunMarks, MatchedPairFormatting) {
  const std::string plain = "<w:r><w:t>a</w:t></w:r>";
  const std::string bold = "<w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r>";
  const std::string italic = "<w:r><w:rPr><w:i/></w:rPr><w:t>a</w:t></w:r>";
  // These two runs differ only in the extra attribute x:e on w:lang, while the language value
  // itself is the same.
  const std::string lang_a = "<w:r><w:rPr><w:lang w:val=\"en-US\" x:e=\"1\"/></w:rPr><w:t>a</w:t></w:r>";
  const std::string lang_b = "<w:r><w:rPr><w:lang w:val=\"en-US\" x:e=\"2\"/></w:rPr><w:t>a</w:t></w:r>";
  struct Case {
    std::string name, base, edited;
    bool ignore_formatting;
    // Empty means that the output must equal the base run as serialize_run_xml writes it.
    std::string expected;
    size_t diagnostics;
  };
  // The live properties are the edited run's, and w:rPrChange records the earlier ones behind
  // them. A base without properties is recorded as an empty w:rPr, and removing bold leaves a
  // w:rPr that holds the record alone. When formatting is ignored, the base's bold stays and
  // neither a mark nor a diagnostic appears.
  const Case cases[] = {
      {"equal", plain, plain, false, plain, 0},
      {"bold added to none", plain, bold, false,
       "<w:r><w:rPr><w:b/><w:rPrChange" + run_marks_attrs(0) + "><w:rPr/></w:rPrChange></w:rPr><w:t>a</w:t></w:r>", 0},
      {"bold removed", bold, plain, false,
       "<w:r><w:rPr><w:rPrChange" + run_marks_attrs(0) + "><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr><w:t>a</w:t></w:r>",
       0},
      {"bold to italic", bold, italic, false,
       "<w:r><w:rPr><w:i/><w:rPrChange" + run_marks_attrs(0) + "><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr>"
       "<w:t>a</w:t></w:r>",
       0},
      {"ignoring formatting", bold, italic, true, bold, 0},
      {"only language extras differ", lang_a, lang_b, false, "", 1},
      // A changed run is the edited one whole; its record is the base's whole, what the
      // model leaves unread (a retained child, a language extra) included.
      {"bold added beside retained formatting",
       "<w:r><w:rPr><w:noProof/><w:lang w:val=\"en-US\" x:e=\"1\"/></w:rPr><w:t>a</w:t></w:r>",
       "<w:r><w:rPr><w:b/><w:lang w:val=\"en-US\" x:e=\"2\"/></w:rPr><w:t>a</w:t></w:r>", false,
       "<w:r><w:rPr><w:b/><w:lang w:val=\"en-US\" x:e=\"2\"/><w:rPrChange" + run_marks_attrs(0) +
           "><w:rPr><w:noProof/><w:lang w:val=\"en-US\" x:e=\"1\"/></w:rPr></w:rPrChange></w:rPr><w:t>a</w:t></w:r>",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RevisionWriteContext context = run_marks_context();
    context.options.ignore_formatting = c.ignore_formatting;
    std::vector<ComparisonDiagnostic> diagnostics;
    // Kept in a variable because the branch for an empty expectation writes the same run again for
    // comparison.
    const oxml::CT_R base = run_marks_run(c.base);
    auto out = mark_matched_run_pair(base, run_marks_run(c.edited), "body/paragraph[0]/run[0]", context, diagnostics);
    ASSERT_TRUE(out.ok()) << error_text(out.error());
    if (c.expected.empty()) {
      auto written = serialize_run_xml(base);
      ASSERT_TRUE(written.ok());
      EXPECT_EQ(*out, *written);
    } else {
      EXPECT_EQ(*out, c.expected);
    }
    ASSERT_EQ(diagnostics.size(), c.diagnostics);
    if (!diagnostics.empty()) {
      // The location passed to the call has to arrive unchanged in the diagnostic.
      EXPECT_EQ(diagnostics[0].location, "body/paragraph[0]/run[0]");
    }
  }
}

// Builds the five runs of a field, which the parser folds into one model run. That is why
// run_marks_run can return the whole field as its first run.
std::string run_marks_page_field(std::string_view instruction, std::string_view result) {
  return str_cat({"<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>", instruction,
                  "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>", result,
                  "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"});
}

TEST(RunMarks, MatchedFieldsReviseTheResultOrTheWholeField) {
  struct Case {
    std::string name, base, edited;
    bool revised_result;  // the base's begin and end runs stay around a del and an ins
    bool whole;           // the whole field is deleted and inserted
  };
  // A changed result is revised inside the field, so the field itself stays in place. A changed
  // instruction makes it a different field, and then it is replaced whole even though the result 3
  // is the same.
  const Case cases[] = {
      {"equal", run_marks_page_field(" PAGE ", "3"), run_marks_page_field(" PAGE ", "3"), false, false},
      {"result changed", run_marks_page_field(" PAGE ", "3"), run_marks_page_field(" PAGE ", "4"), true, false},
      {"instruction changed", run_marks_page_field(" PAGE ", "3"), run_marks_page_field(" NUMPAGES ", "3"), false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RevisionWriteContext context = run_marks_context();
    std::vector<ComparisonDiagnostic> diagnostics;
    auto out = mark_matched_run_pair(run_marks_run(c.base), run_marks_run(c.edited), "f", context, diagnostics);
    ASSERT_TRUE(out.ok()) << error_text(out.error());
    // The blank at the end of the search text matters: without it the searches would also hit
    // w:delText and w:instrText, which begin with the same letters.
    const size_t del = out->find("<w:del ");
    const size_t ins = out->find("<w:ins ");
    if (!c.revised_result && !c.whole) {
      EXPECT_EQ(del, std::string::npos) << *out;
      continue;
    }
    ASSERT_NE(del, std::string::npos) << *out;
    ASSERT_NE(ins, std::string::npos) << *out;
    EXPECT_LT(del, ins);
    const size_t begin = out->find("fldCharType=\"begin\"");
    if (c.revised_result) {
      EXPECT_LT(begin, del) << *out;  // the base's begin run stays outside
      EXPECT_NE(out->find("<w:delText>3</w:delText>"), std::string::npos) << *out;
      EXPECT_NE(out->rfind("fldCharType=\"end\""), std::string::npos);
      // The last end mark has to come after the insertion closes. Otherwise the base's field would
      // be left without an end of its own.
      EXPECT_GT(out->rfind("fldCharType=\"end\""), out->rfind("</w:ins>")) << *out;
    } else {
      EXPECT_GT(begin, del) << *out;  // the whole field sits in the deletion
    }
  }
}

TEST(RunMarks, InlineControlRunsKeepTheMarkupAroundThem) {
  // The bookmark stands between the runs only in this stored text; the two parsed paragraphs below
  // do not have it. It can reach the output only if the revised runs are put back into the stored
  // text.
  const std::string stored =
      "<w:r><w:t>one</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:r><w:t>two</w:t></w:r>";
  const oxml::CT_P base = compare_test::paragraph_of("<w:r><w:t>one</w:t></w:r><w:r><w:t>two</w:t></w:r>");
  const oxml::CT_P edited = compare_test::paragraph_of("<w:r><w:t>one</w:t></w:r><w:r><w:t>six</w:t></w:r>");
  RevisionWriteContext context = run_marks_context();
  context.options.granularity = ComparisonGranularity::Words;
  std::vector<ComparisonDiagnostic> diagnostics;
  auto out = mark_inline_control_runs(base.runs, edited.runs, stored, "c", context, diagnostics);
  ASSERT_TRUE(out.ok()) << error_text(out.error());
  const size_t bookmark = out->find("<w:bookmarkStart");
  ASSERT_NE(bookmark, std::string::npos);
  // The unchanged first run stays before the bookmark and the deletion of "two" comes after it, so
  // each run is written back at its own place.
  EXPECT_LT(out->find("one"), bookmark) << *out;
  EXPECT_GT(out->find("<w:del "), bookmark) << *out;
  EXPECT_NE(out->find("<w:delText>two</w:delText>"), std::string::npos) << *out;
  EXPECT_NE(out->find("<w:t>six</w:t>"), std::string::npos) << *out;

  // A stored text whose runs do not match the model's fails.
  auto wrong = mark_inline_control_runs(base.runs, edited.runs, std::string_view("<w:r><w:t>one</w:t></w:r>"), "c",
                                        context, diagnostics);
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(error_text(wrong.error()), "comparison could not correlate inline-control run owners at c");
}

TEST(RunMarks, SegmentsGroupUnitsOfOneRun) {
  const oxml::CT_P base =
      compare_test::paragraph_of("<w:r><w:t xml:space=\"preserve\">keep gone away</w:t></w:r><w:r><w:t>x</w:t></w:r>");
  // Only the beginning of the first base run is left, so the deletions cover the rest of that run
  // and the whole second run.
  const oxml::CT_P edited = compare_test::paragraph_of("<w:r><w:t xml:space=\"preserve\">keep </w:t></w:r>");
  ComparisonOptions options;
  options.granularity = ComparisonGranularity::Words;
  const std::vector<ComparisonUnit> bu = build_comparison_units(base.runs, options);
  // The signatures are built from the units in the same order, so an index in an alignment entry
  // serves for both lists.
  const std::vector<ComparisonUnit> eu = build_comparison_units(edited.runs, options);
  const std::vector<std::string> bs = unit_signatures(bu);
  const std::vector<std::string> es = unit_signatures(eu);
  auto entries = align_signature_sequences(bs, es);
  ASSERT_TRUE(entries.ok());
  const std::vector<RunSegment> segments = segment_alignment(*entries, bu, eu, bs, es);
  // Deleted units of the first run form one segment, the second run's another.
  size_t deleted = 0;
  for (const RunSegment& s : segments) deleted += s.kind == RunSegmentKind::Deleted ? 1 : 0;
  // The deleted units follow each other in the alignment but belong to two runs. Merging them into
  // one segment would lose the run boundary, so two are expected.
  EXPECT_EQ(deleted, 2u);
  size_t covered = 0;
  for (const RunSegment& s : segments) {
    // Each segment starts where the one before ended, and the last ends at the number of entries.
    // Together this rules out gaps and overlaps, so no aligned unit is lost or written twice.
    EXPECT_EQ(s.start, covered);
    covered = s.end;
  }
  EXPECT_EQ(covered, entries->size());
}

TEST(RunMarks, ModeledFieldGuard) {
  const oxml::CT_P base = compare_test::paragraph_of("<w:r><w:t>a</w:t></w:r>");
  // The field exists only in the edited runs, so it has no partner in the base and would have to
  // be inserted as a whole.
  const oxml::CT_P edited =
      compare_test::paragraph_of("<w:r><w:t>a</w:t></w:r>" + run_marks_page_field(" PAGE ", "1"));
  RevisionWriteContext context = run_marks_context();
  context.options.granularity = ComparisonGranularity::Words;
  std::vector<ComparisonDiagnostic> diagnostics;
  auto out = mark_inline_control_runs(base.runs, edited.runs, std::nullopt, "loc", context, diagnostics);
  ASSERT_FALSE(out.ok());
  // The call has to fail and name the location. With ignore_fields set, the same inputs and the
  // same context succeed.
  EXPECT_EQ(error_text(out.error()), "comparison cannot revise a modeled field at loc");
  context.options.ignore_fields = true;
  auto ignored = mark_inline_control_runs(base.runs, edited.runs, std::nullopt, "loc", context, diagnostics);
  EXPECT_TRUE(ignored.ok()) << error_text(ignored.error());
}

}  // namespace
}  // namespace tavro::document
