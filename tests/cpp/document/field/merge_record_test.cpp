// Tests of src/document/field/merge_record.cpp.
#include "document/field/merge_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::document {
namespace merge_record_test {

using K = MergeRecordKind;

// Evaluates merge record fields against a record number, a sequence number and a cursor that the
// caller keeps between calls, and shows the field name, a "true" when the condition held and the
// resulting number. Because the cursor is passed by reference and changed, the expectations of the
// sequence test depend on their order. The condition arrives already evaluated, as a bool or an
// error, and the tests check when each of these matters.
std::string run(K kind, const FieldEvaluationInputs& inputs, std::optional<MergeCursor>& cursor,
                const Result<bool, FieldError>& condition = false) {
  const auto r = evaluate_merge_record(kind, inputs, cursor, condition);
  if (!r) return field_diagnostic_text(r.error());
  return std::string(merge_record_field_name(r->kind)) + " " + (r->condition ? "true " : "") +
         std::to_string(r->number);
}

TEST(EvaluateMergeRecord, SequencesOverOneCursor) {
  FieldEvaluationInputs inputs;
  inputs.merge_record = 1;
  inputs.merge_sequence = 7;
  // The cursor starts empty, so the first NEXT counts from the input record 1 and gives 2. Only
  // NEXT and a NEXTIF whose condition is true move it, here to 2 and then 3. MERGESEQ still shows
  // the input 7 after those moves.
  std::optional<MergeCursor> cursor;
  EXPECT_EQ(run(K::Next, inputs, cursor), "NEXT 2");
  EXPECT_EQ(run(K::MergeRec, inputs, cursor), "MERGEREC 2");  // the moved number
  EXPECT_EQ(run(K::SkipIf, inputs, cursor, true), "SKIPIF true 2");  // does not move
  EXPECT_EQ(run(K::NextIf, inputs, cursor, false), "NEXTIF 2");
  EXPECT_EQ(run(K::NextIf, inputs, cursor, true), "NEXTIF true 3");
  EXPECT_EQ(run(K::MergeSeq, inputs, cursor), "MERGESEQ 7");
  const Result<bool, FieldError> bad = Err(FieldError::of_field(FieldErrorKind::OperatorUnsupported, "NEXTIF", "=>"));
  EXPECT_EQ(run(K::NextIf, inputs, cursor, bad), "NEXTIF operator => is unsupported, stored display retained");
  EXPECT_EQ(run(K::MergeRec, inputs, cursor), "MERGEREC 3");  // a failure leaves the cursor
}

TEST(EvaluateMergeRecord, Failures) {
  struct Case {
    K kind;
    std::optional<uint32_t> record, sequence;
    std::string out;
  };
  // Each case runs with a true condition, so NEXTIF tries to move and overflows at the largest
  // 32-bit number, while SKIPIF does not add to it and succeeds. MERGESEQ looks at the sequence
  // number alone: a record of 0 does not stop it from giving 3.
  const std::vector<Case> cases = {
      {K::Next, std::nullopt, 1, "NEXT requires an explicit merge record number, stored display retained"},
      {K::NextIf, std::nullopt, 1, "NEXTIF requires an explicit merge record number, stored display retained"},
      {K::SkipIf, std::nullopt, 1, "SKIPIF requires an explicit merge record number, stored display retained"},
      {K::MergeRec, std::nullopt, 1, "MERGEREC requires an explicit merge record number, stored display retained"},
      {K::MergeSeq, 1, std::nullopt, "MERGESEQ requires an explicit merge sequence number, stored display retained"},
      {K::MergeRec, 0, 1, "MERGEREC merge record number must be one-based, stored display retained"},
      {K::Next, 0, 1, "NEXT merge record number must be one-based, stored display retained"},
      {K::MergeSeq, 0, 0, "MERGESEQ merge sequence number must be one-based, stored display retained"},
      {K::MergeSeq, 0, 3, "MERGESEQ 3"},
      {K::Next, UINT32_MAX, 1, "NEXT record number overflowed, stored display retained"},
      {K::NextIf, UINT32_MAX, 1, "NEXTIF record number overflowed, stored display retained"},
      {K::SkipIf, UINT32_MAX, 1, "SKIPIF true 4294967295"},
  };
  for (const Case& c : cases) {
    FieldEvaluationInputs inputs;
    inputs.merge_record = c.record;
    inputs.merge_sequence = c.sequence;
    std::optional<MergeCursor> cursor;
    EXPECT_EQ(run(c.kind, inputs, cursor, true), c.out);
    // The word "retained" occurs only in the diagnostics, so it picks out the failing cases. These
    // must leave the cursor empty, or a later field would count from a record that was never
    // reached.
    if (c.out.find("retained") != std::string::npos) {
      EXPECT_FALSE(cursor);
    }
  }
}

TEST(EvaluateMergeRecord, OneBasedCheckComesBeforeTheCondition) {
  FieldEvaluationInputs inputs;
  inputs.merge_record = 0;
  std::optional<MergeCursor> cursor;
  const Result<bool, FieldError> bad = Err(FieldError::of_field(FieldErrorKind::OperatorUnsupported, "SKIPIF", "~"));
  // Both the record number 0 and the condition are faulty here. Were the condition looked at
  // first, the message would name the operator ~ instead.
  EXPECT_EQ(run(K::SkipIf, inputs, cursor, bad), "SKIPIF merge record number must be one-based, stored display retained");
}

}  // namespace merge_record_test
}  // namespace tavro::document
