// Tests of src/document/field/field_comparison.cpp.
#include "document/field/field_comparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::document {
namespace field_comparison_test {

TEST(CompareFieldOperands, Table) {
  struct Case {
    std::string left, op, right;
    ComparisonOutcome outcome;
  };
  constexpr auto T = ComparisonOutcome::True;
  constexpr auto F = ComparisonOutcome::False;
  constexpr auto U = ComparisonOutcome::UnsupportedOperator;
  const std::vector<Case> cases = {
      {"9", "<", "10", T},      // numbers
      {"9a", "<", "10a", F},    // texts byte by byte
      {"-0", "=", "0", F},      // total order
      {"-0", "<", "0", T},
      {"0", ">", "-0", T},
      {"-0", "<=", "-0.0", T},
      {"Apple", "=", "apple", T},  // lower-cased texts
      {"Apple", "=", "a*e", T},    // wildcards ignore case
      {"a.c", "=", "a?c", T},
      {"abc", "=", "a.c", F},      // a dot in the pattern is literal
      {"abc", "<>", "a*", F},
      {"abd", "<>", "a*c", T},
      {"x", "=>", "x", U},
      {"x", "==", "x", U},
      {"x", "", "x", U},
      {"1e3", "=", "1000", T},
      {"inf", "=", "INF", T},      // through the lower-cased texts, not as numbers
      {"1e999", "=", "1E999", T},  // infinite values compare as texts
      {"1e999", ">", "5", F},      // "1e999" sorts before "5"
      {" 5", "=", "5", F},
      {"5.", "=", ".5e1", T},
      {"STRASSE", "=", "stra\u00dfe", F},
      {"\u00c4rger", "=", "\u00e4RGER", T},
      {"b", ">", "A", T},
      {"ab", "<", "abc", T},  // a prefix sorts first
      {"\u00e9", ">", "z", T},   // bytes, not collation
      {"2", ">=", "2", T},
      {"3", "<=", "2", F},
      {"*", "=", "*", T},
      {"", "=", "*", T},
      {"", "=", "?", F},
  };
  for (const Case& c : cases)
    EXPECT_EQ(compare_field_operands(c.left, c.op, c.right), c.outcome) << c.left << " " << c.op << " " << c.right;
}

TEST(WildcardPatternMatches, Table) {
  struct Case {
    std::string pattern, text;
    bool match;
  };
  const std::vector<Case> cases = {
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"**", "abc", true},
      {"?", "", false},
      {"?", "\u00e9", true},  // one character, several bytes
      {"?", "a\n", false},
      {"a*", "a\nb", true},   // line breaks too
      {"?\n?", "a\nb", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXcYb", false},
      {"*ab", "aab", true},
      {"ab*", "ab", true},
      {"a*a", "a", false},  // the first and last pieces may not overlap
      {"a*a", "aa", true},
      {"*a?c*", "xxabcx", true},
      {"*a?c*", "xxacx", false},
      {"*?a?*", "ba", false},
      {"*?a?*", "bab", true},
      {"*aab*", "aaab", true},  // the leftmost match of a piece after a false start
      {"*abab*", "abaabab", true},
      {"*a*a*a*b", std::string(200, 'a'), false},
      {"*a*a*a*b", std::string(200, 'a') + "b", true},
      {"H?LLO", "hello", true},
      {"\u00c4*", "\u00e4rger", true},
      {"stra\u00dfe", "STRASSE", false},  // simple folding keeps one character one
      {"[a]", "[a]", true},
      {"(a|b)+", "(A|B)+", true},
      {"\xff*", "\xff" "a", true},  // bytes that are not UTF-8 stand for themselves
      {"\xfe", "\xff", false},
      // Pieces with '?' are looked for through their longest literal run.
      {"*?b?*", "abab", true},
      {"*??ab?*", "aabaabab", true},
      {"*b??*", "aabb", false},
      {"*b??*c", "abbaxc", true},
      {"*???*", "ab", false},
      {"*a?b*ab", "aabab", true},
      {"\xff", "\u00ff", false},
  };
  for (const Case& c : cases) EXPECT_EQ(wildcard_pattern_matches(c.pattern, c.text), c.match) << c.pattern;
}

TEST(EvaluateFieldCondition, NamesTheFieldOfAnUnsupportedOperator) {
  EXPECT_EQ(evaluate_field_condition("IF", "1", "=", "1").value(), true);
  EXPECT_EQ(evaluate_field_condition("IF", "1", "<>", "1").value(), false);
  const auto r = evaluate_field_condition("IF", "1", "=>", "1");
  ASSERT_FALSE(r);
  EXPECT_EQ(field_diagnostic_text(r.error()), "IF operator => is unsupported, stored display retained");
  EXPECT_EQ(error_text(evaluate_field_condition("SKIPIF", "a", "!", "b").error()), "SKIPIF operator ! is unsupported");
}

// A long hostile pair is matched without backtracking; the answer is what matters
// here, the bound is stated in the header.
TEST(WildcardPatternMatches, ManyStarsOverALongText) {
  std::string pattern;
  for (int i = 0; i < 2000; ++i) pattern += "*a";
  pattern += "*b";
  EXPECT_FALSE(wildcard_pattern_matches(pattern, std::string(100000, 'a')));
  EXPECT_TRUE(wildcard_pattern_matches(pattern, std::string(100000, 'a') + "b"));
  EXPECT_FALSE(wildcard_pattern_matches("*" + std::string(50000, '?') + "b*", std::string(100000, 'a')));
}

// Pieces with '?' between literals: the plain dynamic-programming match is the
// reference, over texts whose literal runs are common, where checking each place of
// the longest run whole would take |text| x |piece|.
TEST(WildcardPatternMatches, PiecesWithAnyOneAgreeWithTheReference) {
  const auto reference = [](std::string_view p, std::string_view t) -> bool {
    std::vector<std::vector<bool>> m(p.size() + 1, std::vector<bool>(t.size() + 1, false));
    m[0][0] = true;
    for (size_t i = 1; i <= p.size(); ++i)
      for (size_t j = 0; j <= t.size(); ++j) {
        if (p[i - 1] == '*') m[i][j] = m[i - 1][j] || (j > 0 && m[i][j - 1]);
        else if (j > 0) m[i][j] = m[i - 1][j - 1] && (p[i - 1] == '?' || p[i - 1] == t[j - 1]);
      }
    return m[p.size()][t.size()];
  };
  const std::vector<std::string> patterns = {
      "*a?a*", "*a?b*", "*ab?ba*", "*??a?a??*", "a*b?b*a", "*a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?b*",
      "*?a??b?*?", "??*a?*", "*a?*?a*", "*" + std::string(70, 'a') + "?" + std::string(70, 'a') + "*",
  };
  const std::vector<std::string> texts = {
      "", "a", "aa", "aaa", "aba", "abba", "ababab", "aabbaabbaa", std::string(150, 'a'),
      std::string(150, 'a') + "b" + std::string(10, 'a'), std::string(141, 'a') + "b" + std::string(141, 'a'),
      std::string(70, 'a') + "b" + std::string(70, 'a'), std::string(70, 'a') + "bc" + std::string(70, 'a'),
  };
  for (const std::string& p : patterns)
    for (const std::string& t : texts) EXPECT_EQ(wildcard_pattern_matches(p, t), reference(p, t)) << p << " / " << t;
}

// A core of '?' and literals past kMaxWildcardCore characters is not matched, so
// hostile pieces cost no more than a pass over the text; '?' at a piece's ends only
// need room and never count towards the core.
TEST(WildcardPatternMatches, LongCoresAreBounded) {
  std::string core = "a";
  while (core.size() < kMaxWildcardCore - 1) core += "?a";
  ASSERT_EQ(core.size(), kMaxWildcardCore - 1);
  const std::string text = std::string(60000, 'a');
  EXPECT_TRUE(wildcard_pattern_matches("*" + core + "*", text));
  EXPECT_FALSE(wildcard_pattern_matches("*" + core + "b*", text));
  EXPECT_TRUE(wildcard_pattern_matches("*" + core + "b*", text + "b"));
  EXPECT_FALSE(wildcard_pattern_matches("*" + core + "?a*", text));  // one past the limit
  EXPECT_TRUE(wildcard_pattern_matches("*" + std::string(5000, '?') + "a" + std::string(5000, '?') + "*", text));
}

}  // namespace field_comparison_test
}  // namespace tavro::document
