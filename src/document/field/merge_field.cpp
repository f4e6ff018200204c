// Tested by tests/cpp/document/field/merge_field_test.cpp.
#include "document/field/merge_field.h"

#include <string_view>

#include "document/field/detail/instruction_lookup.h"

namespace tavro::document {

// Looks the field's name up in the merge values and wraps the value found in its optional
// surrounding texts. A name that is missing is an error, while a name present with an empty value
// is a success.
Result<std::string, FieldError> evaluate_mergefield_field(const FieldEvaluationInputs& inputs,
                                                          const oxml::FieldInstruction& instruction) {
  const std::string* name = detail::text_argument(instruction, 0);
  if (name == nullptr) return Err(FieldError::of(FieldErrorKind::MergeFieldName));
  const auto found = inputs.merge_fields.find(*name);
  if (found == inputs.merge_fields.end()) return Err(FieldError::with(FieldErrorKind::MergeFieldNotSupplied, *name));
  // Returns before the switches are read, so an empty value does not leave a lone "Dear " behind.
  if (found->second.empty()) return std::string();
  const std::string* before = detail::first_text_switch(instruction, "b");
  const std::string* after = detail::first_text_switch(instruction, "f");
  std::string out = before != nullptr ? *before : std::string();
  out += found->second;
  if (after != nullptr) out += *after;
  return out;
}

}  // namespace tavro::document
