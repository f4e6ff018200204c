/*
 * Feeds XML text to the equation readers and checks the model they build: the kind of each node,
 * its values and defaults, and the record of children that are kept as raw XML. The tests tell
 * three outcomes apart: a model, an element that is not modelled (no value, but no error), and an
 * error. For a caller that just wants a model or nothing, read_office_math_content turns a failed
 * read into an empty optional. Some tests also write the model back to show that nothing was lost.
 */
#include "oxml/math/office_math.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "math_test_support.h"

namespace tavro::oxml {
namespace office_math_test {

using math_test::equation;
using math_test::m_bindings;
using math_test::read_element;
using math_test::written;
using Kind = xml::OxmlError::Kind;

constexpr std::string_view kX = "<m:r><m:t>x</m:t></m:r>";

std::string arg(std::string_view name) {
  return "<m:" + std::string(name) + ">" + std::string(kX) + "</m:" + std::string(name) + ">";
}

// Each kind in the form the writer gives it: read, it has its kind; written, it comes
// back byte for byte.
TEST(ReadMathElement, EveryKindReadsAndWritesBack) {
  struct Case {
    MathElementKind kind;
    std::string source;
  };
  // Each source has to be spelled as the writer spells it, or the byte comparison fails:
  // properties in schema order, an empty argument as a start and an end tag, and a property
  // container where the writer would add one. m:rad therefore carries m:degHide, while m:sSub has
  // no container because none is added for it.
  const std::vector<Case> cases = {
      {MathElementKind::Run, "<m:r><m:t>x</m:t></m:r>"},
      {MathElementKind::Run,
       "<m:r><m:rPr><m:lit m:val=\"1\"/><m:nor m:val=\"1\"/><m:scr m:val=\"fraktur\"/><m:sty m:val=\"bi\"/>"
       "<m:brk m:alnAt=\"3\"/></m:rPr><m:t xml:space=\"preserve\"> a&lt;b </m:t></m:r>"},
      {MathElementKind::Fraction, "<m:f><m:fPr><m:type m:val=\"skw\"/></m:fPr>" + arg("num") + arg("den") + "</m:f>"},
      {MathElementKind::Subscript, "<m:sSub>" + arg("e") + arg("sub") + "</m:sSub>"},
      {MathElementKind::Superscript,
       "<m:sSup><m:sSupPr><m:alnScr m:val=\"1\"/></m:sSupPr>" + arg("e") + arg("sup") + "</m:sSup>"},
      {MathElementKind::SubSuperscript, "<m:sSubSup>" + arg("e") + arg("sub") + arg("sup") + "</m:sSubSup>"},
      {MathElementKind::PreSubSuperscript, "<m:sPre>" + arg("sub") + arg("sup") + arg("e") + "</m:sPre>"},
      {MathElementKind::Radical,
       "<m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg></m:deg>" + arg("e") + "</m:rad>"},
      {MathElementKind::Matrix,
       "<m:m><m:mPr><m:baseJc m:val=\"bottom\"/><m:rSp m:val=\"12\"/><m:cSp m:val=\"70000\"/></m:mPr><m:mr>" +
           arg("e") + arg("e") + "</m:mr><m:mr>" + arg("e") + "</m:mr></m:m>"},
      {MathElementKind::LowerLimit, "<m:limLow>" + arg("e") + arg("lim") + "</m:limLow>"},
      {MathElementKind::UpperLimit,
       "<m:limUpp><m:limUppPr><m:ctrlPr><w:rPr xmlns:w=\"urn:w\"/></m:ctrlPr></m:limUppPr>" + arg("e") + arg("lim") +
           "</m:limUpp>"},
      {MathElementKind::Nary,
       "<m:nary><m:naryPr><m:chr m:val=\"\u2211\"/><m:limLoc m:val=\"undOvr\"/><m:grow m:val=\"1\"/>"
       "<m:subHide m:val=\"0\"/><m:supHide m:val=\"1\"/></m:naryPr>" +
           arg("sub") + arg("sup") + arg("e") + "</m:nary>"},
      {MathElementKind::Delimiter,
       "<m:d><m:dPr><m:begChr m:val=\"[\"/><m:sepChr m:val=\";\"/><m:endChr m:val=\"\"/></m:dPr>" + arg("e") +
           arg("e") + "</m:d>"},
      {MathElementKind::Accent, "<m:acc><m:accPr><m:chr m:val=\"\u0303\"/></m:accPr>" + arg("e") + "</m:acc>"},
  };
  for (const Case& c : cases) {
    const MathElement e = read_element(c.source);
    EXPECT_EQ(e.kind(), c.kind) << c.source;
    EXPECT_EQ(written(e), c.source);
  }
}

TEST(ReadMathElement, ValuesAndDefaults) {
  const MathElement nary = read_element("<m:nary>" + arg("e") + "</m:nary>");
  // The numbers given to std::get are positions in the node variant, so they change if its
  // alternatives are reordered. n refers into nary, which must outlive it; the checks below that
  // name a result read from a temporary element and therefore copy the alternative.
  const MathNary& n = std::get<10>(nary.node);
  EXPECT_EQ(n.character, "\u222B");
  EXPECT_FALSE(n.subscript_present || n.superscript_present || n.grow || n.limit_location);
  EXPECT_TRUE(n.subscript.expressions.empty());

  const MathDelimiter d = std::get<11>(read_element("<m:d>" + arg("e") + "</m:d>").node);
  EXPECT_EQ(d.begin_character + d.end_character + d.separator_character, "()|");
  const MathDelimiter d2 =
      std::get<11>(read_element("<m:d><m:dPr><m:begChr m:val=\"{\"/></m:dPr>" + arg("e") + "</m:d>").node);
  // Each delimiter character has its own default: the begin character alone was given here, so the
  // end and the separator stay as in the case above.
  EXPECT_EQ(d2.begin_character + d2.end_character + d2.separator_character, "{)|");

  EXPECT_EQ(std::get<12>(read_element("<m:acc>" + arg("e") + "</m:acc>").node).character, "\u0302");
  EXPECT_EQ(std::get<1>(read_element("<m:f>" + arg("num") + arg("den") + "</m:f>").node).fraction_type,
            MathFractionType::Bar);
  EXPECT_EQ(std::get<1>(read_element("<m:f><m:fPr><m:type m:val=\"noBar\"/></m:fPr>" + arg("num") + arg("den") +
                                     "</m:f>")
                            .node)
                .fraction_type,
            MathFractionType::NoBar);
  EXPECT_EQ(std::get<1>(read_element("<m:f><m:fPr><m:type/></m:fPr>" + arg("num") + arg("den") + "</m:f>").node)
                .fraction_type,
            MathFractionType::Bar);

  const MathNary n2 = std::get<10>(
      read_element("<m:nary><m:naryPr><m:chr/><m:limLoc/></m:naryPr>" + arg("sup") + arg("e") + "</m:nary>").node);
  // A property element without m:val is not the same as no element. A missing m:chr gave U+222B
  // above, but a bare one does not; a missing m:limLoc left the location unset, but a bare one
  // reads as UnderOver.
  EXPECT_EQ(n2.character, "");
  EXPECT_EQ(n2.limit_location, MathLimitLocation::UnderOver);
  EXPECT_FALSE(n2.subscript_present);
  EXPECT_TRUE(n2.superscript_present);

  const MathMatrix m = std::get<7>(
      read_element("<m:m><m:mPr><m:rSp m:val=\"+12\"/><m:cSp/></m:mPr><m:mr>" + arg("e") + "</m:mr></m:m>").node);
  EXPECT_EQ(m.properties.row_spacing, 12);
  EXPECT_EQ(m.properties.column_spacing, 0u);

  // A bare m:nor reads as true, and bare m:scr and m:sty take Roman and Italic. m:brk has two
  // parts: its presence sets break_before, while break_alignment stays unset without m:alnAt.
  const MathRun r = std::get<0>(read_element("<m:r><m:rPr><m:nor/><m:scr/><m:sty/><m:brk/></m:rPr><m:t/></m:r>").node);
  EXPECT_EQ(r.properties.style, MathRunStyle::Italic);
  EXPECT_EQ(r.properties.script, MathRunScript::Roman);
  EXPECT_EQ(r.properties.normal, true);
  EXPECT_TRUE(r.properties.break_before);
  EXPECT_FALSE(r.properties.break_alignment);
  EXPECT_EQ(r.text, "");

  const MathRadical rad = std::get<6>(read_element("<m:rad><m:radPr><m:degHide/></m:radPr>" + arg("e") + "</m:rad>").node);
  EXPECT_TRUE(rad.hide_degree);
  EXPECT_FALSE(rad.degree_present);
}

TEST(ReadMathElement, RunText) {
  struct Case {
    std::string_view t;
    std::string_view text;
  };
  // Entities, character references and CDATA are decoded into plain text. White space is kept with
  // or without xml:space, so the attribute does not change what is read; the writer derives it
  // again from the text.
  const Case cases[] = {
      {"<m:t>a &lt; b</m:t>", "a < b"},
      {"<m:t>&#x221A;</m:t>", "\u221A"},
      {"<m:t><![CDATA[x<y]]></m:t>", "x<y"},
      {"<m:t>  x  </m:t>", "  x  "},
      {"<m:t xml:space=\"preserve\">  x  </m:t>", "  x  "},
      {"<m:t></m:t>", ""},
  };
  for (const Case& c : cases) {
    const MathElement e = read_element("<m:r>" + std::string(c.t) + "</m:r>");
    EXPECT_EQ(std::get<0>(e.node).text, c.text) << c.t;
  }
  // XML predefines only amp, lt, gt, apos and quot, so nbsp has no meaning here. This is an error,
  // not an element left unmodelled: the shape is right and only the text cannot be decoded.
  auto bad = read_math_element("<m:r><m:t>&nbsp;</m:t></m:r>", m_bindings());
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind(), Kind::InvalidValue);
  EXPECT_TRUE(bad.error().text().starts_with("invalid OfficeMath text entity: ")) << bad.error().text();
}

// Shapes the writer could not give back are left retained whole in their parent.
TEST(ReadMathElement, ShapesNotModelled) {
  // The reasons vary: arguments repeated, swapped or missing, properties after an argument, runs
  // without exactly one plain m:t, a property or its value given twice, an unknown token, and
  // elements with no model. Ranges belong to the single property: m:rSp refuses 65536, one past 16
  // bits, while m:cSp takes 70000 in the round trip above.
  const std::string cases[] = {
      "<m:f>" + arg("num") + arg("num") + arg("den") + "</m:f>",
      "<m:f>" + arg("den") + arg("num") + "</m:f>",
      "<m:f>" + arg("num") + "<m:fPr/>" + arg("den") + "</m:f>",
      "<m:r><m:rPr/></m:r>",
      "<m:r><m:t>a</m:t><m:t>b</m:t></m:r>",
      "<m:r><m:t xml:space=\"keep\">a</m:t></m:r>",
      "<m:r><m:t>a<!--c--></m:t></m:r>",
      "<m:r><m:t>a<m:x/></m:t></m:r>",
      "<m:d><m:dPr/></m:d>",
      "<m:m><m:mr></m:mr></m:m>",
      "<m:m><m:mr>" + arg("e") + "<m:foo/></m:mr></m:m>",
      "<m:rad><m:radPr><m:degHide/><m:degHide/></m:radPr>" + arg("e") + "</m:rad>",
      "<m:r><m:rPr><m:sty m:val=\"b\" val=\"b\"/></m:rPr><m:t/></m:r>",
      "<m:r><m:rPr><m:sty m:val=\"b\" w:val=\"b\" xmlns:w=\"urn:w\"/></m:rPr><m:t/></m:r>",
      "<m:r><m:rPr><m:scr m:val=\"Fraktur\"/></m:rPr><m:t/></m:r>",
      "<m:r><m:rPr><m:brk m:alnAt=\"256\"/></m:rPr><m:t/></m:r>",
      "<m:m><m:mPr><m:rSp m:val=\"65536\"/></m:mPr><m:mr>" + arg("e") + "</m:mr></m:m>",
      "<m:acc><m:accPr><m:chr m:val=\"ab\"/></m:accPr>" + arg("e") + "</m:acc>",
      "<m:box>" + arg("e") + "</m:box>",
      arg("e"),
      "<w:r xmlns:w=\"urn:w\"/>",
  };
  for (const std::string& c : cases) {
    auto e = read_math_element(c, m_bindings());
    ASSERT_TRUE(e.ok()) << c << ": " << e.error().to_string();
    EXPECT_FALSE(e->has_value()) << c;
  }
  // Modelled after all: a foreign child between the arguments and an unknown child in
  // the container are both retained around the model.
  const MathElement f = read_element("<m:f><m:fPr><m:foo/></m:fPr>" + arg("num") + "<w:x xmlns:w=\"urn:w\"/>" +
                                     arg("den") + "</m:f>");
  // The position counts the modelled children that stand before the raw one: m:fPr and m:num make
  // 2. The unknown m:foo is not in this list because it belongs to the container m:fPr, which
  // stays modelled.
  EXPECT_EQ(std::get<1>(f.node).preservation.raw_children, (std::vector<MathRawChild>{{2, "<w:x xmlns:w=\"urn:w\"/>"}}));
}

TEST(ReadMathElement, RetainedChildPositions) {
  // The property container counts when the source has one: the same comment gets position 2 after
  // m:fPr and m:num, but 1 after m:num alone. Code that adds or removes a container must allow for
  // this shift.
  const MathFraction with = std::get<1>(
      read_element("<m:f><m:fPr/>" + arg("num") + "<!--c-->" + arg("den") + "</m:f>").node);
  EXPECT_EQ(with.preservation.raw_children, (std::vector<MathRawChild>{{2, "<!--c-->"}}));
  const MathFraction without = std::get<1>(read_element("<m:f>" + arg("num") + "<!--c-->" + arg("den") + "</m:f>").node);
  EXPECT_EQ(without.preservation.raw_children, (std::vector<MathRawChild>{{1, "<!--c-->"}}));

  // A limit accepts the container of its own kind. m:limUppPr inside m:limLow is kept as a raw
  // child at position 0, and no modelled child is recorded for it.
  const MathLimit low = std::get<8>(read_element("<m:limLow><m:limUppPr/>" + arg("e") + arg("lim") + "</m:limLow>").node);
  EXPECT_EQ(low.preservation.raw_children, (std::vector<MathRawChild>{{0, "<m:limUppPr/>"}}));
  EXPECT_TRUE(low.preservation.modeled_children.empty());

  const MathMatrix m = std::get<7>(read_element("<m:m><m:mr>" + arg("e") + "<!--c-->" + arg("e") + "</m:mr></m:m>").node);
  EXPECT_EQ(m.rows[0].preservation.raw_children, (std::vector<MathRawChild>{{1, "<!--c-->"}}));

  const MathRun r = std::get<0>(read_element(
      "<m:r><m:rPr><m:sty m:val=\"b\"/><m:aln/><m:brk/><w:x xmlns:w=\"urn:w\"/></m:rPr><m:t>x</m:t></m:r>").node);
  // Children of a property container carry a code for their schema place, not a count. The values
  // fit three codes per place: m:aln is sixth in m:rPr and gets 3*5+1 = 16; w:x was read after
  // m:brk, the fifth, and gets 3*4+2 = 14. The entries stay in source order, so the codes need not
  // rise.
  EXPECT_EQ(r.properties.preservation.property_raw_children,
            (std::vector<MathRawChild>{{16, "<m:aln/>"}, {14, "<w:x xmlns:w=\"urn:w\"/>"}}));
  const MathRun r2 = std::get<0>(read_element("<m:r><m:rPr><m:brk m:alnAt=\"3\"/></m:rPr><m:t/></m:r>").node);
  EXPECT_TRUE(r2.properties.break_before);
  EXPECT_EQ(r2.properties.break_alignment, 3);
}

TEST(ReadOfficeMath, EquationAndRetainedChildren) {
  auto eq = read_office_math(equation(std::string(kX) + "<m:box>" + arg("e") + "</m:box>" + std::string(kX)), {});
  ASSERT_TRUE(eq.ok()) << eq.error().to_string();
  EXPECT_EQ(eq->expressions.size(), 2u);
  ASSERT_EQ(eq->preservation.raw_children.size(), 1u);
  EXPECT_EQ(eq->preservation.raw_children[0].position, 1u);
  EXPECT_EQ(eq->preservation.attributes,
            (std::vector<std::pair<std::string, std::string>>{{"xmlns:m", std::string(kMathNamespace)}}));

  // Any prefix bound to the namespace reads; m bound elsewhere anywhere does not.
  const std::string q = "<q:oMath xmlns:q=\"" + std::string(kMathNamespace) + "\"><q:r><q:t>y</q:t></q:r></q:oMath>";
  auto qeq = read_office_math(q, {});
  ASSERT_TRUE(qeq.ok());
  EXPECT_EQ(qeq->expressions.size(), 1u);
  // The q names are written with the m prefix, but with declare false no xmlns:m is added. The
  // result reads only where the surrounding XML binds m; the old xmlns:q stays as an ordinary
  // attribute.
  EXPECT_EQ(math_test::written(*qeq, false),
            "<m:oMath xmlns:q=\"" + std::string(kMathNamespace) + "\"><m:r><m:t>y</m:t></m:r></m:oMath>");
  // Output uses the m prefix, so a source that binds m to something else, even just on an inner
  // run, cannot be carried over: the same prefix would stand for two namespaces.
  const std::string conflict = "<q:oMath xmlns:q=\"" + std::string(kMathNamespace) +
                               "\"><q:r xmlns:m=\"urn:other\"><q:t>y</q:t></q:r></q:oMath>";
  auto bad = read_office_math(conflict, {});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().to_string(), "invalid value: OfficeMath source conflicts with the canonical m prefix");
  EXPECT_FALSE(read_office_math_content(conflict, {}));
}

