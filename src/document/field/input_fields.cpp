// Tested by tests/cpp/document/field/input_fields_test.cpp.
#include "document/field/input_fields.h"

#include <string_view>

#include "core/str_cat.h"

namespace tavro::document {
namespace {

const std::string* text_argument(const oxml::FieldInstruction& instruction, size_t index) {
  if (index >= instruction.arguments.size()) return nullptr;
  return std::get_if<std::string>(&instruction.arguments[index]);
}

bool has_switch(const oxml::FieldInstruction& instruction, std::string_view name) {
  for (const oxml::FieldSwitch& s : instruction.switches)
    if (s.name == name) return true;
  return false;
}

}  // namespace

Result<std::string, FieldError> evaluate_date_time_field(const FieldEvaluationInputs& inputs,
                                                         const oxml::FieldInstruction& instruction) {
  if (!inputs.date_time) return Err(FieldError::of_field(FieldErrorKind::DateTimeFieldRequired, instruction.name));
  if (!is_valid_field_date_time(*inputs.date_time)) return Err(FieldError::of(FieldErrorKind::DateTimeInvalid));
  std::string_view picture = instruction.name == "TIME" ? "h:mm:ss AM/PM" : "M/d/yyyy";
  for (const oxml::FieldSwitch& s : instruction.switches) {
    if (s.name != "@" || !s.argument) continue;
    if (const std::string* text = std::get_if<std::string>(&*s.argument)) {
      picture = *text;
      break;
    }
  }
  return format_date_time_picture(*inputs.date_time, picture);
}

Result<std::string, FieldError> evaluate_filename_field(const FieldEvaluationInputs& inputs,
                                                        const oxml::FieldInstruction& instruction) {
  if (has_switch(instruction, "p")) {
    if (!inputs.file_path) return Err(FieldError::of(FieldErrorKind::FileNamePathNotSupplied));
    return *inputs.file_path;
  }
  if (inputs.file_name) return *inputs.file_name;
  if (inputs.file_path) {
    const std::string_view path = *inputs.file_path;
    size_t end = path.size();
    while (end > 0) {
      const size_t cut = path.find_last_of("/\\", end - 1);
      const size_t start = cut == std::string_view::npos ? 0 : cut + 1;
      if (start < end) return std::string(path.substr(start, end - start));
      if (cut == std::string_view::npos) break;
      end = cut;
    }
  }
  return Err(FieldError::of(FieldErrorKind::FileNameNotSupplied));
}

Result<std::string, FieldError> evaluate_includetext_field(const FieldEvaluationInputs& inputs,
                                                           const oxml::FieldInstruction& instruction) {
  if (has_switch(instruction, "c")) return Err(FieldError::of(FieldErrorKind::IncludeConverter));
  const std::string* source = text_argument(instruction, 0);
  if (source == nullptr) return Err(FieldError::of(FieldErrorKind::IncludeSourceName));
  const std::string* part = text_argument(instruction, 1);
  const std::string key = part == nullptr ? *source : str_cat({*source, "#", *part});
  const auto found = inputs.include_texts.find(key);
  if (found == inputs.include_texts.end()) return Err(FieldError::with(FieldErrorKind::IncludeNotSupplied, key));
  return found->second;
}

}  // namespace tavro::document
