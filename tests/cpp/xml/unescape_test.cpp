// Tests of src/xml/unescape.cpp.
#include "xml/unescape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::xml {
namespace unescape_test {

// Runs the two decoders, one for text and one for attribute values, over a shared table and
// compares each with its own column. Errors are flattened into the same kind of string as results,
// so one row can state success or failure. The remaining tests look at what the table cannot show:
// whose memory a returned view points into, and how the smaller helpers answer at their limits.
struct Case {
  std::string_view raw;
  std::string_view plain;       // unescape, or "error(...)"
  std::string_view normalized;  // normalize_attribute_value, or "error(...)"
};

// Copies the value or wraps the error's text, offset included, so that a wrong offset fails a row
// just as a wrong character does.
std::string show(const Result<std::string, Error>& r) {
  return r ? *r : "error(" + r.error().to_string() + ")";
}

TEST(UnescapeTest, Table) {
  // The columns differ where white space stands literally; written as a reference, it is kept in
  // both. Errors give the byte of the '&', so "x&;" fails at 1. Character references are refused
  // for zero, for surrogates such as D800, above 10FFFF, without digits and with a capital X, and
  // a number too long for an integer is refused rather than wrapped. Control character 1 is
  // decoded.
  const std::vector<Case> cases = {
      {"", "", ""},
      {"plain", "plain", "plain"},
      {"&amp;&lt;&gt;&apos;&quot;", "&<>'\"", "&<>'\""},
      {"a&#10;b", "a\nb", "a\nb"},      // a reference to LF stays LF in both
      {"a\nb", "a\nb", "a b"},           // a literal LF becomes a space in attributes
      {"a\tb\rc", "a\tb\rc", "a b c"},
      {"a\r\nb", "a\r\nb", "a b"},       // CR LF counts as one
      {"a\r\rb", "a\r\rb", "a  b"},
      {"&#x41;&#65;&#x1F600;", "AA\xF0\x9F\x98\x80", "AA\xF0\x9F\x98\x80"},
      {"&#xD;&#9;", "\r\t", "\r\t"},
      {"&#1;", "\x01", "\x01"},
      {"&nbsp;", "error(unknown entity &nbsp; at byte 0)", "error(unknown entity &nbsp; at byte 0)"},
      {"x&;", "error(unknown entity &; at byte 1)", "error(unknown entity &; at byte 1)"},
      {"a & b", "error('&' without ';' in escaped text at byte 2)",
       "error('&' without ';' in escaped text at byte 2)"},
      {"&#0;", "error(invalid character reference &#0; at byte 0)",
       "error(invalid character reference &#0; at byte 0)"},
      {"&#xD800;", "error(invalid character reference &#xD800; at byte 0)",
       "error(invalid character reference &#xD800; at byte 0)"},
      {"&#x110000;", "error(invalid character reference &#x110000; at byte 0)",
       "error(invalid character reference &#x110000; at byte 0)"},
      {"&#99999999999999999999;", "error(invalid character reference &#99999999999999999999; at byte 0)",
       "error(invalid character reference &#99999999999999999999; at byte 0)"},
      {"&#x;", "error(invalid character reference &#x; at byte 0)",
       "error(invalid character reference &#x; at byte 0)"},
      {"&#;", "error(invalid character reference &#; at byte 0)",
       "error(invalid character reference &#; at byte 0)"},
      {"&#X41;", "error(invalid character reference &#X41; at byte 0)",
       "error(invalid character reference &#X41; at byte 0)"},
      // Stretches longer than the sixteen-byte search blocks, on both sides of a stop.
      {"0123456789abcdef\t0123456789abcdef&amp;0123456789abcdef\r\n",
       "0123456789abcdef\t0123456789abcdef&0123456789abcdef\r\n",
       "0123456789abcdef 0123456789abcdef&0123456789abcdef "},
      {"0123456789abcdef0123456789abcdef&lt", "error('&' without ';' in escaped text at byte 32)",
       "error('&' without ';' in escaped text at byte 32)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(unescape(c.raw)), c.plain) << c.raw;
    EXPECT_EQ(show(normalize_attribute_value(c.raw)), c.normalized) << c.raw;
  }
}

TEST(UnescapeTest, ViewsAvoidCopiesWhenNothingToDecode) {
  // The old content is there to show that a call replaces the scratch string and does not append
  // to it.
  std::string scratch = "old";
  const std::string_view raw = "no escapes";
  auto v = unescape(raw, scratch);
  ASSERT_TRUE(v.ok());
  // With nothing to decode, the view points into the input itself, so it depends on the input's
  // lifetime and not on scratch.
  EXPECT_EQ(v->data(), raw.data());
  auto n = normalize_attribute_value("a\nb", scratch);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(*n, "a b");
  // Here a character had to change, so the result lives in scratch and holds just as long as that
  // string is left alone.
  EXPECT_EQ(n->data(), scratch.data());
}

TEST(UnescapeTest, Helpers) {
  EXPECT_TRUE(is_predefined_entity("quot"));
  EXPECT_FALSE(is_predefined_entity("nbsp"));
  // The argument is what stands between '&' and ';', with the '#'. 10FFFF is the last code point
  // and still passes; DFFF below is the last surrogate and does not.
  EXPECT_EQ(parse_char_ref("#x10FFFF"), std::optional<char32_t>(0x10FFFF));
  EXPECT_EQ(parse_char_ref("#xDFFF"), std::nullopt);
  EXPECT_EQ(parse_char_ref("amp"), std::nullopt);
  std::string out;
  EXPECT_TRUE(append_reference("lt", out));
  EXPECT_FALSE(append_reference("nbsp", out));
  // The refused name added nothing: out still holds just the character from the call before it.
  EXPECT_EQ(out, "<");
}

}  // namespace unescape_test
}  // namespace tavro::xml
