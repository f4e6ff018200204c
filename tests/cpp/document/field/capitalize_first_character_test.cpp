// Tests of src/document/field/capitalize_first_character.cpp.
#include "document/field/capitalize_first_character.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/unicode.h"
#include "core/utf8.h"

namespace tavro::document {
namespace capitalize_first_character_test {

// Decodes the first character as a caller does.
std::string capitalize(std::string_view text) {
  size_t end = 0;
  const std::optional<char32_t> first = decode_utf8(text, end);
  return capitalize_first_character(*first, text.substr(end));
}

TEST(CapitalizeFirstCharacter, Table) {
  struct Case {
    std::string text;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"hello world", "Hello world"},
      {"Hello world", "Hello world"},
      {"a", "A"},
      {"z", "Z"},
      {"hELLO", "HELLO"},           // the rest is not examined for case
      {"éa", "Éa"},
      {"\u00DFe", "SSe"},           // one-to-many: one character longer
      {"\uFB01x", "FIx"},           // the fi ligature
      {"\u00B5m", "\u039Cm"},       // micro sign to capital mu
      {"\u0390", "\u0399\u0308\u0301"},  // three characters
      {"i\u0307", "I\u0307"},       // no Turkish or Lithuanian rule
      {"\u0131x", "Ix"},            // dotless i
      {"\u01C6x", "\u01C4x"},       // dž to its upper case, not its title case
      {"1abc", "1abc"},
      {" abc", " abc"},
      {"@a", "@a"},
      {"`a", "`a"},                 // the characters beside the letters stay
      {"{a", "{a"},
      {"\u00AA", "\u00AA"},         // below the short path's end, no mapping
      {"\u4E2D\u6587", "\u4E2D\u6587"},  // no case
      {"ab\xff", "Ab\xff"},         // the rest is copied byte for byte
  };
  for (const Case& c : cases) EXPECT_EQ(capitalize(c.text), c.out) << c.text;
}

// The short path below U+00B5 agrees with the full mapping.
TEST(CapitalizeFirstCharacter, ShortPathAgreesWithTheFullMapping) {
  for (char32_t c = 1; c < 0xB6; ++c) {
    std::string encoded;
    append_utf8(encoded, c);
    EXPECT_EQ(capitalize_first_character(c, "q"), to_upper_full(encoded) + "q") << static_cast<uint32_t>(c);
  }
}

}  // namespace capitalize_first_character_test
}  // namespace tavro::document
