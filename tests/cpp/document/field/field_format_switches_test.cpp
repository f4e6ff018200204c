// Tests of src/document/field/field_format_switches.cpp.
#include "document/field/field_format_switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::document {
namespace field_format_switches_test {

TEST(ApplyFieldFormatSwitches, OrderAndSources) {
  struct Case {
    std::string instruction;
    std::string text;
    std::optional<FieldDateTime> date_time;
    std::string out;  // the text, or the message of the failure
  };
  const FieldDateTime tuesday{2024, 3, 5, 14, 7, 9};
  const std::vector<Case> cases = {
      {"= 14 \\* roman \\* upper", "14", {}, "XIV"},
      {"= 3.7 \\* Ordinal \\# 0", "3.7", {}, "4th"},  // the picture applies first
      {"= 1 \\# 0.00 \\# 0", "1", {}, "1.00"},       // only the first picture counts
      {"REF x \\* Upper \\@ \"d MMM\"", "2024-03-05", {}, "5 MAR"},
      {"REF x \\@ \"yyyy\" \\# 0", "2024", {}, "date-time field value is not a supported civil date and time"},
      {"DATE \\@ \"dddd\"", "whatever", tuesday, "Tuesday"},  // DATE reads the explicit value
      {"TIME \\@ \"HH:mm\"", "", tuesday, "14:07"},
      {"DATE \\@ \"dddd\"", "2024-03-05", {}, "date-time formatting requires an explicit date and time"},
      {"REF x \\* MERGEFORMAT", "as is", {}, "as is"},
      {"REF x \\* caps \\* bogus \\* upper", "a b", {}, "general format bogus is unsupported"},
      {"REF x \\# 0", "abc", {}, "numeric field value is not a finite number"},
      {"REF x", " untouched ", {}, " untouched "},
      {"REF x \\h", "text", {}, "text"},
  };
  for (const Case& c : cases) {
    const auto r = apply_field_format_switches(oxml::parse_field_instruction(c.instruction), c.text, c.date_time);
    EXPECT_EQ(r ? *r : error_text(r.error()), c.out) << c.instruction;
  }
}

TEST(ApplyFieldFormatSwitches, SwitchWithoutTextArgumentReadsAsEmpty) {
  oxml::FieldInstruction instruction = oxml::parse_field_instruction("REF x");
  instruction.switches.push_back({"#", std::nullopt});
  const auto r = apply_field_format_switches(instruction, "5", {});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "");  // an empty picture
}

// Each general format is a pass over the text: beyond kMaxGeneralFormats of them that
// change it the field fails, while the formats that keep the text cost nothing and do
// not count, however many there are.
TEST(ApplyFieldFormatSwitches, GeneralFormatPassesAreBounded) {
  const auto repeat = [](const std::string& piece, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += piece;
    return out;
  };
  struct Case {
    std::string instruction;
    std::string out;
  };
  const std::string limit = "general formats exceed the 16-switch limit";
  const std::vector<Case> cases = {
      {"REF x" + repeat(" \\* upper \\* lower", 8), "ab"},
      {"REF x" + repeat(" \\* upper \\* lower", 8) + " \\* upper", limit},
      {"REF x" + repeat(" \\* MERGEFORMAT \\* charformat", 5000) + " \\* upper", "AB"},
      {"REF x" + repeat(" \\* upper", 16) + " \\* bogus", limit},  // the 17th pass fails, whatever it is
      {"REF x \\* bogus" + repeat(" \\* upper", 20), "general format bogus is unsupported"},
      {"REF x \\# 0.0" + repeat(" \\* upper", 20), "numeric field value is not a finite number"},
  };
  for (const Case& c : cases) {
    const auto r = apply_field_format_switches(oxml::parse_field_instruction(c.instruction), "aB", {});
    EXPECT_EQ(r ? *r : error_text(r.error()), c.out) << c.instruction.substr(0, 60);
  }
}

}  // namespace field_format_switches_test
}  // namespace tavro::document
