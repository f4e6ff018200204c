/*
 * Checks the lookups between math property values and their XML text, and the per-container tables
 * beside them. Enum values go out through math_token and back through the matching parser, with
 * near misses refused. The second test reads the tables of implied values, value attributes and
 * children, and ends with the scalar counter and the bounded decimal parser.
 */
#include "oxml/math/math_property_values.h"

#include <gtest/gtest.h>

namespace tavro::oxml {
namespace math_property_values_test {

TEST(MathPropertyValues, Tokens) {
  EXPECT_EQ(parse_on_off("true"), true);
  EXPECT_EQ(parse_on_off("1"), true);
  EXPECT_EQ(parse_on_off("off"), false);
  for (std::string_view bad : {"True", "yes", ""}) EXPECT_EQ(parse_on_off(bad), std::nullopt) << bad;

  // Every token parses to the value that writes it, and nothing else parses.
  for (uint8_t i = 0; i < 4; ++i) {
    // The loop bound is written by hand: a fifth enumerator in one of these types would go
    // unchecked until the 4 is raised.
    const auto j = static_cast<MathJustification>(i);
    EXPECT_EQ(parse_math_justification(math_token(j)), j);
    const auto t = static_cast<MathFractionType>(i);
    EXPECT_EQ(parse_fraction_type(math_token(t)), t);
    const auto s = static_cast<MathRunStyle>(i);
    EXPECT_EQ(parse_math_style(math_token(s)), s);
  }
  for (uint8_t i = 0; i < 6; ++i) {
    const auto s = static_cast<MathRunScript>(i);
    EXPECT_EQ(parse_math_script(math_token(s)), s);
  }
  EXPECT_EQ(math_token(MathBaseJustification::Bottom), "bottom");
  EXPECT_EQ(parse_math_base_justification("bot"), std::nullopt);
  EXPECT_EQ(parse_math_limit_location("undOvr"), MathLimitLocation::UnderOver);
  EXPECT_EQ(parse_math_script("Fraktur"), std::nullopt);
  EXPECT_EQ(math_token(MathJustification::CenterGroup), "centerGroup");
}

TEST(MathPropertyValues, ImpliedValuesAndTables) {
  EXPECT_EQ(implied_math_property_value("oMathParaPr", "jc"), "centerGroup");
  EXPECT_EQ(implied_math_property_value("mathPr", "lMargin"), "1440");
  EXPECT_EQ(implied_math_property_value("dPr", "begChr"), "");
  EXPECT_EQ(implied_math_property_value("mathPr", "preSp"), std::nullopt);
  EXPECT_EQ(implied_math_property_value("rPr", "lit"), std::nullopt);
  EXPECT_EQ(math_property_value_attribute("rPr", "brk"), "alnAt");
  EXPECT_EQ(math_property_value_attribute("dPr", "grow"), "val");

  // The modelled children of every container stand in its schema order, in order.
  for (std::string_view c : {"rPr", "fPr", "mPr", "dPr", "radPr", "accPr", "sSubPr", "sSupPr", "sPrePr", "sSubSupPr",
                             "naryPr", "limLowPr", "limUppPr", "oMathParaPr", "mathPr"}) {
    const auto schema = math_property_schema_children(c);
    EXPECT_FALSE(schema.empty()) << c;
    // The cursor at only moves forward through the schema order. A known child that is out of
    // order runs it to schema.size(), and the rest of that container's children then fail too.
    size_t at = 0;
    for (std::string_view m : math_property_known_children(c)) {
      while (at < schema.size() && schema[at] != m) ++at;
      EXPECT_LT(at, schema.size()) << c << " " << m;
    }
  }
  EXPECT_EQ(math_property_known_children("mathPr").size(), 13u);
  EXPECT_TRUE(math_property_known_children("box").empty());
  EXPECT_EQ(count_unicode_scalars("a\u0301"), 2u);
  EXPECT_EQ(parse_math_decimal("+12", 65535), 12u);
  EXPECT_EQ(parse_math_decimal("-1", 65535), std::nullopt);
  // The text is one more than the bound, 2^32 - 1, and would wrap to 0 in 32 bits, so the overflow
  // has to be noticed before a result is compared.
  EXPECT_EQ(parse_math_decimal("4294967296", 4294967295u), std::nullopt);
}

}  // namespace math_property_values_test
}  // namespace tavro::oxml
