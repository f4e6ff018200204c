// Tests of src/document/field/field_validation.cpp.
#include "document/field/field_validation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oxml/field/field.h"

namespace tavro::document {
namespace field_validation_test {

// Parses field instructions, passes them to the validation and compares "ok" or the whole
// diagnostic with a table. Rows with two faults fix which one is reported: FOO \z "a fails on
// quoting, REF \z on the switch and not on the missing operand. The last test calls the operand
// check directly and reads error_text, which lacks the "stored display retained" ending that
// field_diagnostic_text gives here.
std::string validate(std::string_view text) {
  const auto r = validate_field_instruction(oxml::parse_field_instruction(text));
  return r ? "ok" : field_diagnostic_text(r.error());
}

TEST(ValidateFieldInstruction, Table) {
  // The field name is not counted as an operand: IF 1 = 1 yes has the four operands 1, =, 1 and
  // yes, one short of five. The upper bound shown for = is 2^64 - 1, printed as a plain number. In
  // the last row the parser sees two backslashes before the quote, so the quoted run ends there, y
  // becomes a second operand and REF fails on its count.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "field instruction has no name, stored display retained"},
      {"REF x \\z", "field REF uses unsupported switch \\z, stored display retained"},
      {"REF \\z", "field REF uses unsupported switch \\z, stored display retained"},  // before the count
      {"NEXT \\x", "field NEXT uses unsupported switch \\x, stored display retained"},
      {"MERGEREC \\*", "field MERGEREC uses unsupported switch \\*, stored display retained"},
      {"FOO \\z \"a", "field FOO has unclosed quoting, stored display retained"},
      {"FOO \\z", "ok"},  // unknown names are the dispatch's business
      {"TOC \\o \"1-3\" \\h \\z", "ok"},
      {"IF 1 = 1 yes", "field IF requires 5 positional operands, stored display retained"},
      {"IF 1 = 1 yes no", "ok"},
      {"INCLUDETEXT a b c", "field INCLUDETEXT requires 1 through 2 positional operands, stored display retained"},
      {"=", "field = requires 1 through 18446744073709551615 positional operands, stored display retained"},
      {"= 1 + 2", "ok"},
      {"PAGE 1", "field PAGE requires 0 positional operands, stored display retained"},
      {"TC", "field TC requires 1 positional operands, stored display retained"},
      {"TC x \\l 2 \\f a", "ok"},
      {"DATE \\@", "field DATE switch \\@ requires a text argument, stored display retained"},
      {"DATE \\@ \"d\"", "ok"},
      {"REF x \\r \"1\"", "field REF switch \\r does not take an argument, stored display retained"},
      {"REF x \\h \\* MERGEFORMAT", "ok"},
      {"SEQ Figure \\r 3 \\* arabic", "ok"},
      {"SEQ Figure \\r", "field SEQ switch \\r requires a text argument, stored display retained"},
      {"MERGEFIELD Name \\b \"Dear \" \\f \",\" \\m", "ok"},
      {"MERGEFIELD Name \\b", "field MERGEFIELD switch \\b requires a text argument, stored display retained"},
      {"INCLUDETEXT report \\c x", "ok"},  // the evaluator refuses the converter itself
      {"INCLUDETEXT report \\c", "field INCLUDETEXT switch \\c requires a text argument, stored display retained"},
      {"DOCPROPERTY Title \\* Upper", "ok"},
      {"REF \"x \\\" y\"", "ok"},  // an escaped quote stays inside
      {"REF \"x \\\" y", "field REF has unclosed quoting, stored display retained"},
      // An escaped backslash leaves the quote to close the run.
      {"REF \"x \\\\\" y", "field REF requires 1 positional operands, stored display retained"},
  };
  for (const auto& [instruction, out] : cases) EXPECT_EQ(validate(instruction), out) << instruction;
}

TEST(CheckFieldOperands, NestedSwitchArgumentIsNotText) {
  oxml::FieldInstruction instruction = oxml::parse_field_instruction("DATE");
  // The switch is added by hand so that its argument is a nested field and not a string. An
  // argument is present, yet the message is the one for a missing argument, because only text
  // satisfies \@.
  instruction.switches.push_back({"@", oxml::FieldArgument(Box<oxml::Field>())});
  const auto r = check_field_operands(instruction);
  // This has to stop the test on success, because the next line reads the error.
  ASSERT_FALSE(r);
  EXPECT_EQ(error_text(r.error()), "field DATE switch \\@ requires a text argument");
}

}  // namespace field_validation_test
}  // namespace tavro::document
