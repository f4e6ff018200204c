// Tests of src/document/field/input_fields.cpp.
#include "document/field/input_fields.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavro::document {
namespace input_fields_test {

using Evaluator = std::function<Result<std::string, FieldError>(const FieldEvaluationInputs&,
                                                                const oxml::FieldInstruction&)>;

// Runs the date-time, file name and included text evaluators over inputs set in each test and
// compares the text or the full diagnostic. The three share one signature, so a single helper
// parses the instruction and calls whichever it is given. Instructions go straight from the parser
// to the evaluator without the separate validation, so the evaluators' own checks are what the
// failure rows see.
std::string run(const Evaluator& evaluate, const FieldEvaluationInputs& inputs, std::string_view instruction) {
  const auto r = evaluate(inputs, oxml::parse_field_instruction(instruction));
  return r ? *r : field_diagnostic_text(r.error());
}

TEST(EvaluateDateTimeField, Table) {
  FieldEvaluationInputs none;
  FieldEvaluationInputs leap;
  leap.date_time = FieldDateTime{2024, 2, 29, 13, 5, 9};
  FieldEvaluationInputs invalid;
  // Day 30 lies within 1 through 31, but February 2024 ends on the 29th, so the check has to know
  // the calendar and not just the range of each number.
  invalid.date_time = FieldDateTime{2024, 2, 30, 0, 0, 0};
  EXPECT_EQ(run(evaluate_date_time_field, none, "DATE"), "DATE requires an explicit date and time, stored display retained");
  EXPECT_EQ(run(evaluate_date_time_field, none, "TIME"), "TIME requires an explicit date and time, stored display retained");
  EXPECT_EQ(run(evaluate_date_time_field, invalid, "DATE"), "field date and time is invalid, stored display retained");
  // Without a picture, DATE writes month, day and year unpadded, and TIME uses a 12-hour clock
  // with padded minutes and seconds: 13:05:09 becomes 1:05:09 PM.
  EXPECT_EQ(run(evaluate_date_time_field, leap, "DATE"), "2/29/2024");
  EXPECT_EQ(run(evaluate_date_time_field, leap, "TIME"), "1:05:09 PM");
  EXPECT_EQ(run(evaluate_date_time_field, leap, "DATE \\@ \"yyyy-MM-dd\""), "2024-02-29");
  // The escaped quote belongs to the picture, whose text is a quote followed by x. The
  // instruction's own quotes are balanced, so the fault is found in the picture and not in the
  // parsing.
  EXPECT_EQ(run(evaluate_date_time_field, leap, "TIME \\@ \"\\\"x\""),
            "date-time picture has unclosed quoting, stored display retained");
}

TEST(EvaluateFilenameField, Table) {
  struct Case {
    std::optional<std::string> name, path;
    std::string instruction, out;
  };
  // A supplied name wins over the path. Without one, the last non-empty part of the path is used,
  // with slash and backslash both separating, so /a/b/ gives b and a path of separators alone
  // gives no name. With \p only the path counts, and a supplied name does not stand in for it.
  const std::vector<Case> cases = {
      {"a.docx", "/x/b.docx", "FILENAME", "a.docx"},
      {std::nullopt, "/a/b/", "FILENAME", "b"},
      {std::nullopt, "C:\\docs\\a.docx", "FILENAME", "a.docx"},
      {std::nullopt, "/tmp/a.docx/", "FILENAME", "a.docx"},
      {std::nullopt, "a.docx", "FILENAME", "a.docx"},
      {std::nullopt, "/\\//", "FILENAME", "FILENAME name was not supplied, stored display retained"},
      {std::nullopt, "", "FILENAME", "FILENAME name was not supplied, stored display retained"},
      {std::nullopt, std::nullopt, "FILENAME", "FILENAME name was not supplied, stored display retained"},
      {"a.docx", "/x/b.docx", "FILENAME \\p", "/x/b.docx"},
      {"a.docx", std::nullopt, "FILENAME \\p", "FILENAME path was not supplied, stored display retained"},
  };
  for (const Case& c : cases) {
    FieldEvaluationInputs inputs;
    inputs.file_name = c.name;
    inputs.file_path = c.path;
    EXPECT_EQ(run(evaluate_filename_field, inputs, c.instruction), c.out) << c.path.value_or("-");
  }
}

TEST(EvaluateIncludetextField, Table) {
  FieldEvaluationInputs inputs;
  // A second operand is joined to the source with # to form the key, so report Intro looks up
  // report#Intro. A missing key fails and does not fall back to the whole text of report, and keys
  // are case-sensitive.
  inputs.include_texts = {{"report", "whole"}, {"report#Intro", "intro"}};
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"INCLUDETEXT report", "whole"},
      {"INCLUDETEXT report Intro", "intro"},
      {"INCLUDETEXT report \\!", "whole"},
      {"INCLUDETEXT Report", "INCLUDETEXT input Report was not supplied, stored display retained"},
      {"INCLUDETEXT report Outro", "INCLUDETEXT input report#Outro was not supplied, stored display retained"},
      {"INCLUDETEXT report \\c x", "INCLUDETEXT converter selection is unsupported, stored display retained"},
      {"INCLUDETEXT", "INCLUDETEXT requires a source name, stored display retained"},
  };
  for (const auto& [instruction, out] : cases) EXPECT_EQ(run(evaluate_includetext_field, inputs, instruction), out);
}

}  // namespace input_fields_test
}  // namespace tavro::document
