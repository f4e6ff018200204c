/*
 * Checks how a page number turns into text, first in the form its section gives it and then with
 * the switches of a field applied. Instructions go through the real parser, number_switches_of
 * draws the picture and formats out of the result, and page_number_field_text applies them to a
 * page label. Where no switch can be applied, the page's own text is the fallback.
 */
#include "layout/fields/page_number_text.h"

#include <gtest/gtest.h>

#include <string>

#include "oxml/field/field_instruction.h"

namespace page_number_text_test {

using namespace tavro;
using namespace tavro::layout;

// The format goes through the parser by name, so unknown names such as "someday" can be tested as
// well.
PageNumberLabel page(std::uint64_t number, const char* format = "decimal") {
  return {number, oxml::parse_number_format(format)};
}

TEST(PageNumberText, APageShowsItsNumberInItsSectionsForm) {
  struct Case {
    std::uint64_t number;
    const char* format;
    const char* expected;
  };
  // The Roman case reads M, CM, XC, IV for 1994. The last number exceeds 32 bits, so it would come
  // out wrong if the label narrowed it.
  const Case cases[] = {
      {4, "decimal", "4"},
      {100, "decimal", "100"},
      {4, "lowerRoman", "iv"},
      {1994, "upperRoman", "MCMXCIV"},
      {4000, "upperRoman", "4000"},  // no Roman numeral past 3999: no runaway texts
      {0, "lowerRoman", "0"},        // a start of 0 still shows a number
      {3, "upperLetter", "C"},
      {0, "lowerLetter", "0"},
      {7, "numberInDash", "- 7 -"},
      {5, "bullet", "5"},
      {5, "none", "5"},
      {6, "chicago", "6"},           // forms without a rule: decimal
      {9, "someday", "9"},
      {5000000000ull, "lowerRoman", "5000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " " + c.format);
    EXPECT_EQ(page_label_text(page(c.number, c.format)), c.expected);
  }
}

TEST(PageNumberText, FieldSwitchesOverThePagesNumber) {
  struct Case {
    const char* instruction;
    PageNumberLabel page;
    const char* expected;
  };
  // A number form starts again from the number: 14 on an upperRoman page with Arabic is "14". A
  // case form works on the finished text: 4 in lowerRoman is "iv", and Upper makes it "IV". The
  // spelling of the switch sets the letter case, as in roman and ROMAN. Alphabetic runs on after
  // z, so 27 is "aa" and 28 "ab". Where a picture and a number form meet, the number form decides:
  // "vii", not "7".
  const Case cases[] = {
      {"PAGE", page(14), "14"},
      {"PAGE", page(14, "lowerRoman"), "xiv"},
      {"PAGE \\* roman", page(14), "xiv"},
      {"PAGE \\* ROMAN", page(14), "XIV"},
      {"PAGE \\* alphabetic", page(28), "ab"},
      {"PAGE \\* ALPHABETIC", page(3), "C"},
      {"PAGE \\* Arabic", page(14, "upperRoman"), "14"},  // a number form replaces the page's
      {"PAGE \\* ArabicDash", page(14), "- 14 -"},
      {"PAGE \\* ordinal", page(2), "2nd"},
      {"PAGE \\* Upper", page(4, "lowerRoman"), "IV"},     // a case form changes the page's text
      {"PAGE \\* MERGEFORMAT", page(4, "lowerRoman"), "iv"},
      {"PAGE \\* roman \\* Upper", page(9), "IX"},
      {"PAGE \\# \"000\"", page(7), "007"},
      {"PAGE \\# \"0\" \\* roman", page(7, "upperLetter"), "vii"},
      {"NUMPAGES \\# \"#,##0\"", page(1234), "1,234"},
      {"PAGEREF x \\h \\* ROMAN", page(3, "lowerRoman"), "III"},
      // Switches that cannot apply leave the page's own text.
      {"PAGE \\* nonsense", page(4, "lowerRoman"), "iv"},
      {"PAGE \\* roman", page(4000), "4000"},
      {"PAGE \\# \"0.0.0\"", page(4), "4"},
      {"PAGE \\*", page(4), "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    const text::NumberSwitches switches = number_switches_of(oxml::parse_field_instruction(c.instruction));
    EXPECT_EQ(page_number_field_text(c.page, switches), c.expected);
  }
}

// The order of formats matters because a case form changes text that a number form has produced. A
// picture standing between two formats must not disturb that order.
TEST(PageNumberText, OnlyTheFirstPictureCountsAndFormatsKeepTheirOrder) {
  const text::NumberSwitches switches =
      number_switches_of(oxml::parse_field_instruction("PAGE \\# \"00\" \\* roman \\# \"000\" \\* Upper"));
  ASSERT_TRUE(switches.picture);
  EXPECT_EQ(*switches.picture, "00");
  EXPECT_EQ(switches.formats, (std::vector<std::string>{"roman", "Upper"}));
}

}  // namespace page_number_text_test
