/*
 * Checks how list numbers become text: a value is rendered under a number format, the number shown
 * for each level of a paragraph is chosen, and the separator beside a number is found. The first
 * test calls the formatter directly with parsed format tokens. The other two build numbering XML,
 * index it and pass a state holding the instance, level and value to functions that append strings
 * to a vector, so both contents and entry count are compared.
 */
#include "layout/paragraph/list_number_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/paragraph/numbering_fixtures.h"

namespace list_number_format_test {

using namespace tavro;
using namespace tavro::layout;
using namespace tavro::layout::numbering_fixtures;

TEST(ListNumberFormat, FormatsValues) {
  struct Case {
    std::uint32_t value;
    const char* format;
    const char* expected;
  };
  // Letters wrap after 26 instead of doubling, so 27 gives "A" and 28 gives "b". Zero has no Roman
  // or letter form and yields an empty string, while decimal accepts the whole 32-bit range.
  const Case cases[] = {
      {0, "decimal", "0"},
      {4294967295u, "decimal", "4294967295"},
      {0, "upperRoman", ""},
      {3999, "upperRoman", "MMMCMXCIX"},
      {14, "lowerRoman", "xiv"},
      {0, "upperLetter", ""},
      {1, "upperLetter", "A"},
      {26, "upperLetter", "Z"},
      {27, "upperLetter", "A"},
      {28, "lowerLetter", "b"},
      {5, "bullet", ""},
      {5, "none", ""},
      // Former faults: Roman numerals past 3999 repeated M without end (a start of two
      // thousand million made a label of two million characters), and formats without
      // a rule gave no number at all.
      {4000, "upperRoman", "4000"},
      {2000000000, "lowerRoman", "2000000000"},
      {3, "ordinal", "3"},
      {12, "chicago", "12"},
      {7, "Decimal", "7"},  // a token kept as read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.value));
    EXPECT_EQ(format_list_number(c.value, oxml::parse_number_format(c.format)), c.expected);
  }
}

TEST(ListNumberFormat, LevelNumbersTakeCountersStartsAndFormats) {
  // Both instances share one abstract definition. Instance 2 overrides only the start of level 0,
  // so its 5 replaces the 3 there and level 1 still begins at "a".
  const oxml::CT_Numbering numbering = numbering_of(
      "<w:abstractNum w:abstractNumId=\"0\">" + level(0, "upperRoman", "%1.", "<w:start w:val=\"3\"/>") +
      level(1, "lowerLetter", "%1.%2.") + level(2, "bullet", "x") + "</w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
      "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/>"
      "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride></w:num>");
  const NumberingIndex index(numbering);
  ListCounters counters;
  struct Case {
    const char* name;
    std::uint32_t num_id;
    bool legal;
    bool counter;  // (num_id, 0) counts 9
    std::vector<std::string> expected;  // levels 0, 1, 2 of a paragraph at level 2 with value 4
  };
  // Level 2 is the paragraph's own level and shows its value 4, not a counter. Its bullet format
  // hides that value unless legal numbering or an unresolved instance makes it decimal.
  const Case cases[] = {
      {"no counter: the start in the level's format", 1, false, false, {"III", "a", ""}},
      {"a counter replaces the start", 1, false, true, {"IX", "a", ""}},
      {"startOverride", 2, false, false, {"V", "a", ""}},
      {"legal numbering: decimal up to the paragraph's level", 1, true, false, {"3", "1", "4"}},
      {"no instance: 0 in decimal", 0, false, false, {"0", "0", "4"}},
      {"a missing instance: 0, formats decimal", 9, false, false, {"0", "0", "4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The map outlives each case. Without clearing, the 9 stored for instance 1 would reach the
    // legal case and give "9" where "3" is expected.
    counters.clear();
    if (c.counter) counters[ListCounterKey{c.num_id, 0}] = 9;
    const NumberingState state{&index, c.num_id, 2, 4, c.legal, &counters};
    std::vector<std::string> numbers;
    // A bullet level still appends an empty string, which keeps positions in the vector equal to
    // level numbers.
    for (std::uint32_t x = 0; x <= 2; ++x) format_level_number(state, x, numbers);
    EXPECT_EQ(numbers, c.expected);
  }
}

TEST(ListNumberFormat, SeparatorsFollowPlaceholders) {
  struct Case {
    const char* name;
    std::string level0;
    std::string level1;
    const char* expected;  // separator of level number 1 for a paragraph at level 1
  };
  // In "%1 - Part %2" the text between the placeholders is " - Part ", which reduces to "-". "%2)"
  // holds no %1, so level 0's "(%1)" supplies ")".
  const Case cases[] = {
      {"between %1 and %2 in the deeper text", "%1.", "%1.%2.", "."},
      {"letters and spaces are dropped", "%1.", "%1 - Part %2", "-"},
      {"falls back to what follows %1 in its own level", "(%1)", "%2)", ")"},
      {"%2 right after %1 falls back too", "%1:", "%1%2", ":"},
      {"nothing anywhere", "%1", "%2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const oxml::CT_Numbering numbering =
        numbering_of("<w:abstractNum w:abstractNumId=\"0\">" + level(0, "decimal", c.level0) +
                     level(1, "decimal", c.level1) + "</w:abstractNum>"
                     "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
    const NumberingIndex index(numbering);
    const NumberingState state{&index, 1, 1, 1, false, nullptr};
    std::vector<std::string> out;
    level_separator(state, 1, out);
    // Exactly one entry is expected, an empty string when no separator exists.
    EXPECT_EQ(out, std::vector<std::string>{c.expected});
  }
}

}  // namespace list_number_format_test
