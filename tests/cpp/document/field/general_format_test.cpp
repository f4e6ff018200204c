// Tests of src/document/field/general_format.cpp.
#include "document/field/general_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::document {
namespace general_format_test {

constexpr const char* kInteger = "general numeric format requires a positive integer";
constexpr const char* kRoman = "Roman format supports values from 1 through 3999";

TEST(ApplyGeneralFormat, Table) {
  struct Case {
    std::string text;
    std::string argument;
    std::string out;  // the text, or the message of the failure
  };
  const std::vector<Case> cases = {
      // Roman numerals: the exact capitals choose the upper-case form.
      {"4", "Roman", "iv"},
      {"4", "ROMAN", "IV"},
      {"4", "roMAN", "iv"},
      {"1994", "ROMAN", "MCMXCIV"},
      {"3999", "ROMAN", "MMMCMXCIX"},
      {"4000", "roman", kRoman},
      {"0", "roman", kInteger},
      {"-3", "roman", kInteger},
      // Letter numbers.
      {"1", "ALPHABETIC", "A"},
      {"26", "ALPHABETIC", "Z"},
      {"27", "ALPHABETIC", "AA"},
      {"28", "ALPHABETIC", "AB"},
      {"52", "ALPHABETIC", "AZ"},
      {"53", "ALPHABETIC", "BA"},
      {"702", "ALPHABETIC", "ZZ"},
      {"703", "Alphabetic", "aaa"},
      {"4294967295", "ALPHABETIC", "MWLQKWU"},
      // Arabic and ordinals.
      {" +007 ", "arabic", "7"},
      {"1", "Ordinal", "1st"},
      {"2", "ordinal", "2nd"},
      {"3", "ordinal", "3rd"},
      {"4", "ordinal", "4th"},
      {"11", "ordinal", "11th"},
      {"12", "ordinal", "12th"},
      {"13", "ordinal", "13th"},
      {"21", "ordinal", "21st"},
      {"112", "ordinal", "112th"},
      {"", "arabic", kInteger},
      {"+", "arabic", kInteger},
      {"++1", "arabic", kInteger},
      {"1.0", "arabic", kInteger},
      {"1,000", "arabic", kInteger},
      {"4294967296", "arabic", kInteger},
      {"\u30004\u3000", "arabic", "4"},  // Unicode White_Space is trimmed
      // Case changes.
      {"hello  world", "Caps", "Hello  World"},
      {"a\u00a0b\tc", "caps", "A\u00a0B\tC"},
      {"hello world", "FirstCap", "Hello world"},
      {"\u00dfa", "firstcap", "SSa"},  // a full mapping may give several characters
      {"stra\u00dfe", "Upper", "STRASSE"},
      {"\u0130STANBUL", "lower", "i\u0307stanbul"},
      {"ABC", "LOWER", "abc"},
      {"", "caps", ""},
      {"\xff" "abc", "caps", "\xff" "abc"},  // bytes that are not UTF-8 stay as they are
      // Formats that change nothing, and unknown ones.
      {"x", "MERGEFORMAT", "x"},
      {"x", "charformat", "x"},
      {"x", "CardText", "general format cardtext is unsupported"},
      {"x", "", "general format  is unsupported"},
      {"x", "\u00c9", "general format \u00c9 is unsupported"},  // only ASCII letters fold
  };
  for (const Case& c : cases) {
    const auto r = apply_general_format(c.text, c.argument);
    EXPECT_EQ(r ? *r : error_text(r.error()), c.out) << c.text << " with " << c.argument;
  }
}

TEST(FormatAlphabeticNumber, EveryLengthBoundary) {
  // 26, 26 + 26^2, ... are the last numbers of each length.
  uint64_t last = 0, power = 1;
  for (size_t length = 1; length <= 6; ++length) {
    power *= 26;
    last += power;
    EXPECT_EQ(format_alphabetic_number(static_cast<uint32_t>(last), true), std::string(length, 'Z'));
    EXPECT_EQ(format_alphabetic_number(static_cast<uint32_t>(last + 1), false), std::string(length + 1, 'a'));
  }
}

}  // namespace general_format_test
}  // namespace tavro::document
