// Tests of src/document/field/tc_field.cpp.
#include "document/field/tc_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_argument_fixture.h"
#include "oxml/field/field_instruction.h"

namespace tavro::document {
namespace tc_field_test {

using testing::read_test_argument;

std::string evaluate(const oxml::FieldInstruction& instruction) {
  const auto r = evaluate_tc_field(instruction, read_test_argument);
  if (!r.ok()) return field_diagnostic_text(r.error());
  std::string out = r->text + " l=" + std::to_string(r->level);
  if (r->table_identifier) out += " f=" + *r->table_identifier;
  if (r->omit_page_number) out += " n";
  return out;
}

constexpr const char* kKept = ", stored display retained";

TEST(EvaluateTcField, Table) {
  struct Case {
    std::string instruction;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"TC Intro", "Intro l=1"},
      {"TC Intro \\l 2 \\f B \\n", "Intro l=2 f=B n"},
      {"TC \"Chapter One\" \\l \" 9 \"", "Chapter One l=9"},
      {"TC x \\l 2 \\l 3", "x l=3"},
      {"TC x \\l 2-3", std::string("TC level must be from 1 through 9") + kKept},
      {"TC x \\l 0", std::string("TC level must be from 1 through 9") + kKept},
      {"TC x \\l", std::string("field TC switch \\l requires a text argument") + kKept},
      {"TC \"\"", std::string("TC entry text must not be empty") + kKept},
      {"TC x \\f \"\"", std::string("TC table identifier must not be empty") + kKept},
      {"TC x \\f", std::string("field TC switch \\f requires a text argument") + kKept},
      {"TC x \\s 1", std::string("field TC switch \\s does not take an argument") + kKept},
      {"TC x \\z", std::string("field TC uses unsupported switch \\z") + kKept},
      {"TC x \\* MERGEFORMAT", std::string("field TC switch \\* does not take an argument") + kKept},
      // The entry text is read first, then each switch's argument as it comes.
      {"TC !entry \\z", std::string("INCLUDETEXT input entry was not supplied") + kKept},
      {"TC x \\z \\f !id", std::string("field TC uses unsupported switch \\z") + kKept},
      {"TC x \\n \\f !id", std::string("INCLUDETEXT input id was not supplied") + kKept},
      {"TC", std::string("field TC requires 1 positional operands") + kKept},
  };
  for (const Case& c : cases) EXPECT_EQ(evaluate(oxml::parse_field_instruction(c.instruction)), c.out) << c.instruction;
}

TEST(EvaluateTcField, NoArgumentSwitchCarryingOne) {
  oxml::FieldInstruction instruction = oxml::parse_field_instruction("TC x");
  instruction.switches.push_back(oxml::FieldSwitch{"n", oxml::FieldArgument(std::string("1"))});
  EXPECT_EQ(evaluate(instruction), std::string("field TC switch \\n does not take an argument") + kKept);
}

}  // namespace tc_field_test
}  // namespace tavro::document
