// Tested by tests/cpp/document/field/merge_record_test.cpp.
#include "document/field/merge_record.h"

#include <string>

namespace tavro::document {

// Moves or reads a merge cursor for one field and reports the resulting number as an action for
// the caller to carry out. The inputs are checked first, then the condition, and then the work is
// done on a local copy of the cursor. The caller's cursor is written only at the very end, so a
// failure at any step leaves it as it was.
std::string_view merge_record_field_name(MergeRecordKind kind) {
  switch (kind) {
    case MergeRecordKind::Next: return "NEXT";
    case MergeRecordKind::NextIf: return "NEXTIF";
    case MergeRecordKind::SkipIf: return "SKIPIF";
    case MergeRecordKind::MergeRec: return "MERGEREC";
    case MergeRecordKind::MergeSeq: return "MERGESEQ";
  }
  return {};
}

Result<MergeRecordAction, FieldError> evaluate_merge_record(MergeRecordKind kind, const FieldEvaluationInputs& inputs,
                                                            std::optional<MergeCursor>& cursor,
                                                            const Result<bool, FieldError>& condition) {
  const std::string name(merge_record_field_name(kind));
  if (kind == MergeRecordKind::MergeSeq) {
    if (inputs.merge_sequence == 0u) return Err(FieldError::of(FieldErrorKind::MergeSequenceNotOneBased));
  } else if (inputs.merge_record == 0u) {
    return Err(FieldError::of_field(FieldErrorKind::MergeRecordNotOneBased, name));
  }
  const bool conditional = kind == MergeRecordKind::NextIf || kind == MergeRecordKind::SkipIf;
  if (conditional && !condition) return Err(condition.error());
  const bool holds = conditional && *condition;

  // The inputs seed the numbers only while no cursor exists; after that the cursor's own numbers
  // count.
  MergeCursor next = cursor.value_or(MergeCursor{inputs.merge_record, inputs.merge_sequence});
  MergeRecordAction action{kind, holds, 0};
  if (kind == MergeRecordKind::MergeSeq) {
    if (!next.sequence) return Err(FieldError::of(FieldErrorKind::MergeSequenceRequired));
    action.number = *next.sequence;
  } else {
    if (!next.record) return Err(FieldError::of_field(FieldErrorKind::MergeRecordRequired, name));
    // SKIPIF never moves the cursor, even when its condition holds; the outcome travels in the
    // action.
    const bool advance = kind == MergeRecordKind::Next || (kind == MergeRecordKind::NextIf && holds);
    if (advance) {
      // One more step would wrap to 0, which is not a valid one-based record.
      if (*next.record == UINT32_MAX) return Err(FieldError::of_field(FieldErrorKind::MergeRecordOverflow, name));
      ++*next.record;
    }
    action.number = *next.record;
  }
  cursor = next;
  return action;
}

}  // namespace tavro::document
