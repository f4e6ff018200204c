// Tested by tests/cpp/document/field/tc_field_test.cpp.
#include "document/field/tc_field.h"

#include <utility>

namespace tavro::document {

// Turns a parsed TC instruction into a table-of-contents entry, or the first error met. The entry
// text is resolved and checked before the switches, which then fill in the entry one by one, so a
// repeated \f or \l overrides the earlier one. Nothing is kept between calls.
Result<TcFieldResult, FieldError> evaluate_tc_field(const oxml::FieldInstruction& instruction,
                                                    const FieldArgumentText& text) {
  const std::string& field = instruction.name;
  if (instruction.arguments.size() != 1)
    return Err(FieldError::of_field(FieldErrorKind::FieldOperandCount, field, "1"));
  TcFieldResult entry;
  TAVRO_ASSIGN_OR_RETURN(entry.text, text(instruction.arguments[0]));
  if (entry.text.empty()) return Err(FieldError::of(FieldErrorKind::TcEntryText));
  for (const oxml::FieldSwitch& s : instruction.switches) {
    std::optional<std::string> argument;
    if (s.argument) {
      TAVRO_ASSIGN_OR_RETURN(std::string resolved, text(*s.argument));
      argument = std::move(resolved);
    }
    // A name that is not exactly one character becomes '\0', which matches no known switch and
    // ends in one of the error branches.
    const char c = s.name.size() == 1 ? s.name.front() : '\0';
    // This check lets the \f and \l branches below dereference the argument.
    if ((c == 'f' || c == 'l') && !argument)
      return Err(FieldError::of_field(FieldErrorKind::FieldSwitchNeedsText, field, s.name));
    if (c == 'f') {
      if (argument->empty()) return Err(FieldError::of(FieldErrorKind::TcTableIdentifier));
      entry.table_identifier = std::move(argument);
    } else if (c == 'l') {
      TAVRO_ASSIGN_OR_RETURN(entry.level, parse_toc_level(*argument, "TC"));
    } else if (argument) {
      // Tested ahead of the name, so an unknown switch with an argument is reported as taking
      // none, not as unsupported.
      return Err(FieldError::of_field(FieldErrorKind::FieldSwitchTakesNoArgument, field, s.name));
    } else if (c == 'n') {
      entry.omit_page_number = true;
    } else {
      return Err(FieldError::of_field(FieldErrorKind::FieldSwitchUnsupported, field, s.name));
    }
  }
  return entry;
}

}  // namespace tavro::document
