// Tests of src/document/field/numeric_picture.cpp and detail/decimal_number.cpp.
#include "document/field/numeric_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "document/field/detail/decimal_number.h"

namespace tavro::document {
namespace numeric_picture_test {

struct Case {
  std::string value;
  std::string picture;
  std::string out;  // the text, or the message of the failure
};

void run(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const auto r = format_numeric_picture(c.value, c.picture);
    EXPECT_EQ(r ? *r : error_text(r.error()), c.out) << c.value << " with " << c.picture;
  }
}

constexpr const char* kNotFinite = "numeric field value is not a finite number";
constexpr const char* kSections = "numeric picture has invalid sections or quoting";
constexpr const char* kTokens = "numeric picture contains unsupported tokens";

TEST(FormatNumericPicture, GroupingSectionsAndFill) {
  run({
      {"1234.5", "#,##0.00", "1,234.50"},
      {"-1234.5", "#,##0.00", "-1,234.50"},
      {"-1234.5", "#,##0.00;(#,##0.00)", "(1,234.50)"},
      {"1234567", "#,#", "1,234,567"},
      {"1234567", "#,##0", "1,234,567"},
      {"7", "#,##0", "   7"},  // the fill is not grouped
      // the third section has no placeholder: its unquoted text is the whole result
      {"0", "0.00;-0.00;'zero'", "zero"},
      {"-0", "0.00;-0.00;'zero'", "zero"},
      {"5", "0.00;-0.00;'zero'", "5.00"},
      {"-5", "0.00;-0.00;'zero'", "-5.00"},
      {"-5", "0;'minus'", "minus"},
      {"3", "x", "x"},
      {"7", "000", "007"},
      {"7", "###", "  7"},
      {"15", "$###", "$ 15"},
      {"42", "'Total: '#' units'", "Total: 42 units"},
      {"42", "\"it's \"0", "it's 42"},  // the other quote character is text inside a run
      {"5", "", ""},
      {"-5", "", ""},
      {"-0", "0", "0"},  // a negative zero shows as zero
      {"-0.0", "0.0;(0.0)", "0.0"},
  });
}

TEST(FormatNumericPicture, FractionsAndRounding) {
  run({
      {"0.5", "0.0#", "0.5 "},
      {"1.25", "0.0#", "1.25"},
      {"0.5", "#.##", " .5 "},
      {"0", "#", " "},
      {"0", "0", "0"},
      {"2.5", "0", "2"},        // exact ties go to the even digit
      {"3.5", "0", "4"},
      {"0.125", "0.00", "0.12"},
      {"0.005", "0.00", "0.01"},  // the double lies above the tie
      {"-0.004", "0.00", "-0.00"},  // sign from the value, digits from the rounded magnitude
      {"12.5", "0.", "12."},        // a point after the last placeholder is suffix text
      {"1e21", "0", "1000000000000000000000"},
      {"1e22", "#,##0", "10,000,000,000,000,000,000,000"},
      {"5e-324", "0.00", "0.00"},
      {"1e-400", "0.0", "0.0"},  // below the double range reads as zero
  });
}

TEST(FormatNumericPicture, InsertionsAndLiterals) {
  run({
      {"5551234", "###'-'####", "555-1234"},
      {"12345678", "###'-'####", "1234-5678"},  // the insertion moves with the overflow
      {"123", "###'-'####", "   - 123"},
      {"12.5", "0'|'0.0'x'0", "1|2.5x0"},
      {"50", "0%", "50%"},
      {"0.5", "0%", "0%"},
      {"5", "+0", "+5"},
      {"-5", "+0", "-+5"},  // the minus sign is written before the prefix
  });
}

TEST(FormatNumericPicture, Failures) {
  run({
      {"abc", "0", kNotFinite},
      {" 5", "0", kNotFinite},
      {"1,234", "0", kNotFinite},
      {"", "0", kNotFinite},
      {".", "0", kNotFinite},
      {"1e", "0", kNotFinite},
      {"inf", "0", kNotFinite},
      {"nan", "0", kNotFinite},
      {"1e400", "0", kNotFinite},
      {"-1e99999999999999999999", "0", kNotFinite},
      {"5.", "0", "5"},
      {".5", "0.0", "0.5"},
      {"1e3", "0", "1000"},
      {"+7", "0", "7"},
      {"1", "0;0;0;0", kSections},
      {"1", "0'x", kSections},
      {"1", "0\"x'", kSections},
      {"12", "#.#.#", kTokens},
      {"12", "0x0", kTokens},
      {"12", "0.0,0", kTokens},
      {"12", "0." + std::string(65536, '0'), kTokens},
  });
  // Checks of sections and quoting come before the number's digits are looked at.
  EXPECT_EQ(error_text(format_numeric_picture("x", "0;0;0;0").error()), kNotFinite);
}

TEST(FormatNumericPicture, LongestFractionIsWritten) {
  const auto r = format_numeric_picture("0.5", "0." + std::string(65535, '0'));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->size(), 65537u);
  EXPECT_EQ(r->substr(0, 4), "0.50");
}

TEST(UnquotePictureText, DropsQuotesOfEitherKind) {
  EXPECT_EQ(unquote_picture_text("'a\"b'c\"d'e\""), "a\"bcd'e");
  EXPECT_EQ(unquote_picture_text("''"), "");
  EXPECT_EQ(unquote_picture_text("$"), "$");
}

TEST(ParseDecimalNumber, FormAndRange) {
  using detail::parse_decimal_number;
  EXPECT_EQ(parse_decimal_number("0.1"), 0.1);
  EXPECT_EQ(parse_decimal_number("-2.5E+2"), -250.0);
  EXPECT_TRUE(std::signbit(*parse_decimal_number("-0")));
  EXPECT_TRUE(std::signbit(*parse_decimal_number("-1e-999")));
  EXPECT_EQ(*parse_decimal_number("-1e999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(*parse_decimal_number("0.000e999999"), 0.0);
  for (const char* bad : {"", "+", "-", ".", "1e+", "1.2.3", "1 ", "0x10", "--1", "1e3.5"})
    EXPECT_FALSE(parse_decimal_number(bad)) << bad;
}

}  // namespace numeric_picture_test
}  // namespace tavro::document
