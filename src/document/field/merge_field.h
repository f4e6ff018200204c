// MERGEFIELD: one value of the current mail-merge record, with its \b text before and
// \f text after.
// Tested by tests/cpp/document/field/merge_field_test.cpp.
//
//   merge_fields {"Name": "Smith"}:  MERGEFIELD Name \b "Dear " \f ","  gives "Dear Smith,"
#ifndef TAVRO_DOCUMENT_FIELD_MERGE_FIELD_H_
#define TAVRO_DOCUMENT_FIELD_MERGE_FIELD_H_

#include <string>

#include "core/result.h"
#include "document/field/field_error.h"
#include "document/field/field_evaluation_inputs.h"
#include "oxml/field/field_instruction.h"

namespace tavro::document {

// The text of the field, after the frame's common checks. The name (the first
// argument, which must be text: else MergeFieldName) is looked up byte for byte in
// the inputs' merge_fields (MergeFieldNotSupplied when missing). An empty value gives
// the empty text; another is preceded by the first \b and followed by the first \f
// that carry text. \m and \v change nothing.
[[nodiscard]] Result<std::string, FieldError> evaluate_mergefield_field(const FieldEvaluationInputs& inputs,
                                                                        const oxml::FieldInstruction& instruction);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_MERGE_FIELD_H_
