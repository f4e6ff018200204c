// FieldEvaluation: what one field evaluation gives. Evaluation never fails as a whole:
// a field it cannot evaluate gives a Diagnostic, whose message ends in ", stored
// display retained", and the caller keeps the field's stored display.
// Tested by tests/cpp/document/field/field_evaluation_test.cpp.
//
//   FieldEvaluation e = field_diagnostic(FieldError::of(FieldErrorKind::FieldNoName));
//   std::get<FieldDiagnostic>(e).message == "field instruction has no name, stored display retained"
#ifndef TAVRO_DOCUMENT_FIELD_FIELD_EVALUATION_RESULT_H_
#define TAVRO_DOCUMENT_FIELD_FIELD_EVALUATION_RESULT_H_

#include <string>
#include <variant>

#include "document/field/field_error.h"
#include "document/field/field_result_payloads.h"
#include "document/field/merge_record.h"

namespace tavro::document {

// The displayed text.
struct FieldText {
  std::string text;
  friend bool operator==(const FieldText&, const FieldText&) = default;
};

// A page number, which only pagination knows (PAGE, NUMPAGES, PAGEREF to a known
// bookmark).
struct DeferredPagination {
  friend bool operator==(const DeferredPagination&, const DeferredPagination&) = default;
};

// Why the stored display stays: the message, ending in ", stored display retained".
struct FieldDiagnostic {
  std::string message;
  friend bool operator==(const FieldDiagnostic&, const FieldDiagnostic&) = default;
};

// In this order: Text, DeferredPagination, TableOfContents, TableOfContentsEntry,
// MergeRecord, Barcode, Diagnostic.
using FieldEvaluation = std::variant<FieldText, DeferredPagination, TocOptions, TcFieldResult, MergeRecordAction,
                                     BarcodeFieldResult, FieldDiagnostic>;

// The Diagnostic of an error: its text formatted into "{}, stored display retained".
inline FieldEvaluation field_diagnostic(const FieldError& e) { return FieldDiagnostic{field_diagnostic_text(e)}; }

// A text result, or the diagnostic of its error.
template <class Fallible>
FieldEvaluation field_text_or_diagnostic(const Fallible& result) {
  if (!result) return field_diagnostic(result.error());
  return FieldText{*result};
}

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_FIELD_EVALUATION_RESULT_H_
