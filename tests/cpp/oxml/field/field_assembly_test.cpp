/*
 * Checks which runs are folded into one field when a paragraph with field characters is read, and
 * which are left as they are. The tests join small run strings into a paragraph's inner XML, pass
 * it through read_paragraph_xml and inspect the CT_P that comes back: dump reduces it to a short
 * string, and field_at gives the field at a run index or null. Several then write the paragraph
 * and expect the input byte for byte, whether or not its groups were assembled. Folding many runs
 * into one shifts what follows, so the positions kept beside the runs are checked as well.
 */
#include "oxml/field/field_assembly.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/str_cat.h"
#include "oxml/field/paragraph_fixture.h"

namespace tavro::oxml {
namespace field_assembly_test {

using testing::field_at;
using testing::read_paragraph_xml;
using testing::write_paragraph_xml;

// Each constant is a whole run with a single field character, so every piece joined to a case
// counts as one run. A begin, an instruction and a text that stay unassembled therefore dump as
// "R;R;R;".
constexpr std::string_view kBegin = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
constexpr std::string_view kSeparate = "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
constexpr std::string_view kEnd = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";

// The text goes into the XML unescaped, so callers must pass text that is already valid there; the
// same holds for the helper below.
std::string instr(std::string_view text) { return str_cat({"<w:r><w:instrText>", text, "</w:instrText></w:r>"}); }
std::string text(std::string_view t) { return str_cat({"<w:r><w:t>", t, "</w:t></w:r>"}); }

// Makes control characters in a cached result visible in the expected strings: a w:tab appears as
// \t and a page break as \f. A backslash is not escaped itself, so a literal backslash followed by
// t would look the same as a tab.
std::string escape_controls(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\f') out += "\\f";
    else if (c == '\v') out += "\\v";
    else out.push_back(c);
  }
  return out;
}

// "{}" per fragment, "R;" per run, "F:NAME=result;" per field run, in document order.
std::string dump(CT_P& p) {
  std::string out;
  size_t next = 0;
  // Runs one step past the last run, because a fragment after all runs has run_index equal to
  // runs.size(). In "{}F:A=;{}" there is one run, and the second fragment is printed at i = 1
  // before the break.
  for (size_t i = 0; i <= p.runs.size(); ++i) {
    // next only moves forward, so extra_xml must be ordered by run_index. A fragment out of order
    // would stop the scan, and it and those after it would be missing from the dump.
    for (; next < p.extra_xml.size() && p.extra_xml[next].run_index == i; ++next) out += "{}";
    if (i == p.runs.size()) break;
    if (const Field* f = field_at(p, i)) {
      out += str_cat({"F:", f->instruction.name, "=", escape_controls(f->cached_result), ";"});
    } else {
      out += "R;";
    }
  }
  return out;
}

// A group becomes a field when its characters pair up, its instruction has a name, and its runs
// hold nothing that belongs to something else. If one of these fails, the group stays as runs in
// their old order. Each case checks both the model and the written bytes, since a wrong grouping
// could still write correctly and a right one could lose source text.
TEST(AssembleParagraphComplexFields, PairsCharactersAndKeepsTheRest) {
  struct Case {
    std::string inner;
    std::string_view dump;
  };
  const std::string bookmark = "<w:bookmarkStart w:id=\"1\" w:name=\"b\"/>";
  // A content control is kept as one fragment, and the run inside it does not join the paragraph's
  // runs. Placed between an instruction and its end character, it gives "R;R;{}R;": three runs,
  // not four.
  const std::string control = "<w:sdt><w:sdtPr/><w:sdtContent><w:r><w:t>c</w:t></w:r></w:sdtContent></w:sdt>";
  const std::string field5 = str_cat({std::string(kBegin), instr("PAGE"), kSeparate, text("3"), kEnd});
  // Worked examples: the IF that nests PAGE is nine runs and becomes one field, while the IF whose
  // nested instruction is only a space keeps all seven of its runs, because a nested field without
  // a name spoils the outer group too. A hyperlink may enclose a whole field, but a field may not
  // begin outside one and end inside it.
  const Case cases[] = {
      {str_cat({kBegin, instr("PAGE"), kEnd, text("x")}), "F:PAGE=;R;"},
      {field5, "F:PAGE=3;"},
      {str_cat({kBegin, instr("PAGE"), kSeparate, text("1"), text("2"), kEnd}), "F:PAGE=12;"},
      {str_cat({kBegin, instr("X"), kSeparate, "<w:r><w:t>a</w:t><w:tab/><w:br w:type=\"page\"/></w:r>", kEnd}),
       "F:X=a\\t\\f;"},
      // Nested in the instruction: one field; in the result: part of the result only.
      {str_cat({kBegin, instr("IF "), kBegin, instr("PAGE"), kEnd, instr(" = 1"), kSeparate, text("r"), kEnd}),
       "F:IF=r;"},
      {str_cat({kBegin, instr("A"), kSeparate, kBegin, instr("B"), kSeparate, text("b"), kEnd, kEnd}), "F:A=b;"},
      // Unmodellable groups keep every run.
      {str_cat({kBegin, instr("IF "), kBegin, instr(" "), kEnd, kSeparate, kEnd}), "R;R;R;R;R;R;R;"},
      {str_cat({kBegin, instr("PAGE"), text("x")}), "R;R;R;"},
      {str_cat({instr("PAGE"), kEnd, text("x")}), "R;R;R;"},
      {str_cat({kSeparate, text("x"), kEnd}), "R;R;R;"},
      {str_cat({kBegin, instr("A"), kSeparate, kSeparate, kEnd}), "R;R;R;R;R;"},
      {str_cat({kBegin, instr("A"), bookmark, kEnd}), "R;R;{}R;"},
      {str_cat({bookmark, kBegin, instr("A"), kEnd}), "{}F:A=;"},
      {str_cat({kBegin, instr("A"), control, kEnd}), "R;R;{}R;"},
      {str_cat({control, kBegin, instr("A"), kEnd, control}), "{}F:A=;{}"},
      {str_cat({"<w:hyperlink w:anchor=\"a\">", kBegin, instr("A"), kEnd, "</w:hyperlink>"}), "F:A=;"},
      {str_cat({kBegin, instr("A"), "<w:hyperlink w:anchor=\"a\">", kEnd, text("x"), "</w:hyperlink>"}), "R;R;R;R;"},
      // Two fields that share a run: neither is assembled, so neither is written twice.
      {str_cat({"<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>A</w:instrText>"
                "<w:fldChar w:fldCharType=\"end\"/><w:fldChar w:fldCharType=\"begin\"/>"
                "<w:instrText>B</w:instrText><w:fldChar w:fldCharType=\"end\"/></w:r>"}),
       "R;"},
      {str_cat({kBegin, instr("A"), "<w:r><w:fldChar w:fldCharType=\"end\"/><w:fldChar w:fldCharType=\"begin\"/></w:r>",
                instr("B"), kEnd}),
       "R;R;R;R;R;"},
      {str_cat({"<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>A</w:instrText>"
                "<w:fldChar w:fldCharType=\"end\"/></w:r>"}),
       "F:A=;"},
      // Content beside the field characters in a boundary run (a caption's label and
      // text around its number) is not the field's: the group keeps its runs.
      {"<w:r><w:t xml:space=\"preserve\">Figure </w:t><w:fldChar w:fldCharType=\"begin\"/>"
       "<w:instrText>SEQ Figure</w:instrText><w:fldChar w:fldCharType=\"separate\"/><w:t>1</w:t>"
       "<w:fldChar w:fldCharType=\"end\"/><w:t>: caption</w:t></w:r>",
       "R;"},
      {str_cat({"<w:r><w:t>Figure </w:t><w:fldChar w:fldCharType=\"begin\"/></w:r>", instr("SEQ"), kEnd}),
       "R;R;R;"},
      {str_cat({kBegin, instr("SEQ"), kSeparate, "<w:r><w:t>1</w:t><w:fldChar w:fldCharType=\"end\"/><w:tab/></w:r>"}),
       "R;R;R;R;"},
      {str_cat({"<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"begin\"/></w:r>", instr("SEQ"),
                "<w:r><w:fldChar w:fldCharType=\"end\"/><w:rPr><w:i/></w:rPr></w:r>"}),
       "F:SEQ=;"},
      // An instruction over three instruction texts.
      {str_cat({kBegin, instr(" PAGEREF "), instr("_Ref1 "), instr("\\h "), kSeparate, text("4"), kEnd}),
       "F:PAGEREF=4;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    auto p = read_paragraph_xml(c.inner);
    // Stops before *p is used on a failed read. ASSERT leaves the whole test, so the cases after a
    // refused one do not run.
    ASSERT_TRUE(p.ok()) << p.error().to_string();
    EXPECT_EQ(dump(*p), c.dump);
    // Fields copy their source and unassembled runs keep their characters: the
    // paragraph is written as it was read.
    EXPECT_EQ(write_paragraph_xml(*p), c.inner);
  }
}

// Whatever the writer does with a field (here: its instruction changed, so that it is
// written anew from the model), the text that stood beside it in its runs stays.
TEST(AssembleParagraphComplexFields, ARewrittenFieldKeepsTheTextBesideIt) {
  // The same caption in two layouts: the whole field inside a single run, and the field spread
  // over runs that share only their first and last run with the caption text.
  const std::string inners[] = {
      "<w:r><w:t xml:space=\"preserve\">Figure </w:t><w:fldChar w:fldCharType=\"begin\"/>"
      "<w:instrText>SEQ Figure</w:instrText><w:fldChar w:fldCharType=\"separate\"/><w:t>1</w:t>"
      "<w:fldChar w:fldCharType=\"end\"/><w:t>: caption</w:t></w:r>",
      str_cat({"<w:r><w:t xml:space=\"preserve\">Figure </w:t><w:fldChar w:fldCharType=\"begin\"/></w:r>",
               instr("SEQ Figure"), kSeparate, "<w:r><w:t>1</w:t><w:fldChar w:fldCharType=\"end\"/>",
               "<w:t>: caption</w:t></w:r>"}),
  };
  for (const std::string& inner : inners) {
    SCOPED_TRACE(inner);
    auto p = read_paragraph_xml(inner);
    ASSERT_TRUE(p.ok());
    // Touches a group only if it was read as a field. "SEQ Table" differs in meaning from "SEQ
    // Figure", so such a field could not be written by copying its source. Groups left as runs
    // pass through unchanged, and the checks below must hold either way.
    for (size_t i = 0; i < p->runs.size(); ++i)
      if (Field* f = field_at(*p, i)) f->instruction = parse_field_instruction("SEQ Table");
    const std::string out = write_paragraph_xml(*p);
    // The searched strings leave out the opening w:t tag, so its attributes may vary. The leading
    // ">" in the next two pins the start of the text: ">1</w:t>" does not match a result that
    // merely ends in 1.
    EXPECT_NE(out.find("Figure </w:t>"), std::string::npos) << out;
    EXPECT_NE(out.find(">: caption</w:t>"), std::string::npos) << out;
    EXPECT_NE(out.find(">1</w:t>"), std::string::npos) << out;
  }
}

// As read, the runs are: 0 "a", 1 begin, 2 "IF ", 3 to 5 the nested PAGE, 6 " x", 7 separator, 8
// and 9 the result, 10 end, 11 "z". Runs 1 to 10 become one field, which leaves "a", the field and
// "z" at 0, 1 and 2.
TEST(AssembleParagraphComplexFields, RecordsSegmentsNestingAndPositions) {
  auto p = read_paragraph_xml(str_cat({text("a"), kBegin, instr("IF "), kBegin, instr("PAGE"), kEnd, instr(" x"),
                                       kSeparate, "<w:r><w:rPr><w:b/></w:rPr><w:t>1</w:t></w:r>", text("2"), kEnd,
                                       "<w:bookmarkStart w:id=\"1\" w:name=\"b\"/>",
                                       "<w:sdt><w:sdtContent><w:r><w:t>c</w:t></w:r></w:sdtContent></w:sdt>",
                                       text("z")}));
  ASSERT_TRUE(p.ok());
  ASSERT_EQ(p->runs.size(), 3u);
  const Field* f = field_at(*p, 1);
  ASSERT_NE(f, nullptr);
  // The texts on both sides of the nested field are joined, "IF " and " x", which gives two
  // spaces. The nested field adds nothing to raw and appears only as the first argument.
  EXPECT_EQ(f->instruction.raw, "IF  x");
  ASSERT_EQ(f->instruction.arguments.size(), 2u);
  const Field& inner = *std::get<Box<Field>>(f->instruction.arguments[0]);
  EXPECT_EQ(inner.instruction.name, "PAGE");
  // A nested field has a source record of its own, with an id that differs from the one of the
  // field around it.
  EXPECT_NE(std::get<ParsedFieldSource>(inner.source).source_id, std::get<ParsedFieldSource>(f->source).source_id);
  ASSERT_EQ(f->nested_order.size(), 1u);
  const auto& segments = std::get<ParsedFieldSource>(f->source).cached_segments;
  // One segment for each result run. cached_result joins their text, so the segments are where the
  // bold of "1" is kept apart from the plain "2".
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].run_index, 8u);  // the index before assembly
  EXPECT_TRUE(segments[0].properties && segments[0].properties->bold);
  EXPECT_EQ(segments[1].text, "2");
  ASSERT_EQ(p->bookmark_markers.size(), 1u);
  // The marker was read at index 11. Ten runs turning into one takes nine away, so it moves to 2,
  // just before "z". The content control after it has the same index, as no run stands between
  // them.
  EXPECT_EQ(p->bookmark_markers[0].run_index, 2u);  // 11 runs before it, 9 of them now one
  EXPECT_EQ(p->bookmark_markers[0].projected_run_index, 2u);
  ASSERT_EQ(p->content_controls.size(), 1u);
  EXPECT_EQ(p->content_controls[0].run_index, 2u);
}

