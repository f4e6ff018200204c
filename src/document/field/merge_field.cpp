// Tested by tests/cpp/document/field/merge_field_test.cpp.
#include "document/field/merge_field.h"

#include <string_view>

namespace tavro::document {
namespace {

const std::string* text_of(const oxml::FieldArgument& argument) { return std::get_if<std::string>(&argument); }

// The argument of the first switch `name` that carries text.
std::string_view first_text_switch(const oxml::FieldInstruction& instruction, std::string_view name) {
  for (const oxml::FieldSwitch& s : instruction.switches) {
    if (s.name != name || !s.argument) continue;
    if (const std::string* text = text_of(*s.argument)) return *text;
  }
  return {};
}

}  // namespace

Result<std::string, FieldError> evaluate_mergefield_field(const FieldEvaluationInputs& inputs,
                                                          const oxml::FieldInstruction& instruction) {
  const std::string* name = instruction.arguments.empty() ? nullptr : text_of(instruction.arguments.front());
  if (name == nullptr) return Err(FieldError::of(FieldErrorKind::MergeFieldName));
  const auto found = inputs.merge_fields.find(*name);
  if (found == inputs.merge_fields.end()) return Err(FieldError::with(FieldErrorKind::MergeFieldNotSupplied, *name));
  if (found->second.empty()) return std::string();
  std::string out(first_text_switch(instruction, "b"));
  out += found->second;
  out += first_text_switch(instruction, "f");
  return out;
}

}  // namespace tavro::document
