/*
 * Checks the text produced when a field is written back, comparing it character for character in
 * nearly every case. Fields take two roads: most are read from XML, edited through the model and
 * written again, which shows what is patched in place and what is written anew, while the others
 * are built from an instruction and passed straight to a writer function. Two helpers carry this,
 * one for the round trip through a paragraph and one that turns a writer call into its output or
 * its error text. Later tests go down to the result runs and to single start tags.
 */
#include "oxml/field/field_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "core/str_cat.h"
#include "oxml/field/field_result_writer.h"
#include "oxml/field/field_tag.h"
#include "oxml/field/legacy_form_field.h"
#include "oxml/field/paragraph_fixture.h"

namespace tavro::oxml {
namespace field_writer_test {

using testing::field_at;
using testing::read_paragraph_xml;
using testing::write_paragraph_xml;

// In a rewritten start tag the writer puts this declaration after the attributes it keeps and
// before the typed ones, as in a="b", then xmlns:w, then w:instr. The comparisons are exact, so
// its place counts as much as its presence.
constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// Reads the paragraph, edits its first field, writes the paragraph back.
std::string edit(std::string_view inner, const std::function<void(Field&)>& change) {
  // The field pointer found below points into this paragraph, so the edit reaches the text only
  // because the same paragraph is written at the end.
  auto p = read_paragraph_xml(inner);
  EXPECT_TRUE(p.ok());
  Field* f = nullptr;
  // Stops at the first run that yields a field, so runs without one may come before it in the
  // input.
  for (size_t i = 0; f == nullptr && i < p->runs.size(); ++i) f = field_at(*p, i);
  // EXPECT is used because gtest's fatal assertions return void and this function returns a
  // string. The null check after it does the early return, and the empty string then fails the
  // caller's comparison as well.
  EXPECT_NE(f, nullptr) << inner;
  if (f == nullptr) return "";
  change(*f);
  return write_paragraph_xml(*p);
}

// Gives every write its own buffer and folds success and failure into one string, so a test can
// compare either with EXPECT_EQ. On failure the text written so far is dropped and only "error: "
// plus the message comes back.
std::string written(const std::function<Result<void, xml::OxmlError>(xml::Writer&)>& write) {
  std::string out;
  xml::Writer w(out);
  auto ok = write(w);
  if (!ok) return "error: " + ok.error().to_string();
  return out;
}

// Each oddity here is a probe: a foreign attribute between typed ones, a w:dirty on the separate
// character too, and a result spread over two runs with different formatting and a tab. The
// string_view must become a std::string before it can be joined with +.
const std::string kComplex =
    "<w:r w:rsidR=\"1\"><w:fldChar w:fldCharType=\"begin\" x:a=\"1\" w:dirty=\"0\" " + std::string(kW) +
    " xmlns:x=\"urn:x\"/></w:r>"
    "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
    "<w:r><w:fldChar w:fldCharType=\"separate\" w:dirty=\"0\"/></w:r>"
    "<w:r><w:rPr><w:b/></w:rPr><w:t>1</w:t><w:tab/></w:r>"
    "<w:r><w:rPr><w:i/></w:rPr><w:t>2</w:t></w:r>"
    "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";

// An untouched field must come back exactly as read, and an edited one changes only in the parts
// the edit concerns. The instruction run and the properties of the result runs therefore stay the
// same in all three cases.
TEST(WriteField, PatchesARetainedComplexFieldInPlace) {
  struct Case {
    std::string_view what;
    std::function<void(Field&)> change;
    std::string expected;
  };
  // Either edit rewrites the begin tag with its typed attributes last and drops w:dirty from the
  // separate tag, leaving the begin character as its one holder. For "a\tb" the first result run
  // takes everything: "a" replaces "1", the tab follows, and "b" gets a new w:t. The second run
  // loses its text but keeps its italics.
  const Case cases[] = {
      {"unchanged", [](Field&) {}, kComplex},
      {"dirty", [](Field& f) { f.dirty = true; },
       "<w:r w:rsidR=\"1\"><w:fldChar x:a=\"1\" " + std::string(kW) +
           " xmlns:x=\"urn:x\" w:fldCharType=\"begin\" w:dirty=\"1\"/></w:r>"
           "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
           "<w:r><w:rPr><w:b/></w:rPr><w:t>1</w:t><w:tab/></w:r>"
           "<w:r><w:rPr><w:i/></w:rPr><w:t>2</w:t></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"},
      {"result", [](Field& f) { f.cached_result = "a\tb"; },
       "<w:r w:rsidR=\"1\"><w:fldChar x:a=\"1\" " + std::string(kW) +
           " xmlns:x=\"urn:x\" w:fldCharType=\"begin\" w:dirty=\"0\"/></w:r>"
           "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
           "<w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r>"
           "<w:r><w:rPr><w:i/></w:rPr></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"},
  };
  for (const Case& c : cases) {
    // Names the failing row in gtest's output, since all rows share one assertion.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(edit(kComplex, c.change), c.expected);
  }
}

TEST(WriteField, PatchesARetainedSimpleFieldInPlace) {
  // The foreign attribute stands last here and comes first in the expected tags, which shows the
  // start tag being rebuilt. The leading space in " 1" is the reason for xml:space on the first
  // w:t.
  const std::string source =
      "<w:fldSimple w:instr=\"PAGE &amp; x\" w:dirty=\"1\" a=\"b\"><w:r><w:rPr><w:b/></w:rPr>"
      "<w:t xml:space=\"preserve\" w:rsid=\"7\"> 1</w:t><w:t>2</w:t></w:r></w:fldSimple>";
  // A field read with w:dirty="1" and then cleared is written with an explicit "0"; the attribute
  // is not removed. The run content stays as read.
  EXPECT_EQ(edit(source, [](Field& f) { f.dirty = false; }),
            str_cat({"<w:fldSimple a=\"b\" ", kW,
                     " w:instr=\"PAGE &amp; x\" w:dirty=\"0\"><w:r><w:rPr><w:b/></w:rPr>"
                     "<w:t xml:space=\"preserve\" w:rsid=\"7\"> 1</w:t><w:t>2</w:t></w:r></w:fldSimple>"}));
  // The first w:t keeps its w:rsid and takes "x", losing xml:space because the new text has no
  // space at its edges. The tab and "y" follow as new elements, and the old second w:t stays but
  // is emptied so that "2" does not survive.
  EXPECT_EQ(edit(source, [](Field& f) { f.cached_result = "x\ty"; }),
            str_cat({"<w:fldSimple a=\"b\" ", kW,
                     " w:instr=\"PAGE &amp; x\" w:dirty=\"1\"><w:r><w:rPr><w:b/></w:rPr>"
                     "<w:t w:rsid=\"7\">x</w:t><w:tab/><w:t>y</w:t><w:t></w:t></w:r></w:fldSimple>"}));
  // There is no run to patch between the tags, so one has to be created to hold the result.
  EXPECT_EQ(edit("<w:fldSimple w:instr=\"PAGE\"></w:fldSimple>", [](Field& f) { f.cached_result = "3"; }),
            str_cat({"<w:fldSimple ", kW, " w:instr=\"PAGE\"><w:r><w:t>3</w:t></w:r></w:fldSimple>"}));
}

// Former bug: an empty-element w:fldSimple went through the in-place update unchanged,
// losing an edited result.
TEST(WriteField, AnEmptySimpleFieldKeepsAnEditedResult) {
  // The self-closing tag has to be opened before a run can go inside it.
  EXPECT_EQ(edit("<w:fldSimple w:instr=\"NUMPAGES\" w:x=\"1\"/>", [](Field& f) { f.cached_result = "9"; }),
            str_cat({"<w:fldSimple w:x=\"1\" ", kW, " w:instr=\"NUMPAGES\"><w:r><w:t>9</w:t></w:r></w:fldSimple>"}));
  // With only the flag changed there is nothing to put inside, so the element stays self-closing.
  EXPECT_EQ(edit("<w:fldSimple w:instr=\"NUMPAGES\"/>", [](Field& f) { f.dirty = true; }),
            str_cat({"<w:fldSimple ", kW, " w:instr=\"NUMPAGES\" w:dirty=\"1\"/>"}));
}

// These fields have no source text, so everything comes from the model, and the shape of the
// instruction decides the form: plain text fits into w:fldSimple, while a nested field needs the
// run-based complex form.
TEST(WriteField, WritesNewFieldsFromTheModel) {
  // The result "1" was never set by the test; it is what an empty PAGE result is written as. With
  // nullopt as the last argument no namespace is declared.
  EXPECT_EQ(written([](xml::Writer& w) { return write_field(w, new_field_from_instruction("PAGE"), {}, std::nullopt); }),
            "<w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t></w:r></w:fldSimple>");
  Field outer = new_field_from_instruction("IF");
  // The nested field cuts the instruction text in two: " IF " is written before it and " \*
  // MERGEFORMAT " after it, each in its own run.
  outer.instruction.arguments.emplace_back(Box<Field>(new_field_from_instruction("PAGE")));
  outer.instruction.switches.push_back(FieldSwitch{"*", FieldArgument(std::string("MERGEFORMAT"))});
  // The leading space makes the writer add xml:space="preserve" to the result's w:t.
  outer.cached_result = " r";
  outer.dirty = true;
  // Here w is said to be bound to another namespace, so each w:r must declare it anew, the runs of
  // the nested field included. Only the outer begin character carries w:dirty.
  EXPECT_EQ(written([&](xml::Writer& w) { return write_field(w, outer, {}, std::string("urn:other")); }),
            str_cat({"<w:r ", kW, "><w:fldChar w:fldCharType=\"begin\" w:dirty=\"1\"/></w:r>",
                     "<w:r ", kW, "><w:instrText xml:space=\"preserve\"> IF </w:instrText></w:r>",
                     "<w:r ", kW, "><w:fldChar w:fldCharType=\"begin\"/></w:r>",
                     "<w:r ", kW, "><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>",
                     "<w:r ", kW, "><w:fldChar w:fldCharType=\"separate\"/></w:r>",
                     "<w:r ", kW, "><w:t>1</w:t></w:r>",
                     "<w:r ", kW, "><w:fldChar w:fldCharType=\"end\"/></w:r>",
                     "<w:r ", kW, "><w:instrText xml:space=\"preserve\"> \\* MERGEFORMAT </w:instrText></w:r>",
                     "<w:r ", kW, "><w:fldChar w:fldCharType=\"separate\"/></w:r>",
                     "<w:r ", kW, "><w:t xml:space=\"preserve\"> r</w:t></w:r>",
                     "<w:r ", kW, "><w:fldChar w:fldCharType=\"end\"/></w:r>"}));
  Field empty = new_field_from_instruction("X");
  // With no name, the nested field is all that the instruction holds.
  empty.instruction.name.clear();
  empty.instruction.arguments.emplace_back(Box<Field>(new_field_from_instruction("Y")));
  // The last argument is false, so the runs carry no declaration and the search text can use a
  // bare w:r.
  const std::string out = written([&](xml::Writer& w) { return write_complex_field_runs(w, empty, false); });
  // Looks only at the nested field: its instruction text must be followed directly by its own
  // separate character. The whole output is printed on failure.
  EXPECT_EQ(out.find("<w:instrText xml:space=\"preserve\"> Y </w:instrText></w:r><w:r><w:fldChar "
                     "w:fldCharType=\"separate\"/>") != std::string::npos,
            true)
      << out;
}

// Former bug: a read complex field whose instruction changed was written anew without
// its w:ffData and its run properties.
TEST(WriteField, ARewrittenComplexFieldKeepsItsFormDataAndRunProperties) {
  // The source has no separate character and no result, so those runs in the expected text can
  // only come from the writer.
  const std::string source =
      "<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"C\"/>"
      "<w:checkBox><w:sizeAuto/><w:checked w:val=\"0\"/></w:checkBox></w:ffData></w:fldChar></w:r>"
      "<w:r><w:rPr><w:b/></w:rPr><w:instrText>FORMCHECKBOX</w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  const std::string out = edit(source, [](Field& f) {
    // Changing the instruction is what forces the rewrite; the next edit then shows that the form
    // data is patched on that road too.
    f.instruction.switches.push_back(FieldSwitch{"x", std::nullopt});
    std::get<LegacyFormChecked>(f.legacy_form->value).checked = true;
  });
  // Only the value of w:checked differs inside w:ffData, so w:name and w:sizeAuto survive. All the
  // runs carry the begin run's bold, including the new separate and result runs. The empty result
  // becomes an empty w:t.
  EXPECT_EQ(out,
            "<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"C\"/>"
            "<w:checkBox><w:sizeAuto/><w:checked w:val=\"1\"/></w:checkBox></w:ffData></w:fldChar></w:r>"
            "<w:r><w:rPr><w:b/></w:rPr><w:instrText xml:space=\"preserve\"> FORMCHECKBOX \\x </w:instrText></w:r>"
            "<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"separate\"/></w:r>"
            "<w:r><w:rPr><w:b/></w:rPr><w:t></w:t></w:r>"
            "<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"end\"/></w:r>");
  // The form data of a read field cannot be dropped silently.
  auto p = read_paragraph_xml(source);
  ASSERT_TRUE(p.ok());
  field_at(*p, 0)->legacy_form.reset();
  field_at(*p, 0)->dirty = true;
  std::string buffer;
  xml::Writer w(buffer);
  // Calls the writer directly, with the properties of the run that holds the field, so that the
  // error itself can be examined.
  auto r = write_field(w, *field_at(*p, 0), p->runs[0].properties, std::nullopt);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().to_string(), "missing required element: typed legacy form data");
}

