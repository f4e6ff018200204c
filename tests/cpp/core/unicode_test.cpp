/*
 * Checks the white space set, the trims, the ASCII helpers and the full case mappings. Much of the
 * input is chosen to be left alone: invisible characters outside the set, letters beyond ASCII and
 * invalid UTF-8.
 */
#include "core/unicode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <utility>

#include "core/ascii.h"

namespace tavro {
namespace unicode_test {

TEST(Unicode, WhiteSpaceSet) {
  const char32_t white[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680,
                            0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c : white) EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<uint32_t>(c);
  // U+200B, U+FEFF and U+180E show nothing on screen but lack Unicode's White_Space property, so
  // trimming must not eat them.
  const char32_t not_white[] = {'a', 0x00, 0x1F, 0x200B, 0xFEFF, 0x180E};
  for (char32_t c : not_white) EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<uint32_t>(c);
}

TEST(Unicode, Trim) {
  EXPECT_EQ(trim_white_space("  a b\t\n"), "a b");
  EXPECT_EQ(trim_white_space("\xE3\x80\x80x\xC2\xA0"), "x");  // ideographic and no-break space
  EXPECT_EQ(trim_white_space_start(" x "), "x ");
  EXPECT_EQ(trim_white_space_end(" x "), " x");
  EXPECT_EQ(trim_white_space("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");  // zero width space is not white
  EXPECT_EQ(trim_white_space(" \xFF "), "\xFF");  // stops at invalid bytes
  // Empty text counts as all white space, while is_ascii_digits below refuses empty text.
  EXPECT_TRUE(is_all_white_space(""));
  EXPECT_TRUE(is_all_white_space(" \r\n"));
  EXPECT_FALSE(is_all_white_space(" . "));
}

TEST(Ascii, CaseFolding) {
  EXPECT_TRUE(equals_ignore_ascii_case("Word/Document.XML", "word/document.xml"));
  EXPECT_FALSE(equals_ignore_ascii_case("\xC3\x89", "\xC3\xA9"));  // only ASCII folds
  EXPECT_EQ(ascii_lowercase("ABC-\xC3\x89"), "abc-\xC3\x89");
}

TEST(Ascii, UnsignedPlainDecimal) {
  // A point needs a digit on each side and may occur once. Signs, exponents and the Arabic-Indic
  // digit one (D9 A1) are refused.
  const std::pair<std::string_view, bool> cases[] = {
      {"0", true},   {"12", true},  {"0.5", true},  {"10.25", true}, {"", false},    {".5", false},
      {"5.", false}, {"+5", false}, {"-5", false},  {"1.2.3", false}, {"1e3", false}, {"\xD9\xA1", false},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(is_unsigned_plain_decimal(text), want) << text;
  EXPECT_FALSE(is_ascii_digits(""));
  EXPECT_TRUE(is_ascii_digits("0123456789"));
}

TEST(Unicode, FullCaseMappings) {
  // A full mapping may change the length: one sharp s becomes two letters, and U+0130 becomes i
  // plus a combining dot.
  EXPECT_EQ(to_upper_full("stra\u00dfe"), "STRASSE");
  EXPECT_EQ(to_lower_full("\u0130STANBUL"), "i\u0307stanbul");
  EXPECT_EQ(to_lower_full("\u0391\u0392 AB"), "\u03b1\u03b2 ab");
  // The valid A stays uppercase too: a fault anywhere returns the whole text unmapped.
  EXPECT_EQ(to_lower_full("A\xc3"), "A\xc3");  // invalid UTF-8 comes back unchanged
  EXPECT_EQ(to_upper_full("a\xc3"), "a\xc3");
}

}  // namespace unicode_test
}  // namespace tavro
