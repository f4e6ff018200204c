// The dispatch's entries for TOC, TC, MERGEBARCODE and DISPLAYBARCODE, whose switch
// readers and encoders are built in their own files: each reads its arguments through
// the evaluation frame and gives its payload, or the diagnostic of its error.
// Tested by tests/cpp/document/field/field_evaluation_test.cpp.
#ifndef TAVRO_DOCUMENT_FIELD_DETAIL_PENDING_FIELD_EVALUATORS_H_
#define TAVRO_DOCUMENT_FIELD_DETAIL_PENDING_FIELD_EVALUATORS_H_

#include <cstddef>

#include "document/field/bookmark_index.h"
#include "document/field/field_evaluation_context.h"
#include "document/field/field_evaluation_result.h"
#include "oxml/field/field_instruction.h"

namespace tavro::document::detail {

// TOC: the TocOptions of its switches.
FieldEvaluation dispatch_toc_field(FieldEvaluationContext& context, const oxml::FieldInstruction& instruction,
                                   const ParagraphSequence& paragraphs, size_t position);

// TC: the entry it asks for.
FieldEvaluation dispatch_tc_field(FieldEvaluationContext& context, const oxml::FieldInstruction& instruction,
                                  const ParagraphSequence& paragraphs, size_t position);

// MERGEBARCODE and DISPLAYBARCODE: the symbol.
FieldEvaluation dispatch_barcode_field(FieldEvaluationContext& context, const oxml::FieldInstruction& instruction,
                                       const ParagraphSequence& paragraphs, size_t position);

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_FIELD_DETAIL_PENDING_FIELD_EVALUATORS_H_
