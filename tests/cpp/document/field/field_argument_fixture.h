// The argument reader the barcode, TOC and TC tests hand to the evaluators: a text
// argument is its text, except that a text beginning with '!' stands for a nested field
// that failed (its error names the rest of the text), and a nested field fails too.
#ifndef TAVRO_TESTS_CPP_DOCUMENT_FIELD_FIELD_ARGUMENT_FIXTURE_H_
#define TAVRO_TESTS_CPP_DOCUMENT_FIELD_FIELD_ARGUMENT_FIXTURE_H_

#include <string>
#include <variant>

#include "document/field/field_argument_text.h"

namespace tavro::document::testing {

inline Result<std::string, FieldError> read_test_argument(const oxml::FieldArgument& argument) {
  const std::string* text = std::get_if<std::string>(&argument);
  if (text == nullptr) return Err(FieldError::with(FieldErrorKind::IncludeNotSupplied, "nested"));
  if (!text->empty() && text->front() == '!')
    return Err(FieldError::with(FieldErrorKind::IncludeNotSupplied, text->substr(1)));
  return *text;
}

// The message of a failed evaluation as the diagnostic shows it.
template <class R>
std::string failure_text(const R& r) {
  return r.ok() ? std::string("(ok)") : error_text(r.error());
}

}  // namespace tavro::document::testing

#endif  // TAVRO_TESTS_CPP_DOCUMENT_FIELD_FIELD_ARGUMENT_FIXTURE_H_
