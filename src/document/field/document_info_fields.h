// The fields that show facts the document stores about itself: DOCPROPERTY (a core or
// custom property), DOCVARIABLE (a variable of the settings) and AUTHOR (the creator).
// Tested by tests/cpp/document/field/document_info_fields_test.cpp.
//
// Names match with ASCII letters compared without regard to case; a built-in property
// name is first reduced to its ASCII letters and digits ("Last_Saved_By" names the
// core last-modified-by).
//
//   evaluate_docproperty_field(document, parse_field_instruction("DOCPROPERTY Title"))
#ifndef TAVRO_DOCUMENT_FIELD_DOCUMENT_INFO_FIELDS_H_
#define TAVRO_DOCUMENT_FIELD_DOCUMENT_INFO_FIELDS_H_

#include <string>

#include "core/result.h"
#include "document/field/field_error.h"
#include "document/model/word_document.h"
#include "oxml/field/field_instruction.h"

namespace tavro::document {

// A present core property the reduced name names, else the one custom property of
// that name: its text, i4 in decimal, "true"/"false", the empty text, or r8 as the
// shortest plain decimal. Fails with DocPropertyName, DocPropertyNotFound (none, or
// more than one custom property) and DocPropertyValue (a non-finite r8, another kind).
[[nodiscard]] Result<std::string, FieldError> evaluate_docproperty_field(const WordDocument& document,
                                                                         const oxml::FieldInstruction& instruction);

// The value of the one document variable of that name. Fails with DocVariableName and
// DocVariableNotFound (none, more than one, or no settings).
[[nodiscard]] Result<std::string, FieldError> evaluate_docvariable_field(const WordDocument& document,
                                                                         const oxml::FieldInstruction& instruction);

// The core creator, or AuthorNotFound.
[[nodiscard]] Result<std::string, FieldError> evaluate_author_field(const WordDocument& document);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_DOCUMENT_INFO_FIELDS_H_
