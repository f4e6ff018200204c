// Tests of src/xml/forbidden_character.cpp.
#include "xml/forbidden_character.h"

#include <gtest/gtest.h>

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

}  // namespace forbidden_character_test
}  // namespace tavro::xml
