// Tests of src/document/field/formula.cpp.
#include "document/field/formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tavro::document {
namespace formula_test {

// Evaluates formulas given as text and compares the printed number or the failure message with
// tables, then checks how separate arguments are joined into such a text. The tables cover
// precedence and number printing, which fault is reported when several are possible, and the exact
// limits on nesting, tokens and bytes. The helper evaluate folds value and error into one string,
// so a row can expect either. Messages that several rows share are constants, and the limit
// messages are written out where they are expected.
constexpr const char* kOperand = "formula requires a numeric operand";
constexpr const char* kNumber = "formula contains an invalid or out-of-range number";
constexpr const char* kRange = "formula result is outside the finite numeric range";
constexpr const char* kTrailing = "formula contains unsupported or trailing syntax";
constexpr const char* kFunction = "formula functions are unsupported";
constexpr const char* kDivide = "formula divides by zero";
constexpr const char* kUnclosed = "formula has an unclosed parenthesis";

std::string evaluate(std::string_view formula) {
  const auto r = evaluate_formula(formula);
  return r ? *r : error_text(r.error());
}

// Zero times gives an empty string. The limit tests use this to build inputs that stand exactly at
// a limit or one past it.
std::string repeat(std::string_view piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Powers group from the right, so 2^3^2 is 2^9 = 512, and as a sign binds first, 2^-2^2 is
// 2^((-2)^2) = 16. Subtraction and division group from the left: 64 / 4 / 2 is 16 / 2 = 8. Each
// percent sign divides by 100, and a comparison yields 1 or 0 that can be used as a number, so (1
// < 2) < 3 compares 1 with 3.
TEST(EvaluateFormula, PrecedenceSignsAndPercent) {
  // Commas inside a number are dropped wherever they stand, so 1,2,3 reads as 123. Results print
  // with up to 15 significant digits, which turns 2.9999999999999996 into 3 and fills the end of
  // 2^70 with zeros, but the whole numbers 2^62 and 2^63 keep every digit. A negative zero prints
  // without its sign.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"10 / 4", "2.5"},
      {"2^3^2", "512"},
      {"-2^2", "4"},  // a sign binds tighter than ^
      {"2^-2", "0.25"},
      {"2^-2^2", "16"},
      {"--5", "5"},
      {"+ + 5", "5"},
      {"-+-5", "5"},
      {"10 - 2 - 3", "5"},
      {"64 / 4 / 2", "8"},
      {"2 * 3 ^ 2", "18"},
      {"50%", "0.5"},
      {"(10 + 10)%", "0.2"},
      {"5%%", "0.0005"},
      {"5 % %", "0.0005"},
      {"-50%", "-0.5"},
      {"1,234.5 + 0.5", "1235"},
      {"1,2,3", "123"},
      {".5 + 5.", "5.5"},
      {"1 < 2", "1"},
      {"2 <> 2", "0"},
      {"2 >= 2", "1"},
      {"1 + 1 = 2", "1"},
      {"(1 < 2) < 3", "1"},
      {"(1 < 2) + (3 > 4)", "1"},
      {"\t1\n+\r2 ", "3"},
      {"-0", "0"},
      {"0 * -1", "0"},
      {"0.1 + 0.2", "0.3"},
      {"1 / 3", "0.333333333333333"},
      {"100 / 7", "14.2857142857143"},
      {"1 / 10^20", "0.00000000000000000001"},
      {"2^70", "1180591620717410000000"},
      {"2^62", "4611686018427387904"},
      {"2^63", "9223372036854775808"},
      {"-2^63", "-9223372036854775808"},  // (-2)^63
      {"0-2^63", "-9223372036854775808"},
      {"2^64", "18446744073709600000"},
      {"-7", "-7"},
      {"1000000", "1000000"},
      {"2.9999999999999996", "3"},
  };
  for (const auto& [formula, out] : cases) EXPECT_EQ(evaluate(formula), out) << formula;
}

TEST(EvaluateFormula, Failures) {
  // The same fault gets a different message by position. A second comparison is trailing syntax at
  // the top level but an unclosed parenthesis inside one, because something other than the closing
  // parenthesis follows. A letter where an operand is due counts as a function, while in 1e5 it
  // trails a complete number. A literal too large for a double is a number fault, whereas 10^400
  // overflows only when computed and is a range fault.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1.2.3", kNumber},
      {",", kNumber},
      {".", kNumber},
      {"1" + std::string(400, '0'), kNumber},
      {"1 < 2 < 3", kTrailing},
      {"1 == 1", kOperand},
      {"1e5", kTrailing},
      {"1 2", kTrailing},
      {"1)", kTrailing},
      {"SUM(1,2)", kFunction},
      {"TRUE", kFunction},
      {"1 + x", kFunction},
      {"1 +", kOperand},
      {"", kOperand},
      {"()", kOperand},
      {"1 + $", kOperand},
      {"1/0", kDivide},
      {"0/0", kDivide},
      {"1/-0", kDivide},
      {"1/(1-1)", kDivide},
      {"10^400", kRange},
      {"0^-1", kRange},
      {"(-8)^(1/3)", kRange},
      {"1e308", kTrailing},
      {"99999999999999999999^99", kRange},
      {"(1", kUnclosed},
      {"(1 2)", kUnclosed},
      {"(1 < 2 < 3)", kUnclosed},
      {"((1)", kUnclosed},
      // A completed operand's fault comes before a later token's.
      {"1/0 x", kDivide},
      {"(1/0 x", kDivide},
      {"1/0 + 1.2.3", kDivide},
      {"1 + 1.2.3 / 0", kNumber},
      {"(1/0", kDivide},
  };
  for (const auto& [formula, out] : cases) EXPECT_EQ(evaluate(formula), out) << formula;
}