// Former bug: every node kept its own copy of the bindings in scope, so a part whose
// root declares many prefixes paid for them once per node. Nodes of one scope share them.
TEST(ReadOfficeMath, NodesShareTheirBindings) {
  MathBindings many = m_bindings();
  for (int i = 0; i < 50; ++i) many.push_back({"p" + std::to_string(i), "urn:p" + std::to_string(i)});
  auto eq = read_office_math("<m:oMath>" + std::string(kX) + std::string(kX) + "</m:oMath>", many);
  ASSERT_TRUE(eq.ok());
  const MathRun& a = std::get<0>(eq->expressions[0].node);
  const MathRun& b = std::get<0>(eq->expressions[1].node);
  EXPECT_EQ(a.preservation.inherited_bindings, many);
  // Equal contents would also hold for separate copies of the 51 bindings, so the addresses are
  // compared. No element in the source declares a prefix, which is why both runs and the equation
  // can point to one list.
  EXPECT_EQ(&a.preservation.inherited_bindings.get(), &b.preservation.inherited_bindings.get());
  EXPECT_EQ(&a.preservation.modeled_children[0].bindings.get(), &eq->preservation.inherited_bindings.get());
}

TEST(ReadOfficeMath, Errors) {
  struct Case {
    std::string source;
    std::string text;
  };
  const std::string ns = " xmlns:m=\"" + std::string(kMathNamespace) + "\"";
  const std::vector<Case> cases = {
      {"<m:oMathPara" + ns + "/>", "missing required element: OfficeMath oMath root"},
      {"text only", "missing required element: OfficeMath element"},
      {"<m:oMath" + ns + "><m:r>", "missing required element: OfficeMath closing element"},
  };
  for (const Case& c : cases) {
    auto eq = read_office_math(c.source, {});
    ASSERT_FALSE(eq.ok()) << c.source;
    EXPECT_EQ(eq.error().to_string(), c.text) << c.source;
  }
  // A run with an element inside its m:t is not modelled, so the reader never meets it.
  auto kept = read_office_math(equation("<m:r><m:t>a<m:b/></m:t></m:r>"), {});
  ASSERT_TRUE(kept.ok());
  EXPECT_TRUE(kept->expressions.empty());
}

