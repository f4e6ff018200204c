// SEQ: the next number of a named series (figures, tables), from a counter the
// evaluations of one context share.
// Tested by tests/cpp/document/field/sequence_field_test.cpp.
//
// Counters are keyed by the main story and the identifier with ASCII letters
// lower-cased ("Figure" and "FIGURE" share one). Numbering follows the order in which
// fields are evaluated; the frame evaluates a nested SEQ once, before its parent.
//
//   SEQ Figure, SEQ Figure, SEQ figure \c   give "1", "2", "2"
#ifndef TAVRO_DOCUMENT_FIELD_SEQUENCE_FIELD_H_
#define TAVRO_DOCUMENT_FIELD_SEQUENCE_FIELD_H_

#include <cstddef>
#include <string>

#include "core/result.h"
#include "document/field/bookmark_index.h"
#include "document/field/field_error.h"
#include "document/field/field_evaluation_context.h"
#include "oxml/field/field_instruction.h"

namespace tavro::document {

// The number the field shows, updating its counter. \r n sets the counter to n and
// shows it; \c shows the counter unchanged; otherwise the counter grows by one (\n is
// that default). \s n restarts the counter under each new nearest paragraph, at or
// before the field's, whose effective outline level is n - 1. \h shows nothing but
// still counts. Fails, leaving the count as it was, with SeqIdentifier (first argument
// not text), SeqHeadingRestart (any \s without a matching heading, counter untouched),
// SeqResetValue, SeqRepeat (\c on a new counter) and SeqOverflow.
[[nodiscard]] Result<std::string, FieldError> evaluate_seq_field(FieldEvaluationContext& context,
                                                                 const oxml::FieldInstruction& instruction,
                                                                 const ParagraphSequence& paragraphs, size_t position);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_SEQUENCE_FIELD_H_
