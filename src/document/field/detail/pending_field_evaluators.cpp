// Tested by tests/cpp/document/field/field_evaluation_test.cpp.
#include "document/field/detail/pending_field_evaluators.h"

namespace tavro::document::detail {
namespace {

FieldEvaluation not_yet_evaluated(const oxml::FieldInstruction& instruction) {
  return field_diagnostic(FieldError::of_field(FieldErrorKind::FieldUnsupported, instruction.name));
}

}  // namespace

FieldEvaluation dispatch_toc_field(FieldEvaluationContext&, const oxml::FieldInstruction& instruction,
                                   const ParagraphSequence&, size_t) {
  return not_yet_evaluated(instruction);
}

FieldEvaluation dispatch_tc_field(FieldEvaluationContext&, const oxml::FieldInstruction& instruction,
                                  const ParagraphSequence&, size_t) {
  return not_yet_evaluated(instruction);
}

FieldEvaluation dispatch_barcode_field(FieldEvaluationContext&, const oxml::FieldInstruction& instruction,
                                       const ParagraphSequence&, size_t) {
  return not_yet_evaluated(instruction);
}

}  // namespace tavro::document::detail