// Builds depth open elements: the m:oMath is the first, so the loops start at 1 and add depth - 1
// boxes. innermost goes inside the last of them, one level deeper.
std::string nested(size_t depth, std::string_view innermost) {
  std::string s = "<m:oMath xmlns:m=\"" + std::string(kMathNamespace) + "\">";
  for (size_t i = 1; i < depth; ++i) s += "<m:box>";
  s += innermost;
  for (size_t i = 1; i < depth; ++i) s += "</m:box>";
  return s + "</m:oMath>";
}

TEST(ReadOfficeMath, NestingLimit) {
  // The limit counts elements that are open at once. With 128 open, a self-closing m:e at the
  // bottom still reads although it stands on level 129; with 129 start tags the read fails.
  EXPECT_TRUE(read_office_math(nested(128, "<m:e/>"), {}).ok());
  EXPECT_TRUE(check_math_nesting(nested(128, "")).ok());
  auto deep = read_office_math(nested(129, ""), {});
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().to_string(), "invalid value: OfficeMath XML nesting exceeds 128 elements");
  EXPECT_FALSE(read_office_math_content(nested(129, ""), {}));
}

TEST(ReadOfficeMathParagraph, DisplayEquations) {
  const std::string ns = " xmlns:m=\"" + std::string(kMathNamespace) + "\"";
  auto para = read_office_math_paragraph(
      "<m:oMathPara" + ns + "><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr><m:oMath/><m:oMath/></m:oMathPara>",
      {});
  ASSERT_TRUE(para.ok()) << para.error().to_string();
  EXPECT_EQ(para->equations.size(), 2u);
  EXPECT_EQ(para->properties.justification, MathJustification::Left);

  // The codes frame m:jc, the first place of its container: 0 for a child before it, 2 for one
  // after it. A bare m:jc reads as CenterGroup.
  auto group = read_math_paragraph_properties("<m:oMathParaPr" + ns + "><w:a xmlns:w=\"urn:w\"/><m:jc/><w:b xmlns:w=\"urn:w\"/></m:oMathParaPr>", {});
  ASSERT_TRUE(group.ok());
  EXPECT_EQ(group->justification, MathJustification::CenterGroup);
  EXPECT_EQ(group->preservation.property_raw_children,
            (std::vector<MathRawChild>{{0, "<w:a xmlns:w=\"urn:w\"/>"}, {2, "<w:b xmlns:w=\"urn:w\"/>"}}));

  auto without = read_office_math_paragraph("<m:oMathPara" + ns + "><m:oMath/><!--c--><m:oMath/></m:oMathPara>", {});
  ASSERT_TRUE(without.ok());
  EXPECT_EQ(without->preservation.raw_children, (std::vector<MathRawChild>{{1, "<!--c-->"}}));
  auto with = read_office_math_paragraph(
      "<m:oMathPara" + ns + "><m:oMathParaPr/><m:oMath/><!--c--><m:oMath/></m:oMathPara>", {});
  ASSERT_TRUE(with.ok());
  EXPECT_EQ(with->preservation.raw_children, (std::vector<MathRawChild>{{2, "<!--c-->"}}));

  const std::string not_modelled[] = {
      "<m:oMathPara" + ns + "><m:oMath/><m:oMathParaPr/></m:oMathPara>",
      "<m:oMathPara" + ns + "><m:oMathParaPr/></m:oMathPara>",
      "<m:oMathPara" + ns + "><m:oMathParaPr><m:jc/><m:jc/></m:oMathParaPr><m:oMath/></m:oMathPara>",
  };
  for (const std::string& s : not_modelled) {
    // The same shape gives three answers: the check succeeds with false, read_office_math_content
    // returns nothing, and the direct read is an error. A caller that wants to retain such a
    // display needs one of the first two.
    auto ok = math_paragraph_is_modelable(s, {});
    ASSERT_TRUE(ok.ok());
    EXPECT_FALSE(*ok) << s;
    EXPECT_FALSE(read_office_math_content(s, {})) << s;
    auto r = read_office_math_paragraph(s, {});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().to_string(), "invalid value: invalid OfficeMath paragraph child sequence");
  }
}

}  // namespace office_math_test
}  // namespace tavro::oxml
