// The one alignment routine of comparison: two sequences of signature texts, the base
// and the edited one, aligned by a longest common subsequence into a complete edit
// script. Block items of a story, rows of a table, items of a content control and
// comparison units of a paragraph all go through it.
// Tested by tests/cpp/document/compare/signature_alignment_test.cpp.
//
// The script is the one the full table of suffix counts gives: a forward walk that
// takes every equal pair it meets and, when the two items differ, skips the base item
// whenever that keeps the common subsequence longest (so deletions come before
// insertions); within each gap between two matches the unmatched items are paired one
// to one in order and only the surplus of the longer side is left alone.
//
// Cost: texts are interned once (linear); the common prefix is matched directly. What
// remains, r rows (base) by c columns (edited), costs two passes of r·c cell visits and
// 4·(2·ceil(sqrt(r)) + 2)·(c + 1) bytes of counts: checkpoint rows every ceil(sqrt(r))
// rows, with one band of rows between two checkpoints recomputed as the walk reaches it.
// Two 20,000-item lists need about 23 MB instead of the 3.2 GB of the whole table.
// Past kMaxAlignmentCellVisits or kMaxAlignmentCounts the alignment fails instead.
//
//   TAVRO_ASSIGN_OR_RETURN(std::vector<AlignmentEntry> script,
//                          align_signature_sequences(base_signatures, edited_signatures));
#ifndef TAVRO_DOCUMENT_COMPARE_SIGNATURE_ALIGNMENT_H_
#define TAVRO_DOCUMENT_COMPARE_SIGNATURE_ALIGNMENT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"

namespace tavro::document {

// The largest rows·columns left after the common prefix: about 8·10^9 cell visits over
// both passes, some seconds of work (two lists of 63,000 items each).
inline constexpr uint64_t kMaxAlignmentCellVisits = uint64_t{4'000'000'000};
// The largest number of 32-bit counts held at once (128 MiB).
inline constexpr uint64_t kMaxAlignmentCounts = uint64_t{1} << 25;

enum class AlignmentKind : uint8_t {
  Match,      // both sides, texts equal
  Change,     // both sides, texts different
  Deletion,   // base only
  Insertion,  // edited only
};

// One entry of the script; at least one side is present.
struct AlignmentEntry {
  std::optional<size_t> base;
  std::optional<size_t> edited;

  // Match and Change are told apart by the texts; the script records which.
  AlignmentKind kind = AlignmentKind::Match;

  friend bool operator==(const AlignmentEntry&, const AlignmentEntry&) = default;
};

// The edit script of `base` against `edited`: every base and every edited index
// exactly once, in increasing order on each side. Texts are equal when their bytes are.
// Errors: Other "signature alignment too large: {n} by {m} items" when the part left
// after the common prefix exceeds kMaxAlignmentCellVisits or would hold more than
// kMaxAlignmentCounts counts (also when a list holds 2^32 items or more).
[[nodiscard]] Result<std::vector<AlignmentEntry>, DocumentError> align_signature_sequences(
    std::span<const std::string> base, std::span<const std::string> edited);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_SIGNATURE_ALIGNMENT_H_
