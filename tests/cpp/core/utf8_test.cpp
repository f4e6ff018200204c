/*
 * Checks UTF-8 validation with its fault positions and messages, then decoding, encoding and lossy
 * repair. A fault is described by the count of valid bytes before it and, unless the input just
 * ended too soon, the length of the bad sequence.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

namespace tavro {
namespace utf8_test {

TEST(Utf8, Validation) {
  // A len of -1 means that no error length is expected, because more bytes could still complete
  // the sequence. Rows that are ok ignore up_to and len.
  const struct { std::string_view in; bool ok; size_t up_to; int len; } cases[] = {
      {"", true, 0, 0},
      {"plain ascii text longer than eight", true, 0, 0},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true, 0, 0},
      {"ab\xFF", false, 2, 1},            // invalid lead
      {"a\xC0\x80", false, 1, 1},         // overlong
      {"\xED\xA0\x80", false, 0, 1},      // surrogate
      {"\xF4\x90\x80\x80", false, 0, 1},  // above U+10FFFF
      {"\xE2\x82x", false, 0, 2},         // valid prefix then a bad byte
      {"abc\xE2\x82", false, 3, -1},      // truncated at the end
      // The ASCII before a fault is stepped over by words, then by bytes.
      {"abcdefghij\xFF", false, 10, 1},
      {"abcdefgh\xC3\xA9xy\xC3", false, 12, -1},
      {"w:p\xC3\xA9w:tbl", true, 0, 0},
  };
  for (const auto& c : cases) {
    auto r = validate_utf8(c.in);
    EXPECT_EQ(r.ok(), c.ok);
    if (!c.ok && !r.ok()) {
      EXPECT_EQ(r.error().valid_up_to, c.up_to);
      if (c.len < 0) EXPECT_FALSE(r.error().error_len.has_value());
      else EXPECT_EQ(r.error().error_len, c.len);
    }
  }
  EXPECT_EQ(error_text(validate_utf8("ab\xFF").error()), "invalid utf-8 sequence of 1 bytes from index 2");
  EXPECT_EQ(error_text(validate_utf8("abc\xE2\x82").error()), "incomplete utf-8 byte sequence from index 3");
}

TEST(Utf8, DecodeEncodeRoundTrip) {
  for (char32_t c : {U'a', U'\u00e9', U'\u20ac', U'\U0001F600', U'\U0010FFFF'}) {
    std::string s;
    append_utf8(s, c);
    size_t pos = 0;
    EXPECT_EQ(decode_utf8(s, pos), c);
    EXPECT_EQ(pos, s.size());
  }
  std::string s;
  // A surrogate has no UTF-8 form, so U+FFFD is appended in its place.
  append_utf8(s, 0xD800);
  EXPECT_EQ(s, "\xEF\xBF\xBD");
  size_t pos = 0;
  // A failed decode leaves pos where it was, so a caller that loops must step on by itself.
  EXPECT_FALSE(decode_utf8("\xC3", pos).has_value());
  EXPECT_EQ(pos, 0u);
  // The cut-off pair E2 82 gives one U+FFFD, not one for each byte.
  EXPECT_EQ(utf8_lossy("a\xFF\xE2\x82z"), "a\xEF\xBF\xBD\xEF\xBF\xBDz");
}

}  // namespace utf8_test
}  // namespace tavro