TEST(EvaluateFormula, Limits) {
  EXPECT_EQ(evaluate(repeat("(", 32) + "1" + repeat(")", 32)), "1");
  EXPECT_EQ(evaluate(repeat("(", 33) + "1" + repeat(")", 33)), "formula exceeds the 32-level nesting limit");
  // Closing a parenthesis gives its level back: two groups of 32 levels side by side pass, though
  // 64 are opened in total.
  EXPECT_EQ(evaluate(repeat("(", 32) + "1" + repeat(")", 32) + " + " + repeat("(", 32) + "1" + repeat(")", 32)),
            "2");
  // "-1" and 255 times "+1": 512 tokens; one more sign is the 513th.
  const std::string tokens512 = "-1" + repeat("+1", 255);
  EXPECT_EQ(evaluate(tokens512), "254");
  EXPECT_EQ(evaluate("-" + tokens512), "formula exceeds the 512-token limit");
  // 511 signs and the number make 512 tokens, and an odd count of minus signs leaves -1. Signs do
  // not use up nesting levels, or this would fail at 32.
  EXPECT_EQ(evaluate(repeat("-", 511) + "1"), "-1");
  EXPECT_EQ(evaluate(repeat("-", 512) + "1"), "formula exceeds the 512-token limit");
  EXPECT_EQ(evaluate("1" + repeat("%", 511)), "0");  // underflows to zero, which is finite
  // A comparison at the start has no left operand, so that is the fault reported.
  EXPECT_EQ(evaluate(">= 1 <= 2"), kOperand);
}

TEST(BuildFormulaText, SpacesLengthAndAscii) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  };
  // A space is added before an argument only when the text so far is not empty, so a trailing
  // empty argument leaves "5 " and a leading one leaves no space. The space counts towards the
  // limit: 4095 + 1 + 1 = 4097 bytes fail, 4094 + 1 + 1 = 4096 pass. A no-break space or a Unicode
  // minus sign is refused, not converted.
  const std::vector<Case> cases = {
      {{"5", ""}, "5 "},
      {{"", "5"}, "5"},
      {{"1", "+", "2"}, "1 + 2"},
      {{std::string(4096, '1')}, std::string(4096, '1')},
      {{std::string(4097, '1')}, "formula exceeds the 4096-byte limit"},
      {{std::string(4095, '1'), "2"}, "formula exceeds the 4096-byte limit"},
      {{std::string(4094, '1'), "2"}, std::string(4094, '1') + " 2"},
      {{"1\u00a0+ 2"}, "formula contains unsupported non-ASCII syntax"},
      {{"\u22121"}, "formula contains unsupported non-ASCII syntax"},
  };
  for (const Case& c : cases) {
    // The views point into the strings of the case, which outlive the call.
    std::vector<std::string_view> views(c.arguments.begin(), c.arguments.end());
    const auto r = build_formula_text(views);
    EXPECT_EQ(r ? *r : error_text(r.error()), c.out);
  }
  // The trailing space that an empty last argument leaves does not disturb the evaluation.
  EXPECT_EQ(evaluate(*build_formula_text({"5", ""})), "5");
}

}  // namespace formula_test
}  // namespace tavro::document
