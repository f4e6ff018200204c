/*
 * Checks how a math element held as raw XML text is split, named and judged. The caller passes the
 * namespace bindings in force around the element, and the element's own declarations override
 * them, so names are matched by namespace and not by prefix. The scan yields attributes, child
 * pieces and the bindings for those children; the property tests then sort a container's children
 * into modelled and retained ones and test single values. Larger tests run tables of cases and
 * print the raw XML on failure.
 */
#include "oxml/math/retained_math_element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math_test_support.h"
#include "oxml/math/math_property_values.h"

namespace tavro::oxml {
namespace retained_math_element_test {

using math_test::m_bindings;
// A std::string, so that it can be joined with literals by + when the sources below are built.
const std::string kNs = std::string(kMathNamespace);

// The inherited bindings are reported just as passed in, while the child bindings have the
// element's own declarations applied: the outer m pair goes and the inner one is added at the end.
// The comparisons depend on that order.
TEST(ScanRetainedMathElement, PartsOfAnElement) {
  auto s = scan_retained_math_element(
      "<m:f xmlns:m=\"" + kNs + "\"><m:num><m:r/></m:num>\n  <!--c--><m:den/>a&amp;b<![CDATA[<]]></m:f>",
      {{"m", "urn:outer"}, {"w", "urn:w"}});
  ASSERT_TRUE(s.ok()) << s.error().to_string();
  EXPECT_EQ(s->preservation.attributes, (std::vector<std::pair<std::string, std::string>>{{"xmlns:m", kNs}}));
  EXPECT_EQ(s->preservation.inherited_bindings, (MathBindings{{"m", "urn:outer"}, {"w", "urn:w"}}));
  EXPECT_EQ(s->child_bindings, (MathBindings{{"w", "urn:w"}, {"m", kNs}}));
  // Blank text is dropped; other character data stays whole, references and CDATA in it.
  EXPECT_EQ(s->children, (std::vector<std::string>{"<m:num><m:r/></m:num>", "<!--c-->", "<m:den/>",
                                                   "a&amp;b<![CDATA[<]]>"}));

  // Attribute values come back decoded, &lt; as <, whereas children above keep their source
  // spelling.
  auto empty = scan_retained_math_element("<m:e a=\"&lt;\"/>", {});
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->children.empty());
  EXPECT_EQ(empty->preservation.attributes, (std::vector<std::pair<std::string, std::string>>{{"a", "<"}}));

  // Input without an element is an error for the scan, though the name lookup below accepts bare
  // text and gives no name.
  for (std::string_view bad : {"", "only text"}) {
    auto e = scan_retained_math_element(bad, {});
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(e.error().to_string(), "missing required element: OfficeMath element");
  }
  auto dup = scan_retained_math_element("<m:e a=\"1\" a=\"2\"/>", {});
  ASSERT_FALSE(dup.ok());
  EXPECT_EQ(dup.error().kind(), xml::OxmlError::Kind::XmlAttr);
}

TEST(ResolveMathElementName, Bindings) {
  struct Case {
    std::string raw;
    MathBindings bindings;
    // The local name if the first element is in the math namespace, otherwise nullopt; neither
    // outcome is an error.
    std::optional<std::string> local;
  };
  // An own declaration beats a passed binding: with xmlns:m="urn:a" the name m:oMath no longer
  // resolves, although m_bindings() binds m. An unprefixed name resolves only if the empty prefix
  // is bound to the math namespace. A leading comment is skipped.
  const std::vector<Case> cases = {
      {"<q:oMath xmlns:q=\"" + kNs + "\"/>", {}, "oMath"},
      {"<m:oMath/>", {{"m", "urn:other"}}, std::nullopt},
      {"<m:oMath xmlns:m=\"urn:a\" xmlns:m2=\"urn:b\"/>", m_bindings(), std::nullopt},
      {"<oMath/>", {{"", kNs}}, "oMath"},
      {"<oMath/>", m_bindings(), std::nullopt},
      {"<!--c--><m:r/>", m_bindings(), "r"},
      {"text", m_bindings(), std::nullopt},
  };
  for (const Case& c : cases) {
    auto name = resolve_math_element_name(c.raw, c.bindings);
    ASSERT_TRUE(name.ok()) << c.raw;
    EXPECT_EQ(*name, c.local) << c.raw;
  }
  // The check a part makes of its own m:mathPr: the name in the namespace, any prefix.
  for (const Case& c : cases) {
    const auto checked = check_canonical_math_prefix(c.raw, c.bindings, "oMath");
    // The m:r case does resolve, but to another name, so the check has to fail there too.
    const bool is_omath = c.local == std::optional<std::string>("oMath");
    EXPECT_EQ(checked.ok(), is_omath) << c.raw;
    if (!is_omath && !checked.ok()) {
      EXPECT_EQ(checked.error().to_string(), "missing required element: m:oMath") << c.raw;
    }
  }

  // A declaration repeated on the way down leaves one pair, the inner one, last.
  auto s = scan_retained_math_element("<a xmlns:m=\"urn:inner\"/>", {{"m", "urn:outer"}, {"w", "urn:w"}});
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->child_bindings, (MathBindings{{"w", "urn:w"}, {"m", "urn:inner"}}));
}

