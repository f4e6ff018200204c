// evaluate_field: the displayed value of one Word field, computed from its parsed
// instruction without laying the document out.
// Tested by tests/cpp/document/field/field_evaluation_test.cpp.
//
// Every field first has its nested fields evaluated, each exactly once and before it,
// in instruction order (so a nested SEQ counts even when its parent ignores it); then
// it passes the common checks (name, switches, quoting, operands, switch arguments);
// then the evaluator of its name runs, and a text result takes the format switches.
// The nesting is walked with an explicit stack and bounded by kMaxFieldNestingDepth
// levels (as deep as the readers build): a field below that gives the
// FieldNestingDepth diagnostic, which reaches its parent as an unresolved nested
// field. Bookmark texts are the stored runs, never evaluated again, so a REF cannot
// reach itself through a bookmark. Each field's instruction is compared once with the
// one it was read with, so the work is at most the nested fields times the depth.
//
//   FieldEvaluationContext context = build_bookmark_index(document, inputs);
//   evaluate_field(context, field, paragraphs, 0)   // FieldText{"3"} for "= 1 + 2"
#ifndef TAVRO_DOCUMENT_FIELD_FIELD_EVALUATION_H_
#define TAVRO_DOCUMENT_FIELD_FIELD_EVALUATION_H_

#include <cstddef>
#include <string>

#include "core/result.h"
#include "document/field/bookmark_index.h"
#include "document/field/field_error.h"
#include "document/field/field_evaluation_context.h"
#include "document/field/field_evaluation_result.h"
#include "oxml/field/field.h"

namespace tavro::document {

// The field's value. `paragraphs` is the document's paragraph sequence and `position`
// the index of the paragraph holding the field (less than its size). Never fails: a
// field that cannot be evaluated gives a FieldDiagnostic.
FieldEvaluation evaluate_field(FieldEvaluationContext& context, const oxml::Field& field,
                               const ParagraphSequence& paragraphs, size_t position);

// The text of one argument of the field being evaluated: a text argument as it
// stands; a nested field by its result in the current frame (evaluated now when the
// frame has none). Fails with NestedDeferred (a page number), NestedUnresolved (a
// diagnostic, whose text it carries) and NestedNonText (any other result). Called only
// by evaluators, while evaluate_field has a frame open.
[[nodiscard]] Result<std::string, FieldError> evaluate_nested_field(FieldEvaluationContext& context,
                                                                    const oxml::FieldArgument& argument,
                                                                    const ParagraphSequence& paragraphs,
                                                                    size_t position);

// True when the field, or a field nested in it, is a REF that passes the common checks
// and carries \n, \r or \w: evaluating it wants the context's paragraph numbering.
bool field_needs_paragraph_numbers(const oxml::Field& field);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_FIELD_EVALUATION_H_
