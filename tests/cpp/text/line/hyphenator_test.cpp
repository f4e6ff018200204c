// Tests of src/text/line/hyphenator.cpp.
#include "text/line/hyphenator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::text {
namespace hyphenator_test {

struct Case {
  HyphenationLanguage language;
  std::u32string word;
  std::vector<std::size_t> splits;
};

TEST(HyphenatorTest, WordsOfTheFourLanguages) {
  using L = HyphenationLanguage;
  const std::vector<Case> cases = {
      {L::English, U"hyphenation", {2, 6}},
      {L::English, U"Hyphenation", {2, 6}},  // case does not matter
      {L::English, U"table", {2}},
      {L::English, U"tables", {2}},          // three characters must stay after a split
      {L::English, U"a", {}},
      {L::German, U"Silbentrennung", {3, 6, 10}},
      {L::French, U"élégance", {3}},
      {L::Spanish, U"constitucional", {4, 6, 8, 11}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hyphenate_word(c.language, c.word), c.splits);
  }
}

}  // namespace hyphenator_test
}  // namespace tavro::text
