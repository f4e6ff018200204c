// Tests of src/xml/forbidden_character.cpp.
#include "xml/forbidden_character.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>

#include "xml/writer.h"

namespace tavro::xml {
namespace forbidden_character_test {

TEST(ForbiddenCharacter, TheFirstOneLeftOutIsRefused) {
  struct Case {
    std::string_view text;
    std::string_view attribute;
    std::string_view message;  // empty: accepted
  };
  const Case cases[] = {
      {"plain \t\n\r text", "tab\tand\nbreaks", ""},
      {"a\x01" "b", "", "invalid value: text holds U+0001, a character XML 1.0 does not allow"},
      {"", "\x1F", "invalid value: text holds U+001F, a character XML 1.0 does not allow"},
      // The attribute is written before the text: its character is the first met.
      {"\xEF\xBF\xBE", "\x02", "invalid value: text holds U+0002, a character XML 1.0 does not allow"},
      {"\xEF\xBF\xBE", "", "invalid value: text holds U+FFFE, a character XML 1.0 does not allow"},
      {"ok", "\xEF\xBF\xBF", "invalid value: text holds U+FFFF, a character XML 1.0 does not allow"},
  };
  for (const Case& c : cases) {
    std::string out;
    Writer w(out);
    w.begin_tag("x");
    w.attribute("v", c.attribute);
    w.finish_start();
    w.text(c.text);
    w.end("x");
    const auto r = refuse_forbidden_character(w);
    if (c.message.empty()) {
      EXPECT_TRUE(r.ok()) << c.text;
    } else {
      ASSERT_FALSE(r.ok()) << c.text;
      EXPECT_EQ(r.error().kind(), OxmlError::Kind::InvalidValue);
      EXPECT_EQ(r.error().to_string(), c.message);
    }
  }
}

TEST(ForbiddenCharacter, FoundInTextBeforeWriting) {
  EXPECT_EQ(find_forbidden_character("tab\t line\n cr\r \xE2\x82\xAC"), std::nullopt);
  EXPECT_EQ(find_forbidden_character("a\x0B" "b\x01"), U'\x0B');
  EXPECT_EQ(find_forbidden_character(std::string_view("\0", 1)), U'\0');
  EXPECT_EQ(find_forbidden_character("x\xEF\xBF\xBF"), U'\xFFFF');
  EXPECT_EQ(forbidden_character_text(U'\x01'), "text holds U+0001, a character XML 1.0 does not allow");
}

// The scan before writing and the writer's leaving out are two paths over one rule.
TEST(ForbiddenCharacter, FoundAsTheWriterLeavesItOut) {
  const std::string_view texts[] = {
      "", "plain", "\t\n\r", "\x7F\xC2\x80", "\xEF\xBF\xBD", "\xEF\xBF\xBE", "a\xEF\xBF", "\xEF\xBFx\x1F",
      "\xE2\x82\xAC\x02", "<&>\x0C", std::string_view("\0x", 2),
  };
  for (const std::string_view text : texts) {
    std::string out;
    Writer w(out);
    w.text(text);
    EXPECT_EQ(find_forbidden_character(text), w.forbidden_character()) << text;
  }
}

// Long texts are passed over sixteen bytes at a time: a forbidden character at any place
// of a long text, and one whose bytes straddle two blocks, are found where the rule
// finds it, the first of two first.
TEST(ForbiddenCharacter, FoundAtEveryPlaceOfALongText) {
  const std::string_view pieces[] = {"\x01", "\x1F", std::string_view("\0", 1), "\xEF\xBF\xBE", "\xEF\xBF\xBF"};
  const char32_t found[] = {U'\x01', U'\x1F', U'\0', U'\xFFFE', U'\xFFFF'};
  for (size_t k = 0; k < std::size(pieces); ++k) {
    for (size_t at = 0; at < 40; ++at) {
      std::string text(40, 'a');
      text.replace(at, 0, pieces[k]);
      EXPECT_EQ(find_forbidden_character(text), found[k]) << k << " at " << at;
      text += "\x02";
      EXPECT_EQ(find_forbidden_character(text), found[k]) << k << " at " << at << ", another after";
    }
  }
  // Allowed bytes that look alike: 0xEF leading other characters, tab, line feed,
  // carriage return and the bytes of other multi-byte characters, at every offset.
  for (size_t at = 0; at < 20; ++at) {
    std::string text(at, 'b');
    for (int i = 0; i < 6; ++i) text += "\xEF\xBF\xBD\t\n\r\xE2\x82\xAC\xEF\xBB\xBF";
    EXPECT_EQ(find_forbidden_character(text), std::nullopt) << at;
  }
}

}  // namespace forbidden_character_test
}  // namespace tavro::xml
