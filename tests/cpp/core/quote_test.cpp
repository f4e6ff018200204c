#include "core/quote.h"

#include <gtest/gtest.h>

namespace tavro {
namespace quote_test {

TEST(QuotedForm, Table) {
  const struct { const char* in; const char* out; } cases[] = {
      {"", R"("")"},
      {"abc", R"("abc")"},
      {"it's", R"("it's")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\t\r\n", R"("\t\r\n")"},
      {"\x01\x7f", R"("\u{1}\u{7f}")"},
      {"e\xCC\x81", R"("e\u{301}")"},          // combining acute accent
      {"\xC2\xAD", R"("\u{ad}")"},             // soft hyphen (format character)
      {"\xC2\xA0", R"("\u{a0}")"},             // no-break space
      {"\xE2\x80\xA8", R"("\u{2028}")"},       // line separator
      {"\xC3\xA9\xE4\xB8\xAD", "\"\xC3\xA9\xE4\xB8\xAD\""},  // printable non-ASCII stays
      {"\xFF", "\"\xEF\xBF\xBD\""},            // invalid byte shows as U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(quoted_form(c.in), c.out) << c.in;
  EXPECT_EQ(quoted_form(std::string_view("a\0b", 3)), R"("a\0b")");
}

}  // namespace quote_test
}  // namespace tavro
