// Tested by tests/cpp/document/field/field_evaluation_test.cpp.
#include "document/field/detail/pending_field_evaluators.h"

#include "document/field/barcode_field.h"
#include "document/field/field_evaluation.h"
#include "document/field/tc_field.h"
#include "document/field/toc_switches.h"

namespace tavro::document::detail {
namespace {

// Arguments read through the frame: a nested field gives its result in this frame.
FieldArgumentText frame_text(FieldEvaluationContext& context, const ParagraphSequence& paragraphs, size_t position) {
  // The context and the sequence are held by reference, so the callback must not outlive the
  // dispatch call that made it; the position is copied.
  return [&context, &paragraphs, position](const oxml::FieldArgument& argument) {
    return evaluate_nested_field(context, argument, paragraphs, position);
  };
}

// Folds a typed result into the one type the dispatch returns: an error becomes a diagnostic, and
// a payload is moved out and converted to FieldEvaluation.
template <class Payload>
FieldEvaluation payload_or_diagnostic(Result<Payload, FieldError>&& result) {
  if (!result) return field_diagnostic(result.error());
  return std::move(*result);
}

}  // namespace

// Gives the parsed switches as the payload; no table text is built here.
FieldEvaluation dispatch_toc_field(FieldEvaluationContext& context, const oxml::FieldInstruction& instruction,
                                   const ParagraphSequence& paragraphs, size_t position) {
  return payload_or_diagnostic(parse_toc_switches(instruction, frame_text(context, paragraphs, position)));
}

// The evaluator gets no context of its own and reaches the frame just through the callback, a
// temporary that lives until the call returns.
FieldEvaluation dispatch_tc_field(FieldEvaluationContext& context, const oxml::FieldInstruction& instruction,
                                  const ParagraphSequence& paragraphs, size_t position) {
  return payload_or_diagnostic(evaluate_tc_field(instruction, frame_text(context, paragraphs, position)));
}

// Unlike the two entries above, this one also hands over the merge fields from the context's
// inputs.
FieldEvaluation dispatch_barcode_field(FieldEvaluationContext& context, const oxml::FieldInstruction& instruction,
                                       const ParagraphSequence& paragraphs, size_t position) {
  return payload_or_diagnostic(
      evaluate_barcode_field(instruction, context.inputs.merge_fields, frame_text(context, paragraphs, position)));
}

}  // namespace tavro::document::detail
