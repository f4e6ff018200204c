// The checks every field instruction passes before its own evaluator runs: the
// switches its name accepts, its quoting, the number of its positional operands and
// which of its switches carry an argument.
// Tested by tests/cpp/document/field/field_validation_test.cpp.
//
//   allowed_field_switches(parse_field_instruction("REF x \\z")) == "z"
//   error_text(check_field_operands(parse_field_instruction("IF 1 = 1 yes")).error())
//       == "field IF requires 5 positional operands"
//
// Linear in the instruction.
#ifndef TAVRO_DOCUMENT_FIELD_FIELD_VALIDATION_H_
#define TAVRO_DOCUMENT_FIELD_FIELD_VALIDATION_H_

#include <optional>
#include <string>

#include "core/result.h"
#include "document/field/field_error.h"
#include "oxml/field/field_instruction.h"

namespace tavro::document {

// The first switch, in instruction order, that the field's name does not accept; for
// NEXT, NEXTIF, SKIPIF, MERGEREC and MERGESEQ the first switch whatever it is. Names
// that check their own switches (TC, TOC, MERGEBARCODE, DISPLAYBARCODE) and unknown
// names give nothing.
std::optional<std::string> allowed_field_switches(const oxml::FieldInstruction& instruction);

// Ok when the raw text's quoting closes, the name's operand count holds and every
// switch carries an argument exactly when it must. Fails, at the first check that
// does not hold, with FieldUnclosedQuoting (for any name), FieldOperandCount,
// FieldSwitchNeedsText or FieldSwitchTakesNoArgument. Unknown names pass after the
// quoting; TC, TOC, MERGEBARCODE and DISPLAYBARCODE after the count.
[[nodiscard]] Result<void, FieldError> check_field_operands(const oxml::FieldInstruction& instruction);

// The frame's checks in its order: FieldNoName for an empty name, then
// FieldSwitchUnsupported (allowed_field_switches), then check_field_operands.
[[nodiscard]] Result<void, FieldError> validate_field_instruction(const oxml::FieldInstruction& instruction);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_FIELD_VALIDATION_H_
