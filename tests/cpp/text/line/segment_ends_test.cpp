// Tests of src/text/line/detail/segment_ends.cpp: the byte scan must give what the
// line break iterator gives, for every text it takes.
#include "text/line/detail/segment_ends.h"

#include <gtest/gtest.h>
#include <unicode/brkiter.h>

#include <memory>
#include <string>
#include <vector>

namespace tavro::text::detail {
namespace segment_ends_test {

std::unique_ptr<icu::BreakIterator> root_line_iterator() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) it.reset();
  return it;
}

std::vector<std::size_t> by_iterator(icu::BreakIterator* it, std::string_view text) {
  std::vector<std::size_t> ends;
  append_iterator_segment_ends(it, text, ends);
  return ends;
}

TEST(SegmentEnds, ScanAgreesWithTheIteratorOnPlainProse) {
  auto it = root_line_iterator();
  ASSERT_NE(it, nullptr);
  const char* const cases[] = {
      "word",         "two words",    "  leading",      "trailing  ",   "a  b   c",      "end. Next",
      "3.14 and 2,5", "10:30 am",     "a .b",           "x , y",        "list; of: items", "e.g. this",
      "A1 b2 C3",     "1. 2. 3.",     "Chapter 12: Xy", " ",            "   ",             "a",
      "word.",        ". starts",     "a ;b",           "99 bottles.",  "x:y;z,w.v",       "1 .5",          "at ,5 and ;7", "a ,,1",        "x :a",
      "well-known fact", "\"quoted\" word", "it's here", "x - y",   "-a b",         "a -b -1",      "--a",
      "pre- and post-war", "e-mail 2-3",   "rock 'n' roll", "say \"-5\"",  "'-a",          "1-a a-1",      "x--y",
  };
  for (const char* text : cases) {
    std::vector<std::size_t> scanned;
    ASSERT_TRUE(append_plain_segment_ends(text, scanned)) << text;
    EXPECT_EQ(scanned, by_iterator(it.get(), text)) << '"' << text << '"';
  }
}

// Every text of up to six characters over one letter, one digit, a space, the four
// separators, both quotes and the hyphen: each pair, triple and four of classes the
// scan decides on, in every position.
TEST(SegmentEnds, ScanAgreesWithTheIteratorOnEveryShortText) {
  auto it = root_line_iterator();
  ASSERT_NE(it, nullptr);
  const std::string alphabet = "a1 ,.:;'\"-";
  std::vector<std::string> texts = {""};
  for (std::size_t length = 1; length <= 6; ++length) {
    std::vector<std::string> longer;
    for (const std::string& t : texts) {
      if (t.size() + 1 != length) continue;
      for (char c : alphabet) longer.push_back(t + c);
    }
    for (const std::string& text : longer) {
      std::vector<std::size_t> scanned;
      ASSERT_TRUE(append_plain_segment_ends(text, scanned)) << text;
      ASSERT_EQ(scanned, by_iterator(it.get(), text)) << '"' << text << '"';
    }
    texts.insert(texts.end(), longer.begin(), longer.end());
  }
}

TEST(SegmentEnds, TextsBeyondPlainProseGoToTheIterator) {
  auto it = root_line_iterator();
  ASSERT_NE(it, nullptr);
  // Each holds something the scan does not decide on: a tab, brackets, '!', '?', '/',
  // typographic quotes and dashes, non-ASCII letters and spaces.
  const char* const cases[] = {
      "a\tb",   "(aside) text", "why? because", "wow!then", "and/or", "caf\xC3\xA9 au lait",
      "no\u00A0break", "it\xE2\x80\x99s", "\xE2\x80\x9Cquoted\xE2\x80\x9D", "a \xE2\x80\x93 b",
  };
  for (const char* text : cases) {
    std::vector<std::size_t> scanned = {7};
    EXPECT_FALSE(append_plain_segment_ends(text, scanned)) << text;
    EXPECT_EQ(scanned, std::vector<std::size_t>{7}) << "left unchanged: " << text;
    std::vector<std::size_t> ends;
    append_segment_ends(it.get(), text, ends);
    EXPECT_EQ(ends, by_iterator(it.get(), text)) << text;
  }
}

TEST(SegmentEnds, AppendsAfterWhatIsThereAndEndsWithTheLength) {
  auto it = root_line_iterator();
  ASSERT_NE(it, nullptr);
  std::vector<std::size_t> ends = {3};
  append_segment_ends(it.get(), "ab cd", ends);
  EXPECT_EQ(ends, (std::vector<std::size_t>{3, 3, 5}));
  // Without an iterator, and for an empty text, one segment.
  std::vector<std::size_t> whole;
  append_segment_ends(nullptr, "ab cd", whole);
  append_segment_ends(it.get(), "", whole);
  EXPECT_EQ(whole, (std::vector<std::size_t>{5, 0}));
}

}  // namespace segment_ends_test
}  // namespace tavro::text::detail
