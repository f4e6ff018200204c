// The fields whose text only the caller can supply: DATE and TIME (the explicit date
// and time), FILENAME (the file name or path) and INCLUDETEXT (a text by source key).
// Tested by tests/cpp/document/field/input_fields_test.cpp.
//
//   inputs.file_path = "C:\\docs\\a.docx";
//   evaluate_filename_field(inputs, parse_field_instruction("FILENAME")) == "a.docx"
#ifndef TAVRO_DOCUMENT_FIELD_INPUT_FIELDS_H_
#define TAVRO_DOCUMENT_FIELD_INPUT_FIELDS_H_

#include <string>

#include "core/result.h"
#include "document/field/field_error.h"
#include "document/field/field_evaluation_inputs.h"
#include "oxml/field/field_instruction.h"

namespace tavro::document {

// DATE or TIME: the inputs' date and time (DateTimeFieldRequired without one,
// DateTimeInvalid when invalid) under the first \@ picture with text, else "M/d/yyyy"
// for DATE and "h:mm:ss AM/PM" for TIME; the picture's own failures pass through.
[[nodiscard]] Result<std::string, FieldError> evaluate_date_time_field(const FieldEvaluationInputs& inputs,
                                                                       const oxml::FieldInstruction& instruction);

// FILENAME: with \p the file path (FileNamePathNotSupplied); without it the file name,
// else the last non-empty piece of the path cut at '/' and '\' (FileNameNotSupplied).
[[nodiscard]] Result<std::string, FieldError> evaluate_filename_field(const FieldEvaluationInputs& inputs,
                                                                      const oxml::FieldInstruction& instruction);

// INCLUDETEXT: IncludeConverter for any \c, IncludeSourceName unless the first argument
// is text; the key is the source name, joined by '#' to a second text argument; it is
// looked up byte for byte (IncludeNotSupplied). \! changes nothing.
[[nodiscard]] Result<std::string, FieldError> evaluate_includetext_field(const FieldEvaluationInputs& inputs,
                                                                         const oxml::FieldInstruction& instruction);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_INPUT_FIELDS_H_
