// The record-cursor fields of a mail merge: NEXT, NEXTIF, SKIPIF, MERGEREC and
// MERGESEQ, over the cursor that the evaluations of one document share.
// Tested by tests/cpp/document/field/merge_record_test.cpp.
//
//   inputs.merge_record = 1; std::optional<MergeCursor> cursor;
//   evaluate_merge_record(MergeRecordKind::Next, inputs, cursor, false)->number == 2
#ifndef TAVRO_DOCUMENT_FIELD_MERGE_RECORD_H_
#define TAVRO_DOCUMENT_FIELD_MERGE_RECORD_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/result.h"
#include "document/field/field_error.h"
#include "document/field/field_evaluation_inputs.h"

namespace tavro::document {

enum class MergeRecordKind : uint8_t { Next, NextIf, SkipIf, MergeRec, MergeSeq };

// "NEXT", "NEXTIF", "SKIPIF", "MERGEREC" or "MERGESEQ".
std::string_view merge_record_field_name(MergeRecordKind kind);

// The cursor of the main story: copied from the inputs when first used, then moved
// only by NEXT and NEXTIF.
struct MergeCursor {
  std::optional<uint32_t> record;
  std::optional<uint32_t> sequence;

  friend bool operator==(const MergeCursor&, const MergeCursor&) = default;
};

// What the field asks of the merge; what the caller does with it is its business.
struct MergeRecordAction {
  MergeRecordKind kind = MergeRecordKind::Next;
  bool condition = false;  // NEXTIF and SKIPIF: the comparison's outcome
  uint32_t number = 0;     // the record (or, for MERGESEQ, the sequence) number

  friend bool operator==(const MergeRecordAction&, const MergeRecordAction&) = default;
};

// One cursor field. `condition` is the comparison of NEXTIF and SKIPIF (ignored for
// the others), resolved by the caller; its failure is reported after the one-based
// checks of the inputs. The cursor is created from the inputs when absent and changes
// only on success. Fails with MergeRecordNotOneBased, MergeSequenceNotOneBased,
// MergeRecordRequired, MergeSequenceRequired and MergeRecordOverflow.
[[nodiscard]] Result<MergeRecordAction, FieldError> evaluate_merge_record(
    MergeRecordKind kind, const FieldEvaluationInputs& inputs, std::optional<MergeCursor>& cursor,
    const Result<bool, FieldError>& condition);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_MERGE_RECORD_H_