// Sorts a container's children into modelled ones, listed by name, and retained ones, each kept as
// raw text with a code for its place among the known children.
TEST(ReadRetainedPropertyContainer, PositionCodes) {
  struct Case {
    std::string container;
    std::string raw;
    std::vector<std::string> modelled;
    std::vector<MathRawChild> retained;
  };
  // The codes fit three per known child, counted from 0 in schema order: 3i+1 for known child i
  // itself when retained, 3i+2 for what follows it, and 0 before the first. In m:rPr, m:aln has i
  // = 5 and gets 16, the foreign element after it 17, and the repeated m:sty, i = 3, gets 11. A
  // repeat is thus retained, not modelled. An element that isn't the named container yields two
  // empty lists and no error.
  const std::vector<Case> cases = {
      {"rPr", "<m:rPr><m:sty m:val=\"b\"/><m:aln/><w:rFonts xmlns:w=\"urn:w\"/><m:sty/></m:rPr>", {"sty"},
       {{16, "<m:aln/>"}, {17, "<w:rFonts xmlns:w=\"urn:w\"/>"}, {11, "<m:sty/>"}}},
      {"fPr", "<m:fPr><m:ctrlPr/></m:fPr>", {}, {{4, "<m:ctrlPr/>"}}},
      {"limLowPr", "<m:limLowPr><m:ctrlPr/></m:limLowPr>", {}, {{1, "<m:ctrlPr/>"}}},
      {"naryPr", "<x:y xmlns:x=\"urn:x\"/>", {}, {}},
      {"dPr", "<m:dPr><x:y xmlns:x=\"urn:x\"/><m:endChr/><!--c--><m:unknown/></m:dPr>", {"endChr"},
       {{0, "<x:y xmlns:x=\"urn:x\"/>"}, {8, "<!--c-->"}, {8, "<m:unknown/>"}}},
  };
  for (const Case& c : cases) {
    auto p = read_retained_property_container(c.raw, m_bindings(), c.container,
                                              math_property_known_children(c.container));
    ASSERT_TRUE(p.ok()) << c.raw << ": " << p.error().to_string();
    std::vector<std::string> names;
    for (const PreservedChild& m : p->modeled_children) names.push_back(m.name);
    EXPECT_EQ(names, c.modelled) << c.raw;
    EXPECT_EQ(p->property_raw_children, c.retained) << c.raw;
  }
}

