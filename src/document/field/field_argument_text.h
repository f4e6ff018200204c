// FieldArgumentText: how the barcode, TOC and TC evaluators get the text of an argument.
// The evaluation frame passes one that returns a text argument unchanged and resolves a
// nested field through the frame (evaluated once, its failure as the error), so these
// evaluators need nothing else of the evaluation context.
// Tested by tests/cpp/document/field/barcode_field_test.cpp.
//
//   FieldArgumentText text_only = [](const oxml::FieldArgument& a) -> Result<std::string, FieldError> {
//     return std::get<std::string>(a);
//   };
#ifndef TAVRO_DOCUMENT_FIELD_FIELD_ARGUMENT_TEXT_H_
#define TAVRO_DOCUMENT_FIELD_FIELD_ARGUMENT_TEXT_H_

#include <functional>
#include <string>

#include "core/result.h"
#include "document/field/field_error.h"
#include "oxml/field/field_instruction.h"

namespace tavro::document {

using FieldArgumentText = std::function<Result<std::string, FieldError>(const oxml::FieldArgument&)>;

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_FIELD_ARGUMENT_TEXT_H_