// Once the instruction changes, its old spacing is not kept: " PAGE " comes out as "PAGE \*
// roman". The cached result "2" is not part of the edit and stays.
TEST(WriteField, AChangedInstructionIsWrittenAnewInItsForm) {
  // A simple field stays simple, with the formatter's text.
  EXPECT_EQ(edit("<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>2</w:t></w:r></w:fldSimple>",
                 [](Field& f) { f.instruction.switches.push_back(FieldSwitch{"*", FieldArgument(std::string("roman"))}); }),
            "<w:fldSimple w:instr=\"PAGE \\* roman\"><w:r><w:t>2</w:t></w:r></w:fldSimple>");
  // The begin run's properties are kept, not those of a field nested later on.
  const std::string source =
      "<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"begin\"></w:fldChar></w:r>"
      "<w:r><w:instrText>IF </w:instrText></w:r>"
      "<w:r><w:rPr><w:i/></w:rPr><w:fldChar w:fldCharType=\"begin\"/></w:r>"
      "<w:r><w:instrText>PAGE</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  const std::string out = edit(source, [](Field& f) { f.instruction.switches.push_back(FieldSwitch{"x", std::nullopt}); });
  // The begin element was read with separate start and end tags and comes back self-closing, a
  // sign that it was written anew.
  EXPECT_TRUE(out.starts_with("<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"begin\"/></w:r>")) << out;
  // Italics occur only on the nested begin run, so finding them anywhere would mean that the wrong
  // run's properties were used.
  EXPECT_EQ(out.find("<w:i/>"), std::string::npos) << out;
}

