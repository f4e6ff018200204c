// Tested by tests/cpp/document/field/input_fields_test.cpp.
#include "document/field/input_fields.h"

#include <string_view>

#include "core/str_cat.h"
#include "document/field/detail/instruction_lookup.h"

namespace tavro::document {

// Turns values supplied by the caller into field text, and reports a missing value as an error
// instead of finding a substitute. Each evaluator reads its switches and arguments through the
// instruction lookup helpers and then picks from the inputs, which stay unchanged. The evaluators
// share no state, so they can run in any order.
Result<std::string, FieldError> evaluate_date_time_field(const FieldEvaluationInputs& inputs,
                                                         const oxml::FieldInstruction& instruction) {
  if (!inputs.date_time) return Err(FieldError::of_field(FieldErrorKind::DateTimeFieldRequired, instruction.name));
  if (!is_valid_field_date_time(*inputs.date_time)) return Err(FieldError::of(FieldErrorKind::DateTimeInvalid));
  std::string_view picture = instruction.name == "TIME" ? "h:mm:ss AM/PM" : "M/d/yyyy";
  // The view points into the instruction's own string, so the instruction must stay alive until
  // the formatting below is done.
  if (const std::string* text = detail::first_text_switch(instruction, "@")) picture = *text;
  return format_date_time_picture(*inputs.date_time, picture);
}

Result<std::string, FieldError> evaluate_filename_field(const FieldEvaluationInputs& inputs,
                                                        const oxml::FieldInstruction& instruction) {
  if (detail::first_switch(instruction, "p") != nullptr) {
    if (!inputs.file_path) return Err(FieldError::of(FieldErrorKind::FileNamePathNotSupplied));
    return *inputs.file_path;
  }
  if (inputs.file_name) return *inputs.file_name;
  if (inputs.file_path) {
    const std::string_view path = *inputs.file_path;
    size_t end = path.size();
    // Steps back over trailing separators until a piece has text. For "a/b/" end is 4: the cut at
    // 3 leaves nothing, so end becomes 3, and the next cut at 1 gives start 2 and "b".
    while (end > 0) {
      const size_t cut = path.find_last_of("/\\", end - 1);
      const size_t start = cut == std::string_view::npos ? 0 : cut + 1;
      if (start < end) return std::string(path.substr(start, end - start));
      if (cut == std::string_view::npos) break;
      end = cut;
    }
  }
  // Also reached with a path that is empty or made only of separators, such as "//".
  return Err(FieldError::of(FieldErrorKind::FileNameNotSupplied));
}

Result<std::string, FieldError> evaluate_includetext_field(const FieldEvaluationInputs& inputs,
                                                           const oxml::FieldInstruction& instruction) {
  if (detail::first_switch(instruction, "c") != nullptr) return Err(FieldError::of(FieldErrorKind::IncludeConverter));
  const std::string* source = detail::text_argument(instruction, 0);
  if (source == nullptr) return Err(FieldError::of(FieldErrorKind::IncludeSourceName));
  const std::string* part = detail::text_argument(instruction, 1);
  // Source "a.docx" with part "x" looks up "a.docx#x".
  const std::string key = part == nullptr ? *source : str_cat({*source, "#", *part});
  const auto found = inputs.include_texts.find(key);
  if (found == inputs.include_texts.end()) return Err(FieldError::with(FieldErrorKind::IncludeNotSupplied, key));
  return found->second;
}

}  // namespace tavro::document
