// The lookups into a parsed instruction that the field evaluators share.
// Tested by tests/cpp/document/field/field_format_switches_test.cpp.
#ifndef TAVRO_DOCUMENT_FIELD_DETAIL_INSTRUCTION_LOOKUP_H_
#define TAVRO_DOCUMENT_FIELD_DETAIL_INSTRUCTION_LOOKUP_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "oxml/field/field_instruction.h"

namespace tavro::document::detail {

// The first switch called `name`, or null.
inline const oxml::FieldSwitch* first_switch(const oxml::FieldInstruction& instruction, std::string_view name) {
  for (const oxml::FieldSwitch& s : instruction.switches)
    if (s.name == name) return &s;
  return nullptr;
}

// The switch's argument when it is text, else null.
inline const std::string* switch_text(const oxml::FieldSwitch& s) {
  return s.argument ? std::get_if<std::string>(&*s.argument) : nullptr;
}

// The argument of the first switch called `name` that carries text, or null.
inline const std::string* first_text_switch(const oxml::FieldInstruction& instruction, std::string_view name) {
  for (const oxml::FieldSwitch& s : instruction.switches)
    if (s.name == name && switch_text(s) != nullptr) return switch_text(s);
  return nullptr;
}

// Positional argument `index` when it is text, else null.
inline const std::string* text_argument(const oxml::FieldInstruction& instruction, size_t index) {
  if (index >= instruction.arguments.size()) return nullptr;
  return std::get_if<std::string>(&instruction.arguments[index]);
}

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_FIELD_DETAIL_INSTRUCTION_LOOKUP_H_