// Each of the three field characters may have its own w:dirty, and the field has one flag. With
// false on the separator and true on the end, the result is true. A value that is no boolean, such
// as "yes", counts as absent and not as false.
TEST(AssembleParagraphComplexFields, DirtyFlagsMerge) {
  struct Case {
    std::string_view begin, separate, end;
    std::optional<bool> dirty;
  };
  const Case cases[] = {
      {"", " w:dirty=\"false\"", " w:dirty=\"true\"", true},
      {" w:dirty=\"false\"", "", "", false},
      {" w:dirty=\"yes\"", "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string inner =
        str_cat({"<w:r><w:fldChar w:fldCharType=\"begin\"", c.begin, "/></w:r>", instr("A"),
                 "<w:r><w:fldChar w:fldCharType=\"separate\"", c.separate, "/></w:r>",
                 "<w:r><w:fldChar w:fldCharType=\"end\"", c.end, "/></w:r>"});
    auto p = read_paragraph_xml(inner);
    ASSERT_TRUE(p.ok());
    ASSERT_NE(field_at(*p, 0), nullptr);
    EXPECT_EQ(field_at(*p, 0)->dirty, c.dirty) << inner;
  }
}

// Nesting past the limit keeps the runs as read instead of building (and later
// recursing over) a model that deep.
TEST(AssembleParagraphComplexFields, NestingIsBounded) {
  // Builds fields nested in each other's instructions: all the begins with their instructions
  // first, then all the ends. Depth 2 gives begin, A, begin, A, end, end, so the XML has three
  // runs per level.
  const auto nested = [](size_t depth) {
    std::string inner;
    for (size_t i = 0; i < depth; ++i) inner += str_cat({kBegin, instr("A ")});
    for (size_t i = 0; i < depth; ++i) inner += kEnd;
    return inner;
  };
  // The first two depths pin the limit on both sides. The last is deep enough that code recursing
  // once per level would risk running out of stack.
  for (const size_t depth : {kMaxFieldNestingDepth, kMaxFieldNestingDepth + 1, size_t{100000}}) {
    SCOPED_TRACE(depth);
    const std::string inner = nested(depth);
    auto p = read_paragraph_xml(inner);
    ASSERT_TRUE(p.ok());
    const bool modelled = depth <= kMaxFieldNestingDepth;
    // Past the limit nothing is assembled, not even the inner fields that would fit within it, so
    // all three runs of each level remain.
    EXPECT_EQ(p->runs.size(), modelled ? 1u : 3 * depth);
    if (modelled) {
      EXPECT_EQ(field_nesting_depth(*field_at(*p, 0)), depth);
      // Copying and comparing stay linear in the depth (each level's record of what it
      // read outlines the nested fields instead of copying them whole).
      const CT_P copy = *p;
      EXPECT_TRUE(copy == *p);
    }
    EXPECT_EQ(write_paragraph_xml(*p), inner);
  }
}

// Many fields in one paragraph are installed in one pass: a hostile paragraph of
// thousands of fields, each after a bookmark, reads in linear time.
TEST(AssembleParagraphComplexFields, ManyFieldsInOneParagraph) {
  // Each field brings one bookmark and three runs, so 90000 runs shrink to 30000. The last
  // bookmark is read at index 3 * 29999 = 89997 and must end at 29999, just before the last field.
  constexpr size_t kFields = 30000;
  std::string inner;
  for (size_t i = 0; i < kFields; ++i)
    inner += str_cat({"<w:bookmarkStart w:id=\"", std::to_string(i), "\" w:name=\"b\"/>", kBegin, instr("PAGE"),
                      kEnd});
  auto p = read_paragraph_xml(inner);
  ASSERT_TRUE(p.ok());
  ASSERT_EQ(p->runs.size(), kFields);
  EXPECT_NE(field_at(*p, kFields - 1), nullptr);
  // The marker's two indexes and the fragment's index are stored separately, and all three have to
  // be shifted by the same amount. Otherwise the bookmark would be written back in another place.
  EXPECT_EQ(p->bookmark_markers.back().run_index, kFields - 1);
  EXPECT_EQ(p->bookmark_markers.back().projected_run_index, kFields - 1);
  EXPECT_EQ(p->extra_xml.back().run_index, kFields - 1);
  EXPECT_EQ(write_paragraph_xml(*p), inner);
}

// The first field has four runs of its own and one inside w:ins. The inserted run adds no text and
// takes no index, so the run with the deleted text and the tab has index 3.
TEST(ParseSimpleFieldFragment, ReadsTheResultRuns) {
  auto p = read_paragraph_xml(
      "<w:fldSimple w:instr=\" PAGE \" w:dirty=\"true\"><w:r><w:rPr><w:i/></w:rPr><w:t>1</w:t></w:r>"
      "<w:r><w:t/></w:r><w:r><w:rPr/></w:r><w:ins><w:r><w:t>no</w:t></w:r></w:ins>"
      "<w:r><w:delText>d</w:delText><w:tab/></w:r></w:fldSimple>"
      "<w:fldSimple w:instr=\"\"/><w:fldSimple/><w:fldSimple w:instr=\"NUMPAGES\"/>");
  ASSERT_TRUE(p.ok());
  // A w:fldSimple with an empty or absent instruction stays a fragment, which gives the two "{}".
  // NUMPAGES has no content and is still a field, with an empty result.
  EXPECT_EQ(dump(*p), "F:PAGE=1d\\t;{}{}F:NUMPAGES=;");
  const Field* f = field_at(*p, 0);
  EXPECT_EQ(f->dirty, true);
  const auto& s = std::get<ParsedFieldSource>(f->source);
  EXPECT_EQ(s.form, FieldForm::Simple);
  // Runs 0, 1 and 3 give segments. Run 1 has an empty w:t and gets a segment with empty text,
  // whereas run 2 has no text element and gets none.
  ASSERT_EQ(s.cached_segments.size(), 3u);
  EXPECT_EQ(s.cached_segments[1].run_index, 1u);
  EXPECT_EQ(s.cached_segments[1].text, "");
  EXPECT_EQ(s.cached_segments[2].run_index, 3u);  // the run holding only properties counts
}

}  // namespace field_assembly_test
}  // namespace tavro::oxml