// A refused value is a false result, not an error, so the ok() assertion holds for refused cases
// as well.
TEST(CheckMathPropertyChild, Values) {
  struct Case {
    std::string container;
    std::string child;
    std::string raw;
    bool accepted;
  };
  // Limits belong to the child: alnAt runs from 1 to 255, and 65536 is too large for rSp but not
  // for cSp. Some children may omit the value, such as chr and lMargin, while preSp may not. A
  // second attribute with the local name val refuses the child whatever its prefix, but w:other
  // does no harm. Tokens are case-sensitive, so Fraktur is refused.
  const std::vector<Case> cases = {
      {"rPr", "brk", "<m:brk/>", true},
      {"rPr", "brk", "<m:brk m:alnAt=\"+7\"/>", true},
      {"rPr", "brk", "<m:brk m:alnAt=\"255\"/>", true},
      {"rPr", "brk", "<m:brk m:alnAt=\"0\"/>", false},
      {"rPr", "brk", "<m:brk m:alnAt=\"256\"/>", false},
      {"accPr", "chr", "<m:chr/>", true},
      {"accPr", "chr", "<m:chr m:val=\"\"/>", true},
      {"accPr", "chr", "<m:chr m:val=\"ab\"/>", false},
      {"mPr", "rSp", "<m:rSp m:val=\"65536\"/>", false},
      {"mPr", "cSp", "<m:cSp m:val=\"65536\"/>", true},
      {"rPr", "sty", "<m:sty m:val=\"b\" val=\"b\"/>", false},
      {"rPr", "sty", "<m:sty m:val=\"b\" w:val=\"b\" xmlns:w=\"urn:w\"/>", false},
      {"rPr", "sty", "<m:sty m:val=\"b\" w:other=\"1\" xmlns:w=\"urn:w\"/>", true},
      {"rPr", "sty", "<q:sty q:val=\"p\" xmlns:q=\"" + kNs + "\"/>", true},
      {"rPr", "scr", "<m:scr m:val=\"Fraktur\"/>", false},
      {"rPr", "scr", "<m:scr m:val=\"double-struck\"/>", true},
      {"mathPr", "preSp", "<m:preSp/>", false},
      {"mathPr", "lMargin", "<m:lMargin/>", true},
      {"mathPr", "mathFont", "<m:mathFont m:val=\"\"/>", false},
      // Former bug: the value attributes were counted by the text after the last colon
      // but replaced by the one after the first, so the writer left one standing.
      {"oMathParaPr", "jc", "<m:jc m:x:val=\"left\" m:val=\"right\"/>", true},
      {"fPr", "other", "<m:other val=\"anything\"/>", false},
      {"fPr", "other", "<m:other m:val=\"anything\"/>", true},
  };
  for (const Case& c : cases) {
    auto ok = check_math_property_child(c.container, c.child, c.raw, m_bindings());
    ASSERT_TRUE(ok.ok()) << c.raw;
    EXPECT_EQ(*ok, c.accepted) << c.container << " " << c.raw;
  }
}

TEST(MathPropertyChildValues, OnOffAndAttributes) {
  // EXPECT and not ASSERT, because the fatal macros return without a value and can't be used in a
  // lambda that returns one.
  const auto on_off = [](const std::string& raw) {
    auto v = read_on_off_property_child(raw, m_bindings(), "degHide");
    EXPECT_TRUE(v.ok());
    return v.ok() ? *v : std::nullopt;
  };
  EXPECT_EQ(on_off("<m:radPr><m:degHide/></m:radPr>"), true);
  EXPECT_EQ(on_off("<m:radPr><m:degHide m:val=\"off\"/></m:radPr>"), false);
  // An unknown token gives the same nullopt as an absent child, so callers can't tell the two
  // apart by the value.
  EXPECT_EQ(on_off("<m:radPr><m:degHide m:val=\"yes\"/></m:radPr>"), std::nullopt);
  EXPECT_EQ(on_off("<m:radPr/>"), std::nullopt);

  // An unprefixed attribute is in no namespace, so val="a" is passed over for q:val, even though
  // it comes first.
  auto v = math_attribute_value("<q:x xmlns:q=\"" + kNs + "\" val=\"a\" q:val=\"b\"/>", {}, "val");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(*v, "b");
  v = math_attribute_value("<m:x val=\"a\"/>", m_bindings(), "val");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(*v, std::nullopt);
}

}  // namespace retained_math_element_test
}  // namespace tavro::oxml
