// Tests of src/oxml/table/table_width.cpp.
#include "oxml/table/table_width.h"

#include <gtest/gtest.h>

namespace tavro::oxml {
namespace table_width_test {

// Cases run through parse_table_measurement one by one. The two error texts mark different
// failures: "unsupported" is for a number with a point in it that cannot be read as a whole
// number, such as 2.5 or .0, and "invalid" is for text that is no measurement or does not fit an
// int32_t.
TEST(TableMeasurement, Table) {
  struct Case {
    std::string_view text;
    // nullopt means the text must be refused, and only then is the error text compared.
    std::optional<int32_t> value;
    std::string_view error;
  };
  // A percentage is scaled by 50, so 12.5% gives 625. A unit is converted at 1440 to the inch, so
  // 2.5cm is 2.5 / 2.54 * 1440 = 1417.3, read as 1417. The lowest int32_t is written as a
  // subtraction because 2147483648 on its own does not fit that type.
  const Case cases[] = {
      {"1440", 1440, ""},
      {"1440.00", 1440, ""},
      {"1440.0", 1440, ""},
      {"-15", -15, ""},
      {"+7", 7, ""},
      {"2147483647", 2147483647, ""},
      {"-2147483648", -2147483647 - 1, ""},
      {"1440.", std::nullopt, "invalid value: unsupported table measurement: 1440."},
      {".0", std::nullopt, "invalid value: unsupported table measurement: .0"},
      {"2.5", std::nullopt, "invalid value: unsupported table measurement: 2.5"},
      {"1440.5", std::nullopt, "invalid value: unsupported table measurement: 1440.5"},
      {"1.0.0", std::nullopt, "invalid value: unsupported table measurement: 1.0.0"},
      // A unit or a percent sign: twips, or fiftieths of a percent.
      {"50%", 2500, ""},
      {"12.5%", 625, ""},
      {"1in", 1440, ""},
      {"2.5cm", 1417, ""},
      {"5%x", std::nullopt, "invalid value: invalid table measurement: 5%x"},
      {"%", std::nullopt, "invalid value: invalid ST_Percentage: %"},
      {"1.in", std::nullopt, "invalid value: invalid ST_UniversalMeasure: 1.in"},
      {"", std::nullopt, "invalid value: invalid table measurement: "},
      {"-", std::nullopt, "invalid value: invalid table measurement: -"},
      {" 5", std::nullopt, "invalid value: invalid table measurement:  5"},
      {"2147483648", std::nullopt, "invalid value: invalid table measurement: 2147483648"},
      {"-2147483649", std::nullopt, "invalid value: invalid table measurement: -2147483649"},
      {"-.0", std::nullopt, "invalid value: invalid table measurement: -.0"},
  };
  for (const Case& c : cases) {
    auto r = parse_table_measurement(c.text);
    if (c.value) {
      // The message is built only when the assertion fails, so error() is not called on a result
      // that holds a value.
      ASSERT_TRUE(r) << c.text << ": " << r.error().to_string();
      EXPECT_EQ(*r, *c.value) << c.text;
    } else {
      ASSERT_FALSE(r) << c.text;
      EXPECT_EQ(r.error().to_string(), c.error) << c.text;
    }
  }
}

TEST(TableWidth, ReadsWordAttributesAndKeepsTheRest) {
  // The reader gets the text of the start tag without its angle brackets, then the prefixes that
  // count as Word's, then the namespace bindings known to the caller.
  auto pct = read_table_width("w:tblW w:w=\"5000\" w:type=\"pct\"", {"w"}, {});
  ASSERT_TRUE(pct);
  // A plain number is not scaled by its type: 5000 with pct stays 5000. Only a percent sign in the
  // text itself leads to scaling.
  EXPECT_EQ(pct->w, 5000);
  EXPECT_EQ(pct->width_type, "pct");
  EXPECT_TRUE(pct->extra_attributes.empty());

  // A missing width reads as 0 and a missing type as dxa. The two flags are what tells this apart
  // from a tag that spells out those same values.
  auto bare = read_table_width("w:tblW", {"w"}, {});
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->w, 0);
  EXPECT_EQ(bare->width_type, "dxa");
  EXPECT_TRUE(bare->w_absent && bare->type_absent);  // so that neither is written