// The run that holds a field stands for the field's runs: edits of its properties go
// onto each of them, on every road, and what the edits did not touch stays as read.
TEST(WriteField, CarriesTheEditsOfItsRunPropertiesOntoTheFieldsRuns) {
  struct Case {
    std::string_view what;
    std::string inner;
    std::function<void(Field&)> change;
    std::string expected;
  };
  // Leaves the field alone, so in those rows the change to the run's properties is the only edit.
  const auto keep = [](Field&) {};
  // The new w:b and w:bCs go in front of what a run already has, such as w:sz on the begin run and
  // w:noProof on the result run, and a w:b already there is not doubled. The empty simple field
  // keeps even the space before its closing bracket. Where the source uses v and binds w to
  // something else, the inserted w:rPr has to declare w for itself.
  const Case cases[] = {
      {"complex, in its source",
       "<w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:fldChar w:fldCharType=\"begin\"/></w:r>"
       "<w:r><w:instrText>PAGE</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
       "<w:r><w:rPr><w:b/><w:noProof/></w:rPr><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
       keep,
       "<w:r><w:rPr><w:b/><w:bCs/><w:sz w:val=\"20\"/></w:rPr><w:fldChar w:fldCharType=\"begin\"/></w:r>"
       "<w:r><w:rPr><w:b/><w:bCs/></w:rPr><w:instrText>PAGE</w:instrText></w:r>"
       "<w:r><w:rPr><w:b/><w:bCs/></w:rPr><w:fldChar w:fldCharType=\"separate\"/></w:r>"
       "<w:r><w:rPr><w:b/><w:bCs/><w:noProof/></w:rPr><w:t>1</w:t></w:r>"
       "<w:r><w:rPr><w:b/><w:bCs/></w:rPr><w:fldChar w:fldCharType=\"end\"/></w:r>"},
      {"simple, with its result changed",
       "<w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t></w:r></w:fldSimple>",
       [](Field& f) { f.cached_result = "2"; },
       str_cat({"<w:fldSimple ", kW, " w:instr=\"PAGE\"><w:r><w:rPr><w:b/><w:bCs/></w:rPr><w:t>2</w:t></w:r>"
                "</w:fldSimple>"})},
      {"an empty simple field gains a run to hold them", "<w:fldSimple w:instr=\"PAGE\" />", keep,
       "<w:fldSimple w:instr=\"PAGE\" ><w:r><w:rPr><w:b/><w:bCs/></w:rPr></w:r></w:fldSimple>"},
      {"declared where w is not Word's",
       "<v:fldSimple xmlns:v=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:w=\"urn:w\" "
       "v:instr=\"PAGE\"><v:r><v:t>1</v:t></v:r></v:fldSimple>",
       keep,
       "<v:fldSimple xmlns:v=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:w=\"urn:w\" "
       "v:instr=\"PAGE\"><v:r><w:rPr " + std::string(kW) + "><w:b/><w:bCs/></w:rPr><v:t>1</v:t></v:r></v:fldSimple>"},
      {"written anew", "<w:fldSimple w:instr=\"PAGE\"><w:r><w:rPr><w:i/></w:rPr><w:t>1</w:t></w:r></w:fldSimple>",
       [](Field& f) { f.instruction.switches.push_back(FieldSwitch{"*", FieldArgument(std::string("roman"))}); },
       "<w:fldSimple w:instr=\"PAGE \\* roman\"><w:r><w:rPr><w:b/><w:bCs/><w:i/></w:rPr><w:t>1</w:t></w:r>"
       "</w:fldSimple>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = read_paragraph_xml(c.inner);
    ASSERT_TRUE(p.ok());
    // Must be fatal, because the next step dereferences the pointer.
    ASSERT_NE(field_at(*p, 0), nullptr);
    c.change(*field_at(*p, 0));
    // Uses the properties the run was read with, or creates them when it had none, so that values
    // such as w:sz are edited and not replaced.
    CT_RPr& properties = p->runs[0].properties ? *p->runs[0].properties : p->runs[0].properties.emplace();
    // Both flags are set, which is why w:b and w:bCs appear as a pair in the expected runs.
    properties.bold = properties.bold_cs = true;
    EXPECT_EQ(write_paragraph_xml(*p), c.expected);
  }
}

// The loop wraps the first field once for each permitted level, so with a limit of 64 the result
// is 65 levels deep, just one too many.
TEST(WriteField, RefusesNestingPastTheLimit) {
  Field f = new_field_from_instruction("A");
  for (size_t i = 0; i < kMaxFieldNestingDepth; ++i) {
    Field outer = new_field_from_instruction("A");
    // The field is moved into its new parent and the variable is then filled again, so no level is
    // copied.
    outer.instruction.arguments.emplace_back(Box<Field>(std::move(f)));
    f = std::move(outer);
  }
  EXPECT_EQ(written([&](xml::Writer& w) { return write_field(w, f, {}, std::nullopt); }),
            "error: invalid value: field nesting exceeds 64 levels");
}

TEST(WriteFieldResultRuns, SplitsAtControlCharacters) {
  struct Case {
    std::string_view name;
    std::string_view result;
    std::string_view content;
  };
  // An empty PAGE result becomes "1", while an empty PAGEREF result stays empty. Whitespace at
  // either end needs xml:space, a no-break space included, but the inner space of "a b" does not.
  // A carriage return is written as a character reference, since an XML parser would turn a raw
  // one into a line feed. Text made only of control characters gives no w:t at all.
  const Case cases[] = {
      {"PAGE", "", "<w:t>1</w:t>"},
      {"PAGEREF", "", "<w:t></w:t>"},
      {"X", " x", "<w:t xml:space=\"preserve\"> x</w:t>"},
      {"X", "x\u00a0", "<w:t xml:space=\"preserve\">x\u00a0</w:t>"},
      {"X", "a b", "<w:t>a b</w:t>"},
      {"X", "\t", "<w:tab/>"},
      {"X", "a\n\nb", "<w:t>a</w:t><w:br/><w:br/><w:t>b</w:t>"},
      {"X", "\f\v", "<w:br w:type=\"page\"/><w:br w:type=\"column\"/>"},
      {"X", "a\r", "<w:t xml:space=\"preserve\">a&#xD;</w:t>"},
      {"X", "<&>", "<w:t>&lt;&amp;&gt;</w:t>"},
  };
  for (const Case& c : cases) {
    Field f = new_field_from_instruction(c.name);
    f.cached_result = c.result;
    // Whatever the number of pieces, they all share one w:r.
    EXPECT_EQ(written([&](xml::Writer& w) { return write_field_result_runs(w, f, false); }),
              str_cat({"<w:r>", c.content, "</w:r>"}));
  }
  // The retained start tag goes to the text before the first control character. In "\tb" that text
  // is empty, so the tag holds nothing and loses xml:space but keeps a="1". The tab and the second
  // w:t are new and, with true as the last argument, declare the namespace themselves.
  EXPECT_EQ(written([](xml::Writer& w) {
              return write_field_result_content(w, "\tb", std::string_view("w:t xml:space=\"preserve\" a=\"1\""), true);
            }),
            str_cat({"<w:t a=\"1\"></w:t><w:tab ", kW, "/><w:t ", kW, ">b</w:t>"}));
}

TEST(RewriteFieldStartTag, KeepsOtherAttributesAndPutsTypedOnesLast) {
  // The prefix list tells which attributes are typed: those under x are taken out and written
  // again under w, while a:b is kept. A dirty value of nullopt removes the attribute even though
  // the source had one. The last two arguments leave out the declaration and close the tag.
  EXPECT_EQ(written([](xml::Writer& w) {
              return rewrite_field_start_tag(w, "x:fldChar a:b=\"c\" x:fldCharType=\"end\" x:dirty=\"true\"",
                                             "w:fldChar", {"x"}, {"fldCharType", "end"}, std::nullopt, false, true);
            }),
            "<w:fldChar a:b=\"c\" w:fldCharType=\"end\"/>");
  // The old binding of w is replaced, not kept beside the new one, as two xmlns:w attributes would
  // be malformed XML. The kept value is written in double quotes, so its own quote must be
  // escaped.
  EXPECT_EQ(written([](xml::Writer& w) {
              return rewrite_field_start_tag(w, "w:fldSimple xmlns:w=\"urn:old\" q='\"'", "w:fldSimple", {"w"},
                                             {"instr", "A<B"}, true, true, false);
            }),
            str_cat({"<w:fldSimple q=\"&quot;\" ", kW, " w:instr=\"A&lt;B\" w:dirty=\"1\">"}));
  // An attribute without a value makes the whole call fail. Only the start of the message is
  // compared, which leaves its detail free to vary.
  EXPECT_EQ(written([](xml::Writer& w) {
              return rewrite_field_start_tag(w, "w:fldChar a=", "w:fldChar", {"w"}, {"fldCharType", "end"},
                                             std::nullopt, false, true);
            }).starts_with("error: XML attribute error"),
            true);
}

}  // namespace field_writer_test
}  // namespace tavro::oxml
