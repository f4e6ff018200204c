// Tests of src/document/field/merge_field.cpp.
#include "document/field/merge_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oxml/field/field.h"

namespace tavro::document {
namespace merge_field_test {

// Evaluates merge fields against a few named values and compares the text or the failure message.
// The \b and \f texts go before and after the value only when it is not empty, so Name gives "Dear
// Smith," and Empty gives nothing. Of two \b switches the first counts.
TEST(EvaluateMergefieldField, Table) {
  FieldEvaluationInputs inputs;
  inputs.merge_fields = {{"Name", "Smith"}, {"Empty", ""}, {"name", "lower"}};
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"MERGEFIELD Name \\b \"Dear \" \\f \",\"", "Dear Smith,"},
      {"MERGEFIELD Empty \\b \"Dear \" \\f \",\"", ""},
      {"MERGEFIELD name", "lower"},  // names match byte for byte
      {"MERGEFIELD Name \\m \\v", "Smith"},
      {"MERGEFIELD Name \\b \"1\" \\b \"2\"", "1Smith"},
      {"MERGEFIELD NAME", "MERGEFIELD input NAME was not supplied"},
      {"MERGEFIELD", "MERGEFIELD requires a field name"},
  };
  for (const auto& [instruction, out] : cases) {
    const auto r = evaluate_mergefield_field(inputs, oxml::parse_field_instruction(instruction));
    EXPECT_EQ(r ? *r : error_text(r.error()), out) << instruction;
  }
}

TEST(EvaluateMergefieldField, NestedNameCountsAsMissing) {
  oxml::FieldInstruction instruction = oxml::parse_field_instruction("MERGEFIELD");
  // The only argument is a field, which supplies no name as text, so the failure is the one for no
  // argument at all. The empty inputs play no part in it.
  instruction.arguments.emplace_back(Box<oxml::Field>(oxml::new_field_from_instruction("PAGE")));
  const auto r = evaluate_mergefield_field({}, instruction);
  ASSERT_FALSE(r);
  EXPECT_EQ(field_diagnostic_text(r.error()), "MERGEFIELD requires a field name, stored display retained");
}

}  // namespace merge_field_test
}  // namespace tavro::document
