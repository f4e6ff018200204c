// Tests of src/document/toc/toc_field_scope.cpp.
#include "document/toc/toc_field_scope.h"

#include <gtest/gtest.h>

#include <string>

#include "oxml/field/field.h"
#include "toc_test_xml.h"

namespace tavro::document {
namespace toc_field_scope_test {

using toc_test::body;
using toc_test::chr;
using toc_test::instr;
using toc_test::run;
using toc_test::para;


// A TOC field from its own begin paragraph to an end paragraph, with one entry between.
std::string toc_field(std::string_view instruction = " TOC \\o \"1-3\" \\h ") {
  // The first paragraph also holds the run "old" after the separator, so the result starts in the
  // middle of a paragraph. The whole field covers three paragraphs, the least that gives it a
  // begin, an entry and an end paragraph of their own.
  return para(chr("begin") + instr(instruction) + chr("separate") + run("old")) +
         "<w:p><w:pPr><w:pStyle w:val=\"TOC1\"/></w:pPr>" + run("entry") + "</w:p>" + para(chr("end"));
}

// Gives the byte offset of the first match at or after from. EXPECT_NE does not stop the test, so
// an absent needle is reported here and npos is still returned to the caller's comparison.
uint64_t find(const std::string& s, std::string_view needle, size_t from = 0) {
  const size_t at = s.find(needle, from);
  EXPECT_NE(at, std::string::npos) << needle;
  return at;
}

TEST(TocFieldScope, DescribesAFieldAcrossParagraphs) {
  // The paragraph in front shifts the field, so its begin and end paragraphs are 1 and 3 and an
  // index counted from the field itself would be noticed.
  const std::string xml = body(para(run("before")) + toc_field());
  const auto scopes = scope_toc_fields_in_xml(xml);
  // The streamed text is evaluated only when the assertion fails, so error() is not called on a
  // successful result.
  ASSERT_TRUE(scopes) << scopes.error().other_message();
  ASSERT_EQ(scopes->size(), 1u);
  const TocFieldScope& s = scopes->front();
  EXPECT_EQ(s.instruction, " TOC \\o \"1-3\" \\h ");
  EXPECT_EQ(s.paragraph_element_name, "w:p");
  EXPECT_TRUE(s.open_containers.empty());
  EXPECT_EQ(s.begin_paragraph, 1u);
  EXPECT_EQ(s.end_paragraph, 3u);
  // The inner search finds where the "before" paragraph closes; the next paragraph opening after
  // that belongs to the field.
  const uint64_t begin_paragraph = find(xml, "<w:p>", find(xml, "</w:p>"));
  EXPECT_EQ(s.begin_paragraph_offset, begin_paragraph);
  // The opening tag of a paragraph without attributes is 5 bytes long, and the begin marker's run
  // follows it directly.
  EXPECT_EQ(s.begin_run_offset, begin_paragraph + 5);
  EXPECT_EQ(s.begin_offset, find(xml, "<w:fldChar w:fldCharType=\"begin\""));
  const uint64_t separator = find(xml, "<w:fldChar w:fldCharType=\"separate\"");
  // The result starts behind the whole run that holds the separator, not behind the separator
  // element, so cutting there leaves that run intact. The closing tag of a run is 6 bytes.
  EXPECT_EQ(s.result_start, find(xml, "</w:r>", separator) + 6);
  // The separator is direct run 2 of its paragraph (after "before"'s paragraph).
  EXPECT_EQ(s.result_start_locator, (StoryRunLocator{0, std::nullopt, 3, 0}));
  EXPECT_EQ(s.end_marker_locator, (StoryRunLocator{2, std::nullopt, 0, 0}));
  ASSERT_EQ(s.instruction_runs.size(), 3u);  // begin, instruction and separator runs
  // The ranges cover whole runs: the first opens where the begin marker's run does, and the last
  // closes exactly where the result starts.
  EXPECT_EQ(s.instruction_runs[0].start, s.begin_run_offset);
  EXPECT_EQ(s.instruction_runs[2].end, s.result_start);
  const uint64_t end_marker = find(xml, "<w:fldChar w:fldCharType=\"end\"");
  EXPECT_EQ(s.end_marker_offset, end_marker);
  // The start is that of the run around the marker, 5 bytes before the marker element itself.
  EXPECT_EQ(s.end_marker_start, end_marker - 5);
  EXPECT_EQ(s.end_marker_end, find(xml, "</w:r>", end_marker) + 6);
  // Two opening tags of 5 bytes each, the paragraph's and the run's, stand before the marker. As
  // this paragraph has no properties, its content starts at the run, 5 bytes later.
  EXPECT_EQ(s.end_paragraph_offset, end_marker - 10);
  EXPECT_EQ(s.end_paragraph_content_start, end_marker - 5);
  // The end marker's run is a direct child of its paragraph, so no wrapper has to be opened again
  // around it.
  EXPECT_TRUE(s.end_marker_wrappers.empty());
}

TEST(TocFieldScope, InstructionsSplitOverRunsAndWrappers) {
  // The instruction in three runs, one in a counted insertion; one in a deletion is not
  // collected.
  const std::string xml =
      body(para(chr("begin") + instr("TOC ") + "<w:ins w:id=\"1\" w:author=\"a\">" + instr("\\o \"1-2\" ") + "</w:ins>" +
                "<w:del w:id=\"2\" w:author=\"a\">" + instr("\\n ") + "</w:del>" + instr("\\h") + chr("separate")) +
           para(run("x")) + para(chr("end")));
  const auto scopes = scope_toc_fields_in_xml(xml);
  ASSERT_TRUE(scopes) << scopes.error().other_message();
  ASSERT_EQ(scopes->size(), 1u);
  // The deleted \n switch is absent, while the text inside the insertion is joined in at its place
  // in the order.
  EXPECT_EQ(scopes->front().instruction, "TOC \\o \"1-2\" \\h");
  // The five are the begin run, three instruction runs and the separator run; the run in the
  // deletion is left out here as well.
  EXPECT_EQ(scopes->front().instruction_runs.size(), 5u);
}

TEST(TocFieldScope, SeparatorInsideAnInsertionKeepsTheWrappersKey) {
  const std::string xml = body(para(chr("begin") + instr("TOC") + "<w:ins w:id=\"1\" w:author=\"a\">" + run("a") +
                                    run("b") + chr("separate") + "</w:ins>") +
                               para(run("x")) + para(chr("end")));
  const auto scopes = scope_toc_fields_in_xml(xml);
  ASSERT_TRUE(scopes) << scopes.error().other_message();
  ASSERT_EQ(scopes->size(), 1u);
  // The wrapper starts after two direct runs with no slot between: key (1, 0, 2); the
  // separator is its third run (occurrence 2), so the result starts at occurrence 3.
  EXPECT_EQ(scopes->front().result_start_locator, (StoryRunLocator{1, 0, 2, 3}));
  // The insertion closes only after the separator, so it is still open where the result starts and
  // its name is recorded.
  EXPECT_EQ(scopes->front().open_containers, std::vector<std::string>{"w:ins"});
}

TEST(TocFieldScope, WhichFieldsAreScoped) {
  struct Case {
    std::string_view what;
    std::string content;
    size_t scopes;
  };
  // A scope needs an instruction that names TOC, in either case, and a result that crosses a
  // paragraph boundary. Fields around the TOC field or inside its result are walked through
  // without adding to the number.
  const Case cases[] = {
      {"no fields", para(run("x")), 0},
      {"a PAGE field", para(chr("begin") + instr("PAGE") + chr("separate")) + para(run("1") + chr("end")), 0},
      {"lower-case name", toc_field("toc \\o"), 1},
      {"nested in an IF result",
       para(chr("begin") + instr("IF 1 = 1 ") + chr("separate")) + toc_field() + para(chr("end")), 1},
      {"PAGEREF and HYPERLINK in the result",
       para(chr("begin") + instr("TOC") + chr("separate")) +
           para(chr("begin") + instr("HYPERLINK \\l x") + chr("separate") + run("e") + chr("begin") +
                instr("PAGEREF x") + chr("separate") + run("3") + chr("end") + chr("end")) +
           para(chr("end")),
       1},
      {"two in a row", toc_field() + toc_field(), 2},
      // Nothing of a result in one paragraph can be replaced by entry paragraphs: the
      // field is left out and counted.
      {"result in one paragraph", para(chr("begin") + instr("TOC") + chr("separate") + run("x") + chr("end")), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto scopes = scope_toc_fields_in_xml(body(c.content));
    ASSERT_TRUE(scopes) << scopes.error().other_message();
    EXPECT_EQ(scopes->size(), c.scopes);
  }
  // The first field spans three paragraphs and gets a scope. The second has all its markers in one
  // paragraph: it yields no scope, adds one to in_one_paragraph, and the call still succeeds.
  const auto counted = scope_and_count_toc_fields_in_xml(
      body(toc_field() + para(chr("begin") + instr("TOC \\c x") + chr("separate") + run("none") + chr("end"))));
  ASSERT_TRUE(counted) << counted.error().other_message();
  EXPECT_EQ(counted->scopes.size(), 1u);
  EXPECT_EQ(counted->in_one_paragraph, 1u);
}

TEST(TocFieldScope, MalformedFieldsFail) {
  struct Case {
    std::string_view what;
    std::string content;
    std::string_view message;
  };
  // Each of these fails the whole call instead of dropping one field. The first two differ in
  // where the end marker is: next to the separator in the second paragraph, the result is what is
  // too short; in a third paragraph, the split instruction is reported. The rule of one separator
  // holds for a PAGE field too.
  const Case cases[] = {
      {"result ending in a separator's paragraph begun elsewhere",
       para(chr("begin") + instr("TOC")) + para(chr("separate") + run("x") + chr("end")),
       "table of contents result must span paragraph boundaries"},
      {"instruction over two paragraphs",
       para(chr("begin") + instr("TOC")) + para(chr("separate")) + para(chr("end")),
       "table of contents instruction crosses a paragraph boundary"},
      {"no separator", para(chr("begin") + instr("TOC")) + para(chr("end")),
       "table of contents field is missing its separator"},
      {"no end marker", para(chr("begin") + instr("TOC") + chr("separate")) + para(run("x")),
       "table of contents field is missing its end marker"},
      {"two separators in any field",
       para(chr("begin") + instr("PAGE") + chr("separate") + chr("separate")) + para(chr("end")),
       "table of contents field has more than one separator"},
      {"a TOC in a TOC's result",
       para(chr("begin") + instr("TOC") + chr("separate")) + toc_field() + para(chr("end")),
       "nested table of contents fields have ambiguous ownership"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto scopes = scope_toc_fields_in_xml(body(c.content));
    ASSERT_FALSE(scopes);
    EXPECT_EQ(scopes.error().other_message(), c.message);
  }
  // Input that stops with elements open is an error even though it holds no field, so a truncated
  // part is not taken for one without tables of contents.
  const auto unclosed = scope_toc_fields_in_xml("<w:document xmlns:w=\"urn:x\"><w:body>");
  ASSERT_FALSE(unclosed);
  EXPECT_EQ(unclosed.error().other_message(), "table of contents XML has an unclosed element");
}

TEST(TocFieldScope, OpenFieldsAreBounded) {
  // Begin markers that never end: as many as the readers nest fields is fine, one more
  // is refused rather than costing every later run a visit to each.
  const auto begins = [](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += chr("begin");
    return s;
  };
  // These fields have no instruction, so they count neither as scopes nor as TOC fields lacking an
  // end marker, although none of them is closed.
  const auto deep = scope_toc_fields_in_xml(body(para(begins(oxml::kMaxFieldNestingDepth))));
  ASSERT_TRUE(deep) << deep.error().other_message();
  EXPECT_TRUE(deep->empty());
  // The limit itself is still accepted; the first begin marker beyond it makes the call fail.
  const auto deeper = scope_toc_fields_in_xml(body(para(begins(oxml::kMaxFieldNestingDepth + 1))));
  ASSERT_FALSE(deeper);
  EXPECT_EQ(deeper.error().other_message(), "table of contents fields nest too deeply");
}

TEST(TocFieldScope, ABeginMarkerForgottenByTheRevisionLimitLeavesNoScope) {
  // All three markers that come before the result sit inside this insertion, so they depend on how
  // its revision is tracked.
  std::string deep = "<w:p><w:ins w:id=\"1\" w:author=\"a\">" + chr("begin") + instr("TOC") + chr("separate");
  for (int i = 0; i < 31; ++i) deep += "<w:del w:id=\"2\" w:author=\"a\">";
  // One insertion and 31 deletions are open at this point, which makes this empty deletion the
  // 33rd nested revision.
  deep += "<w:del w:id=\"3\" w:author=\"a\"/>";
  for (int i = 0; i < 31; ++i) deep += "</w:del>";
  // The end marker comes in the next paragraph, outside all revisions. With the begin marker
  // forgotten it has no field to close, which must be neither an error nor a scope.
  deep += "</w:ins></w:p>" + para(chr("end"));
  const auto scopes = scope_toc_fields_in_xml(body(deep));
  ASSERT_TRUE(scopes) << scopes.error().other_message();
  EXPECT_TRUE(scopes->empty());
}

}  // namespace toc_field_scope_test
}  // namespace tavro::document
