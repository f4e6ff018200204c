// The settings part's m:mathPr: the values it types (bare children included), where
// everything else is kept, the errors, and writing typed values back over the source.
#include "oxml/settings/math_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/writer.h"

namespace tavro::oxml {
namespace math_properties_test {

// The namespace constant is turned into a std::string so that the tests can join it to literals
// with +.
const std::string kM = std::string(kMathNamespace);

// Binds m on the element itself, which is why callers can pass no inherited bindings to
// read_math_properties.
std::string math_pr(std::string_view children) {
  return "<m:mathPr xmlns:m=\"" + kM + "\">" + std::string(children) + "</m:mathPr>";
}

// A failed read is recorded without stopping the test, and a default model is returned so that *p
// is not taken from an error.
CT_MathPr read(std::string_view children) {
  auto p = read_math_properties(math_pr(children), {});
  EXPECT_TRUE(p.ok()) << p.error().to_string();
  return p.ok() ? *p : CT_MathPr{};
}

// The writer appends to out, so the text is taken only after write_math_properties returns. A
// failure is recorded, and whatever was written by then is returned.
std::string write(const CT_MathPr& props) {
  std::string out;
  xml::Writer w(out);
  auto r = write_math_properties(w, props);
  EXPECT_TRUE(r.ok()) << r.error().to_string();
  return out;
}

TEST(MathProperties, ValuesAndBareChildren) {
  const CT_MathPr empty = read("");
  // Only preservation is copied across, so the comparison fails if an empty element sets another
  // compared value.
  CT_MathPr none;
  none.preservation = empty.preservation;  // the element's own declaration of m
  EXPECT_EQ(empty, none);
  // Mixes bare children with valued ones, because a bare child must read as its default and not as
  // absent: a bare m:lMargin gives 1440, while m:rMargin with "+20" gives 20.
  const CT_MathPr p = read(
      "<m:mathFont m:val=\"Cambria Math\"/><m:smallFrac/><m:dispDef m:val=\"off\"/><m:lMargin/>"
      "<m:rMargin m:val=\"+20\"/><m:defJc/><m:preSp m:val=\"5\"/><m:postSp m:val=\"6\"/>"
      "<m:interSp m:val=\"7\"/><m:intraSp m:val=\"8\"/><m:wrapIndent/><m:intLim m:val=\"undOvr\"/><m:naryLim/>");
  EXPECT_EQ(p.math_font, "Cambria Math");
  EXPECT_EQ(p.small_frac, true);
  EXPECT_EQ(p.disp_def, false);
  EXPECT_EQ(p.l_margin, 1440u);
  EXPECT_EQ(p.r_margin, 20u);
  EXPECT_EQ(p.def_jc, MathJustification::CenterGroup);
  EXPECT_EQ(p.pre_sp, 5u);
  EXPECT_EQ(p.post_sp, 6u);
  EXPECT_EQ(p.inter_sp, 7u);
  EXPECT_EQ(p.intra_sp, 8u);
  EXPECT_EQ(p.wrap_indent, 1440u);
  EXPECT_EQ(p.int_lim, MathLimitLocation::UnderOver);
  EXPECT_EQ(p.nary_lim, MathLimitLocation::UnderOver);
  // A child that became a typed value must not be kept as raw bytes too, or it would have two
  // sources when written.
  EXPECT_TRUE(p.preservation.property_raw_children.empty());
}

// Children the values cannot hold keep their bytes with a position code: 0 before any
// schema child, 3J+1 at child J, 3J+2 after it or for a repeat.
TEST(MathProperties, KeptChildrenAndTheirCodes) {
  struct Case {
    std::string_view children;
    std::vector<MathRawChild> kept;
  };
  // J counts from 0 in schema order: m:mathFont is 0, m:brkBin 1, m:smallFrac 3, m:defJc 7. An
  // unreadable m:defJc therefore gets 3*7+1 = 22, while a repeat after a good one gets 3*7+2 = 23.
  // An unknown element takes its code from the schema child before it, so after m:wrapRight (13)
  // it gets 41.
  const Case cases[] = {
      {"<m:defJc m:val=\"left\"/><m:defJc m:val=\"right\"/>", {{23, "<m:defJc m:val=\"right\"/>"}}},
      {"<m:brkBin m:val=\"before\"/><m:smallFrac/>", {{4, "<m:brkBin m:val=\"before\"/>"}}},
      {"<x:y xmlns:x=\"urn:x\"/><m:smallFrac/>", {{0, "<x:y xmlns:x=\"urn:x\"/>"}}},
      {"<m:smallFrac/><x:y xmlns:x=\"urn:x\"/>", {{11, "<x:y xmlns:x=\"urn:x\"/>"}}},
      {"<m:preSp/>", {{25, "<m:preSp/>"}}},
      {"<m:mathFont m:val=\"\"/>", {{1, "<m:mathFont m:val=\"\"/>"}}},
      {"<m:wrapRight/><m:unknown/>", {{40, "<m:wrapRight/>"}, {41, "<m:unknown/>"}}},
      // Values the model cannot take: an unprefixed val, a bad token, a number too large.
      {"<m:defJc val=\"left\"/>", {{22, "<m:defJc val=\"left\"/>"}}},
      {"<m:intLim m:val=\"over\"/>", {{43, "<m:intLim m:val=\"over\"/>"}}},
      {"<m:lMargin m:val=\"4294967296\"/>", {{16, "<m:lMargin m:val=\"4294967296\"/>"}}},
  };
  for (const Case& c : cases) {
    const CT_MathPr p = read(c.children);
    EXPECT_EQ(p.preservation.property_raw_children, c.kept) << c.children;
  }
  // The first occurrence supplies the typed value, and the repeat is only kept as bytes.
  const CT_MathPr repeat = read("<m:defJc m:val=\"left\"/><m:defJc m:val=\"right\"/>");
  EXPECT_EQ(repeat.def_jc, MathJustification::Left);
  // Unlike the margins, a bare m:preSp has no default, so the value stays unset.
  EXPECT_FALSE(read("<m:preSp/>").pre_sp);
}

TEST(MathProperties, Errors) {
  struct Case {
    std::string raw;
    std::string error;
  };
  // A different binding of m is reported as a conflict, on the root or on a nested child. Where m
  // is not rebound, a wrong local name or namespace is reported as a missing element.
  const Case cases[] = {
      {"<m:mathPr xmlns:m=\"urn:other\"/>", "invalid value: OfficeMath source conflicts with the canonical m prefix"},
      {math_pr("<m:x xmlns:m=\"urn:other\"/>"),
       "invalid value: OfficeMath source conflicts with the canonical m prefix"},
      {"<m:oMathParaPr xmlns:m=\"" + kM + "\"/>", "missing required element: m:mathPr"},
      {"<x:mathPr xmlns:x=\"urn:x\"/>", "missing required element: m:mathPr"},
  };
  for (const Case& c : cases) {
    auto p = read_math_properties(c.raw, {});
    // Stops the test here, since the next line reads an error that exists only on failure.
    ASSERT_FALSE(p.ok()) << c.raw;
    EXPECT_EQ(p.error().to_string(), c.error) << c.raw;
  }
  // The math prefix may come from the settings root.
  auto inherited = read_math_properties("<m:mathPr><m:smallFrac/></m:mathPr>", {{"m", kM}});
  ASSERT_TRUE(inherited.ok()) << inherited.error().to_string();
  EXPECT_EQ(inherited->small_frac, true);
}

TEST(MathProperties, Writing) {
  // Built without a source, so the writer has to supply the m declaration itself. The value is
  // written out in full although a bare m:naryLim would read the same.
  CT_MathPr only;
  only.nary_lim = MathLimitLocation::UnderOver;
  EXPECT_EQ(write(only), "<m:mathPr xmlns:m=\"" + kM + "\"><m:naryLim m:val=\"undOvr\"/></m:mathPr>");

  // Edited values go over their sources; kept children return at their places.
  CT_MathPr p = read(
      "<m:brkBin m:val=\"before\"/><m:smallFrac x:a=\"1\" xmlns:x=\"urn:x\"/><m:defJc m:val=\"left\"/>"
      "<m:defJc m:val=\"right\"/>");
  // The source element is bare, so m:val is added after its existing attributes, and the foreign
  // x:a and its declaration stay.
  p.small_frac = false;
  // Changes only the first m:defJc. The repeat is a kept child and still reads "right" in the
  // output.
  p.def_jc = MathJustification::Center;
  // This child has no source element, so it goes in at its schema place, between m:smallFrac (3)
  // and m:defJc (7). Zero is a set value and must be written, not treated as unset.
  p.l_margin = 0;
  const std::string out = write(p);
  EXPECT_EQ(out, "<m:mathPr xmlns:m=\"" + kM +
                     "\"><m:brkBin m:val=\"before\"/><m:smallFrac x:a=\"1\" xmlns:x=\"urn:x\" m:val=\"0\"/>"
                     "<m:lMargin m:val=\"0\"/><m:defJc m:val=\"center\"/><m:defJc m:val=\"right\"/></m:mathPr>");
  auto again = read_math_properties(out, {});
  ASSERT_TRUE(again.ok()) << again.error().to_string();
  EXPECT_EQ(again->small_frac, false);
  EXPECT_EQ(again->def_jc, MathJustification::Center);
  EXPECT_EQ(again->l_margin, 0u);
  // The codes come from schema positions, not from counting siblings, so the added m:lMargin
  // leaves 4 for m:brkBin and 23 for the repeated m:defJc.
  EXPECT_EQ(again->preservation.property_raw_children, p.preservation.property_raw_children);
}

TEST(MathProperties, ParseOptionalU32) {
  struct Case {
    std::optional<std::string_view> text;
    std::optional<uint32_t> want;
  };
  // One leading plus is accepted, but a sign without digits, a minus or trailing text gives no
  // value. 4294967295 is the largest 32-bit value, and one more must be refused rather than wrap
  // to 0.
  const Case cases[] = {
      {std::nullopt, std::nullopt}, {"", std::nullopt}, {"+", std::nullopt},        {"-1", std::nullopt},
      {"1x", std::nullopt},         {"0", 0u},          {"+7", 7u},                 {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_optional_u32(c.text), c.want) << c.text.value_or("(none)");
}

}  // namespace math_properties_test
}  // namespace tavro::oxml