  // Unprefixed and foreign attributes are not the width; they are kept, and a foreign
  // prefix declared by the caller's bindings comes with its declaration.
  auto kept = read_table_width("w:tcW w=\"9\" x:w=\"3\" w:w=\"1440.0\" w:type=\"weird\" w:type=\"dxa\"", {"w"},
                               {{"x", "urn:x"}});
  ASSERT_FALSE(kept);  // a repeated attribute is malformed
  EXPECT_EQ(kept.error().kind(), xml::OxmlError::Kind::XmlAttr);

  // The names w, x:w and w:w count as three different attributes, so this is no repeat. Only w:w
  // supplies the width.
  auto extra = read_table_width("w:tcW w=\"9\" x:w=\"3\" w:w=\"1440.0\" w:type=\"nil\"", {"w"}, {{"x", "urn:x"}});
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->w, 1440);
  EXPECT_EQ(extra->width_type, "nil");
  EXPECT_EQ(extra->extra_attributes,
            (std::vector<ExtraAttribute>{{"w", "9", false}, {"x:w", "3", false}, {"xmlns:x", "urn:x", false}}));

  // Values are decoded; an unused value must decode too.
  auto decoded = read_table_width("w:tblW w:type=\"p&amp;t\"", {"w"}, {});
  ASSERT_TRUE(decoded);
  // The type is kept as free text and is not checked against a list of known types.
  EXPECT_EQ(decoded->width_type, "p&t");
  // The byte 0xFF cannot occur in UTF-8, so decoding this value must fail.
  auto bad_utf8 = read_table_width("w:tblW other=\"\xff\"", {"w"}, {});
  ASSERT_FALSE(bad_utf8);
  EXPECT_EQ(bad_utf8.error().kind(), xml::OxmlError::Kind::Utf8);

  // A percentage or a unit is read and kept as written, with what it was read as; a
  // plain number keeps nothing.
  auto percent = read_table_width("w:tblW w:w=\"50%\" w:type=\"pct\"", {"w"}, {});
  ASSERT_TRUE(percent);
  EXPECT_EQ(percent->w, 2500);
  EXPECT_EQ(percent->written, (WrittenTableWidth{"50%", 2500, "pct"}));
  auto unit = read_table_width("w:tcW w:w=\"2.5cm\" w:w=\"3\"", {"w"}, {});
  // The repeat is refused even though the first w:w had already been given a readable value.
  ASSERT_FALSE(unit);  // repeated
  // The type comes before the width here and still ends up in the record. 3mm is 3 / 25.4 * 1440 =
  // 170.08, read as 170.
  auto later = read_table_width("w:tcW w:type=\"dxa\" w:w=\"3mm\"", {"w"}, {});
  ASSERT_TRUE(later);
  EXPECT_EQ(later->written, (WrittenTableWidth{"3mm", 170, "dxa"}));
  EXPECT_FALSE(pct->written);
  auto half = read_table_width("w:tblW w:w=\"1440.5\"", {"w"}, {});
  ASSERT_FALSE(half);
  EXPECT_EQ(half.error().to_string(), "invalid value: unsupported table measurement: 1440.5");
}

TEST(TableWidth, MarginEdgeWidth) {
  auto w = read_margin_edge_width("w:top w:type=\"nil\" w:w=\"0\"", {"w"});
  ASSERT_TRUE(w);
  EXPECT_EQ(*w, Twips{0});
  auto pct = read_margin_edge_width("w:top w:w=\"108.0\" w:type=\"pct\"", {"w"});
  ASSERT_TRUE(pct);
  EXPECT_EQ(*pct, Twips{108});
  auto none = read_margin_edge_width("w:top w=\"5\" w:type=\"dxa\"", {"w"});
  ASSERT_TRUE(none);
  // The outer result was checked above; this looks at the optional inside it. The unprefixed w
  // does not count as the width.
  EXPECT_FALSE(*none);
  auto bad = read_margin_edge_width("w:top w:w=\"x\"", {"w"});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "invalid value: invalid table measurement: x");
}

}  // namespace table_width_test
}  // namespace tavro::oxml
