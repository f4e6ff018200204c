/*
 * Checks the text the equation writer produces, mostly by reading a source, sometimes editing the
 * model, and comparing the output with an exact string. The writer combines the current values in
 * the model with what was preserved from the source, so the expected strings show which of the two
 * decides where. The later tests call the property container functions directly with hand-built
 * items and Preservation records.
 */
#include "oxml/math/office_math_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "math_test_support.h"

namespace tavro::oxml {
namespace office_math_writer_test {

using math_test::m_bindings;
using math_test::read_element;
using math_test::written;

const std::string kNs = std::string(kMathNamespace);
constexpr std::string_view kX = "<m:r><m:t>x</m:t></m:r>";

std::string arg(std::string_view name) {
  return "<m:" + std::string(name) + ">" + std::string(kX) + "</m:" + std::string(name) + ">";
}

std::string container(std::string_view name, std::span<const MathPropertyItem> items, const Preservation& p) {
  return math_test::capture([&](xml::Writer& w) { return write_math_property_container(w, name, items, p); });
}

// Source, then what reading and writing it gives.
TEST(WriteMathElement, WrittenForms) {
  struct Case {
    std::string source;
    std::string expected;
  };
  // In the m:f with m:ctrlPr, m:type comes out first although the source has it second: a
  // container is written in schema order. In the m:t cases a leading space or a trailing tab
  // brings xml:space, whatever the source said, and the attribute goes last.
  const std::vector<Case> cases = {
      // A container the model always writes appears even when the source had none.
      {"<m:f>" + arg("num") + arg("den") + "</m:f>",
       "<m:f><m:fPr><m:type m:val=\"bar\"/></m:fPr>" + arg("num") + arg("den") + "</m:f>"},
      {"<m:nary>" + arg("e") + "</m:nary>",
       "<m:nary><m:naryPr><m:chr m:val=\"\u222B\"/><m:subHide m:val=\"0\"/><m:supHide m:val=\"0\"/></m:naryPr>" +
           arg("e") + "</m:nary>"},
      {"<m:rad>" + arg("e") + "</m:rad>", "<m:rad><m:radPr><m:degHide m:val=\"0\"/></m:radPr>" + arg("e") + "</m:rad>"},
      {"<m:rad><m:deg/>" + arg("e") + "</m:rad>",
       "<m:rad><m:radPr><m:degHide m:val=\"0\"/></m:radPr><m:deg></m:deg>" + arg("e") + "</m:rad>"},
      // Retained children and attributes come back where they stood.
      {"<m:f w:a=\"1\" xmlns:w=\"urn:w\"><m:fPr><m:ctrlPr/><m:type m:val=\"lin\"/></m:fPr><!--0-->" + arg("num") +
           "<!--2-->" + arg("den") + "<!--3--></m:f>",
       "<m:f w:a=\"1\" xmlns:w=\"urn:w\"><m:fPr><m:type m:val=\"lin\"/><m:ctrlPr/></m:fPr><!--0-->" + arg("num") +
           "<!--2-->" + arg("den") + "<!--3--></m:f>"},
      {"<m:r><m:rPr><m:sty m:val=\"p\"/></m:rPr><w:x xmlns:w=\"urn:w\"/><m:t>x</m:t><!--c--></m:r>",
       "<m:r><m:rPr><m:sty m:val=\"p\"/></m:rPr><w:x xmlns:w=\"urn:w\"/><m:t>x</m:t><!--c--></m:r>"},
      {"<m:r><!--a--><m:t>x</m:t><!--b--></m:r>", "<m:r><!--a--><m:t>x</m:t><!--b--></m:r>"},
      {"<m:d><m:e/><!--1--><m:e/><!--2--></m:d>",
       "<m:d><m:dPr><m:begChr m:val=\"(\"/><m:sepChr m:val=\"|\"/><m:endChr m:val=\")\"/></m:dPr><m:e></m:e><!--1-->"
       "<m:e></m:e><!--2--></m:d>"},
      // The text element: xml:space from the text alone, other attributes kept.
      {"<m:r><m:t xml:space=\"default\" w:k=\"1\" xmlns:w=\"urn:w\"> x</m:t></m:r>",
       "<m:r><m:t w:k=\"1\" xmlns:w=\"urn:w\" xml:space=\"preserve\"> x</m:t></m:r>"},
      {"<m:r><m:t xml:space=\"preserve\">x</m:t></m:r>", "<m:r><m:t>x</m:t></m:r>"},
      {"<m:r><m:t>\u00A0x\t</m:t></m:r>", "<m:r><m:t xml:space=\"preserve\">\u00A0x\t</m:t></m:r>"},
      {"<m:r><m:t>&lt;&amp;'</m:t></m:r>", "<m:r><m:t>&lt;&amp;&apos;</m:t></m:r>"},
      // A value over its source keeps the source's other attributes, the new value last.
      {"<m:acc><m:accPr><m:chr m:val=\"~\" w:f=\"1\" xmlns:w=\"urn:w\"/><w:g xmlns:w=\"urn:w\"/></m:accPr>" +
           arg("e") + "</m:acc>",
       "<m:acc><m:accPr><m:chr w:f=\"1\" xmlns:w=\"urn:w\" m:val=\"~\"/><w:g xmlns:w=\"urn:w\"/></m:accPr>" +
           arg("e") + "</m:acc>"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(read_element(c.source)), c.expected) << c.source;
}

// An indenting writer (the save path's) puts nothing inside an empty m:t, so that the
// next read still finds no text; a line break there would be kept as text.
TEST(WriteMathElement, EmptyTextStaysEmptyUnderIndentation) {
  for (std::string_view source : {"<m:r><m:t></m:t></m:r>", "<m:r><m:t/></m:r>", "<m:r><m:rPr/><m:t></m:t></m:r>"}) {
    const MathElement run = read_element(source);
    std::string out;
    xml::Writer w(out, xml::Indent{' ', 2});
    ASSERT_TRUE(write_math_element(w, run).ok()) << source;
    EXPECT_NE(out.find("<m:t></m:t>"), std::string::npos) << out;
    const MathElement again = read_element(out);
    EXPECT_EQ(std::get<0>(again.node).text, "") << out;
  }
}

TEST(WriteMathElement, EditedModels) {
  MathElement run = read_element("<m:r><m:rPr><m:sty m:val=\"b\"/></m:rPr><m:t>x</m:t></m:r>");
  // Assigning fresh properties also discards what they preserved, so m:sty is gone. The empty
  // m:rPr remains because the run itself still records that its source had one; the bare run below
  // never had one and gets none.
  std::get<0>(run.node).properties = MathRunProperties{};
  EXPECT_EQ(written(run), "<m:r><m:rPr></m:rPr><m:t>x</m:t></m:r>");
  MathElement bare = read_element("<m:r><m:t>x</m:t></m:r>");
  EXPECT_EQ(written(bare), "<m:r><m:t>x</m:t></m:r>");
  std::get<0>(bare.node).text.clear();
  EXPECT_EQ(written(bare), "<m:r><m:t></m:t></m:r>");

  MathElement nary = read_element("<m:nary><m:naryPr><m:chr m:val=\"a\" w:f=\"1\" xmlns:w=\"urn:w\"/><!--c-->"
                                  "<m:limLoc m:val=\"subSup\"/></m:naryPr>" +
                                  arg("e") + "</m:nary>");
  // Just the value changes: m:chr keeps its foreign attributes and the new m:val is placed last.
  // The comment stays behind m:chr, and m:subHide and m:supHide are added although the source
  // lacked them.
  std::get<10>(nary.node).character = "\u220F";
  EXPECT_EQ(written(nary),
            "<m:nary><m:naryPr><m:chr w:f=\"1\" xmlns:w=\"urn:w\" m:val=\"\u220F\"/><!--c-->"
            "<m:limLoc m:val=\"subSup\"/><m:subHide m:val=\"0\"/><m:supHide m:val=\"0\"/></m:naryPr>" +
                arg("e") + "</m:nary>");

  // An optional argument with content is written even when the source had none.
  MathElement rad = read_element("<m:rad>" + arg("e") + "</m:rad>");
  // degree_present is not touched here; the content alone is enough for m:deg to be written.
  std::get<6>(rad.node).degree.expressions.push_back(read_element(std::string(kX)));
  EXPECT_EQ(written(rad), "<m:rad><m:radPr><m:degHide m:val=\"0\"/></m:radPr>" + arg("deg") + arg("e") + "</m:rad>");
}

TEST(WriteMathElement, ModelChecks) {
  struct Case {
    std::string source;
    void (*edit)(MathElement&);
    std::string_view message;
  };
  // Each edit breaks a model that was read from a valid source. The character limit is on Unicode
  // scalars, not on visible letters: a followed by U+0301 shows as one letter but counts as two
  // and is refused.
  const Case cases[] = {
      {"<m:m><m:mr>" + arg("e") + "</m:mr></m:m>", [](MathElement& e) { std::get<7>(e.node).rows[0].cells.clear(); },
       "OfficeMath matrix requires at least one nonempty row"},
      {"<m:d>" + arg("e") + "</m:d>", [](MathElement& e) { std::get<11>(e.node).begin_character = "(("; },
       "OfficeMath delimiter requires arguments and scalar characters"},
      {"<m:d>" + arg("e") + "</m:d>", [](MathElement& e) { std::get<11>(e.node).arguments.clear(); },
       "OfficeMath delimiter requires arguments and scalar characters"},
      {"<m:acc>" + arg("e") + "</m:acc>", [](MathElement& e) { std::get<12>(e.node).character = "a\u0301"; },
       "OfficeMath accent character must contain at most one Unicode scalar"},
      {"<m:nary>" + arg("e") + "</m:nary>", [](MathElement& e) { std::get<10>(e.node).character = "ab"; },
       "OfficeMath n-ary character must contain at most one Unicode scalar"},
  };
  for (const Case& c : cases) {
    MathElement e = read_element(c.source);
    c.edit(e);
    EXPECT_EQ(written(e), "error: invalid value: " + std::string(c.message));
  }
  CT_OMathPara empty;
  EXPECT_EQ(written(OfficeMathContent(std::in_place_index<1>, empty)),
            "error: invalid value: OfficeMath display requires at least one equation");

  // A model built deeper than any source the readers accept is refused, not followed.
  MathElement deep = read_element("<m:acc><m:e/></m:acc>");
  // Each round moves the tree so far into the m:e of a new accent, so the growing tree is not
  // copied. One accent adds two nested elements, m:acc and m:e: 201 accents give 402 levels, far
  // over 128.
  for (int i = 0; i < 200; ++i) {
    MathElement outer = read_element("<m:acc><m:e/></m:acc>");
    std::get<12>(outer.node).base.expressions.push_back(std::move(deep));
    deep = std::move(outer);
  }
  EXPECT_EQ(written(deep), "error: invalid value: OfficeMath XML nesting exceeds 128 elements");
}

TEST(WriteOfficeMath, Declarations) {
  CT_OMath eq;
  eq.preservation.attributes = {{"xmlns:m", "urn:stale"}, {"xmlns:w", "urn:own"}, {"a", "1"}};
  eq.preservation.inherited_bindings = {{"m", kNs}, {"xml", "urn:x"}, {"w", "urn:w"}, {"", "urn:d"}, {"r", "urn:r"}};
  // With declare set, the canonical m comes first and replaces the stale one, followed by the
  // inherited bindings. Left out are xml, which is a reserved prefix, and the inherited w, because
  // the equation's own xmlns:w overrides it. The empty prefix becomes a plain xmlns. The
  // equation's own attributes come last.
  EXPECT_EQ(written(eq, true),
            "<m:oMath xmlns:m=\"" + kNs + "\" xmlns=\"urn:d\" xmlns:r=\"urn:r\" xmlns:w=\"urn:own\" a=\"1\"></m:oMath>");
  // Without it the inherited bindings are not written. The stale xmlns:m is still dropped, since
  // it would hide the m bound outside.
  EXPECT_EQ(written(eq, false), "<m:oMath xmlns:w=\"urn:own\" a=\"1\"></m:oMath>");
}

TEST(WriteOfficeMathParagraph, PropertiesAndPositions) {
  const std::string ns = " xmlns:m=\"" + kNs + "\"";
  struct Case {
    std::string source;
    std::string expected;
  };
  // The numbers in the comments are their positions. m:oMathParaPr counts as one in the first
  // case, so 2 follows its only equation; the second case has no container, and 2 follows the
  // second equation.
  const std::vector<Case> cases = {
      {"<m:oMathPara" + ns + "><!--0--><m:oMathParaPr><m:jc m:val=\"right\" w:a=\"1\" xmlns:w=\"urn:w\"/>"
       "</m:oMathParaPr><!--1--><m:oMath/><!--2--></m:oMathPara>",
       "<m:oMathPara" + ns + "><!--0--><m:oMathParaPr><m:jc w:a=\"1\" xmlns:w=\"urn:w\" m:val=\"right\"/>"
       "</m:oMathParaPr><!--1--><m:oMath></m:oMath><!--2--></m:oMathPara>"},
      {"<m:oMathPara" + ns + "><!--0--><m:oMath/><!--1--><m:oMath/><!--2--></m:oMathPara>",
       "<m:oMathPara" + ns + "><!--0--><m:oMath></m:oMath><!--1--><m:oMath></m:oMath><!--2--></m:oMathPara>"},
  };
  for (const Case& c : cases) {
    auto para = read_office_math_paragraph(c.source, {});
    ASSERT_TRUE(para.ok()) << para.error().to_string();
    EXPECT_EQ(written(OfficeMathContent(std::in_place_index<1>, *para)), c.expected);
  }
  // A justification set on a display without properties writes them first.
  auto para = read_office_math_paragraph("<m:oMathPara" + ns + "><!--0--><m:oMath/></m:oMathPara>", {});
  ASSERT_TRUE(para.ok());
  // The retained comment was at position 0 in a source without a container, so it belongs in front
  // of the first equation. The new m:oMathParaPr goes before it, unlike in the first case above,
  // where the container follows its comment.
  para->properties.justification = MathJustification::CenterGroup;
  EXPECT_EQ(written(OfficeMathContent(std::in_place_index<1>, *para)),
            "<m:oMathPara" + ns +
                "><m:oMathParaPr><m:jc m:val=\"centerGroup\"/></m:oMathParaPr><!--0--><m:oMath></m:oMath></m:oMathPara>");
}

TEST(CollectPropertyItems, KeepsThePresentSlotsInOrder) {
  // An empty slot and an empty value differ: nullopt slots are skipped, but the brk item has no
  // value and is still kept, since the element has meaning without its attribute.
  const std::optional<MathPropertyItem> slots[] = {std::nullopt, MathPropertyItem{"a", "val", "1"}, std::nullopt,
                                                   MathPropertyItem{"brk", "alnAt", std::nullopt}};
  const std::vector<MathPropertyItem> items = collect_property_items(slots);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].child, "a");
  EXPECT_EQ(items[1].child, "brk");
  EXPECT_FALSE(items[1].value.has_value());
  EXPECT_TRUE(collect_property_items({}).empty());
}

TEST(WriteMathPropertyContainer, Merging) {
  const std::vector<MathPropertyItem> two = {{"a", "val", "1"}, {"b", "val", "2"}};
  Preservation positions;
  // A raw child at position k goes before item k, so 1 falls between the two items. Positions at
  // or past the item count, here 2 and 5, go to the end in order and are not lost.
  positions.raw_children = {{0, "<r0/>"}, {1, "<r1/>"}, {2, "<r2/>"}, {5, "<r5/>"}};
  EXPECT_EQ(container("x", two, positions), "<m:x><r0/><m:a m:val=\"1\"/><r1/><m:b m:val=\"2\"/><r2/><r5/></m:x>");
  Preservation only_raw;
  only_raw.raw_children = {{0, "<r0/>"}, {1, "<r1/>"}};
  EXPECT_EQ(container("x", {}, only_raw), "<m:x><r0/><r1/></m:x>");

  // Codes: a ctrlPr after the typed child; a repeated chr before limLoc.
  Preservation fpr;
  // Unlike the positions above, codes name schema places, and the values fit three per place:
  // m:ctrlPr is second in m:fPr, 3*1+1 = 4. In the next case 3*0+2 = 2 is just after m:chr, the
  // first in m:naryPr.
  fpr.property_raw_children = {{4, "<m:ctrlPr/>"}};
  const std::vector<MathPropertyItem> type = {{"type", "val", "bar"}};
  EXPECT_EQ(container("fPr", type, fpr), "<m:fPr><m:type m:val=\"bar\"/><m:ctrlPr/></m:fPr>");
  Preservation nary;
  nary.property_raw_children = {{2, "<m:chr m:val=\"b\"/>"}};
  const std::vector<MathPropertyItem> chr = {{"chr", "val", "a"}, {"limLoc", "val", "subSup"}};
  EXPECT_EQ(container("naryPr", chr, nary), "<m:naryPr><m:chr m:val=\"a\"/><m:chr m:val=\"b\"/><m:limLoc m:val=\"subSup\"/></m:naryPr>");

  // An item without a value over a source that had one drops it, keeping the rest.
  Preservation brk;
  new_preserved_child(brk, "brk", "<m:brk xmlns:k=\"urn:k\" m:alnAt=\"2\" k:v=\"1\" val=\"3\"/>", m_bindings());
  // alnAt in the m namespace is the value attribute of m:brk, so that one is removed; k:v and the
  // unprefixed val are not the value and stay.
  const std::vector<MathPropertyItem> bare = {{"brk", "alnAt", std::nullopt}};
  EXPECT_EQ(container("rPr", bare, brk), "<m:rPr><m:brk xmlns:k=\"urn:k\" k:v=\"1\" val=\"3\"/></m:rPr>");

  // Only m:mathPr declares the namespace.
  Preservation settings;
  settings.inherited_bindings = {{"w", "urn:w"}};
  EXPECT_EQ(container("mathPr", {}, settings), "<m:mathPr xmlns:m=\"" + kNs + "\" xmlns:w=\"urn:w\"></m:mathPr>");
  EXPECT_EQ(container("oMathParaPr", {}, settings), "<m:oMathParaPr></m:oMathParaPr>");

  std::string out;
  xml::Writer w(out);
  Preservation owner;
  new_preserved_child(owner, "fPr", "<m:fPr/>", m_bindings());
  owner.raw_children = {{0, "<!--0-->"}};
  // The last argument says whether the container is written. With false nothing comes out, not
  // even the raw child at position 0, and the count is 0. With true that child goes first, and the
  // returned 1 is the place the container takes among the positions of its siblings.
  auto k = write_element_property_container(w, "fPr", type, owner, false);
  ASSERT_TRUE(k.ok());
  EXPECT_EQ(*k, 0u);
  EXPECT_EQ(out, "");
  k = write_element_property_container(w, "fPr", type, owner, true);
  ASSERT_TRUE(k.ok());
  EXPECT_EQ(*k, 1u);
  EXPECT_EQ(out, "<!--0--><m:fPr><m:type m:val=\"bar\"/></m:fPr>");
}

}  // namespace office_math_writer_test
}  // namespace tavro::oxml
