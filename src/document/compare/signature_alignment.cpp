// Tested by tests/cpp/document/compare/signature_alignment_test.cpp.
//
// Method. T[i][j], the length of a longest common subsequence of base[i..] and
// edited[j..], fully decides the walk: at an unequal pair it skips the edited item
// only when T[i + 1][j] < T[i][j + 1]. Row i of T depends only on row i + 1, but the
// walk visits rows in the opposite order, so the fill keeps every K-th row
// (K = ceil(sqrt(rows))) and the walk recomputes the K rows of a band from the
// checkpoint below it when it enters the band, and only from its current column on
// (T's columns left of the walk are never read again). Each cell is visited at most
// twice.
//
// Shortcuts that keep the script exact:
// - a common prefix: the walk matches equal pairs at once, so the prefix is all matches;
// - a common suffix S: T over the rest is T of the part before S plus |S|, so the walk
//   is the same until it leaves that part. When it leaves at the corner, S is all
//   matches; otherwise the walk goes on from where it left over everything that is left
//   (S included), which is a smaller alignment of its own. Dropping S unconditionally
//   would change the script: base [B, A] against edited [A, C, A] matches (1, 0).
#include "document/compare/signature_alignment.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/str_cat.h"

namespace tavro::document {
namespace {

using AlignmentPair = std::pair<size_t, size_t>;

struct AlignmentWalk {
  std::vector<AlignmentPair> matches;  // local coordinates, increasing
  size_t exit_row = 0;                 // where the walk left: exit_row == rows or
  size_t exit_column = 0;              // exit_column == columns
};

size_t alignment_band_height(size_t rows) {
  size_t k = static_cast<size_t>(std::sqrt(static_cast<double>(rows)));
  while (k * k < rows) ++k;
  while (k > 1 && (k - 1) * (k - 1) >= rows) --k;
  return std::max<size_t>(k, 1);
}

// The counts a walk over rows × columns holds at once: the checkpoints, one band and
// the two rows of the fill.
uint64_t alignment_counts_needed(size_t rows, size_t columns) {
  const uint64_t k = alignment_band_height(rows);
  const uint64_t checkpoints = rows == 0 ? 0 : (rows - 1) / k;
  return (checkpoints + k + 2) * (uint64_t{columns} + 1);
}

// One row of T from the row below it, for the columns [first, columns); column
// `columns` is 0.
void alignment_fill_row(uint32_t base_id, const uint32_t* edited, size_t first, size_t columns,
                        const uint32_t* below, uint32_t* row) {
  row[columns] = 0;
  for (size_t j = columns; j-- > first;) {
    row[j] = edited[j] == base_id ? below[j + 1] + 1 : std::max(below[j], row[j + 1]);
  }
}

// The forward walk over base × edited from (0, 0) to the first row or column past the
// end, with the memory of the file comment.
AlignmentWalk alignment_walk(std::span<const uint32_t> base, std::span<const uint32_t> edited) {
  AlignmentWalk walk;
  const size_t rows = base.size();
  const size_t columns = edited.size();
  if (rows == 0 || columns == 0) return walk;
  const size_t width = columns + 1;
  const size_t k = alignment_band_height(rows);
  const size_t checkpoint_count = (rows - 1) / k;  // rows k, 2k, ... below `rows`

  // Checkpoint q holds row (q + 1)·k. Rows below k are the first band's, computed when
  // the walk starts.
  std::vector<uint32_t> checkpoints(checkpoint_count * width);
  {
    std::vector<uint32_t> below(width, 0);
    std::vector<uint32_t> row(width, 0);
    for (size_t i = rows; i-- > k;) {
      alignment_fill_row(base[i], edited.data(), 0, columns, below.data(), row.data());
      if (i % k == 0) std::copy(row.begin(), row.end(), checkpoints.begin() + (i / k - 1) * width);
      std::swap(below, row);
    }
  }

  const std::vector<uint32_t> zeros(width, 0);
  std::vector<uint32_t> band(k * width);
  size_t i = 0;
  size_t j = 0;
  while (i < rows && j < columns) {
    const size_t band_start = i;  // always a multiple of k here
    const size_t band_end = std::min(band_start + k, rows);
    const uint32_t* after = band_end == rows ? zeros.data() : checkpoints.data() + (band_end / k - 1) * width;
    for (size_t t = band_end; t-- > band_start;) {
      const uint32_t* below = t + 1 == band_end ? after : band.data() + (t + 1 - band_start) * width;
      alignment_fill_row(base[t], edited.data(), j, columns, below, band.data() + (t - band_start) * width);
    }
    while (i < band_end && j < columns) {
      if (base[i] == edited[j]) {
        walk.matches.emplace_back(i, j);
        ++i;
        ++j;
        continue;
      }
      const uint32_t* below = i + 1 == band_end ? after : band.data() + (i + 1 - band_start) * width;
      const uint32_t down = below[j];
      const uint32_t right = band[(i - band_start) * width + j + 1];
      if (down < right) {
        ++j;
      } else {
        ++i;
      }
    }
  }
  walk.exit_row = i;
  walk.exit_column = j;
  return walk;
}

DocumentError alignment_too_large(size_t n, size_t m) {
  return DocumentError::other(str_cat({"signature alignment too large: ", std::to_string(n), " by ", std::to_string(m), " items"}));
}

// Appends the script entries of the gap [a, i) × [b, j) between two matches.
void emit_alignment_gap(std::vector<AlignmentEntry>& script, size_t a, size_t b, size_t i, size_t j) {
  const size_t g = std::min(i - a, j - b);
  for (size_t t = 0; t < g; ++t) script.push_back({a + t, b + t, AlignmentKind::Change});
  for (size_t k = a + g; k < i; ++k) script.push_back({k, std::nullopt, AlignmentKind::Deletion});
  for (size_t k = b + g; k < j; ++k) script.push_back({std::nullopt, k, AlignmentKind::Insertion});
}

}  // namespace

Result<std::vector<AlignmentEntry>, DocumentError> align_signature_sequences(std::span<const std::string> base,
                                                                            std::span<const std::string> edited) {
  const size_t n = base.size();
  const size_t m = edited.size();
  if (uint64_t{n} + m >= (uint64_t{1} << 32)) return Err(alignment_too_large(n, m));

  // Interning: equal texts get equal ids, so the walk compares integers.
  std::vector<uint32_t> base_ids(n);
  std::vector<uint32_t> edited_ids(m);
  {
    std::unordered_map<std::string_view, uint32_t> ids;
    ids.reserve(n + m);
    const auto intern = [&ids](std::string_view text) {
      return ids.try_emplace(text, static_cast<uint32_t>(ids.size())).first->second;
    };
    for (size_t i = 0; i < n; ++i) base_ids[i] = intern(base[i]);
    for (size_t j = 0; j < m; ++j) edited_ids[j] = intern(edited[j]);
  }

  std::vector<AlignmentPair> matches;
  size_t i = 0;
  size_t j = 0;
  bool suffix_allowed = true;
  while (true) {
    while (i < n && j < m && base_ids[i] == edited_ids[j]) matches.emplace_back(i++, j++);
    if (i == n || j == m) break;
    size_t suffix = 0;
    if (suffix_allowed) {
      const size_t most = std::min(n - i, m - j);
      while (suffix < most && base_ids[n - 1 - suffix] == edited_ids[m - 1 - suffix]) ++suffix;
      // A suffix that swallows one side leaves nothing to walk before it.
      if (suffix == most) suffix = 0;
    }
    const size_t rows = n - i - suffix;
    const size_t columns = m - j - suffix;
    if (uint64_t{rows} * columns > kMaxAlignmentCellVisits || alignment_counts_needed(rows, columns) > kMaxAlignmentCounts) {
      return Err(alignment_too_large(n, m));
    }
    const AlignmentWalk walk = alignment_walk(std::span(base_ids).subspan(i, rows),
                                              std::span(edited_ids).subspan(j, columns));
    for (const auto& [bi, ej] : walk.matches) matches.emplace_back(i + bi, j + ej);
    i += walk.exit_row;
    j += walk.exit_column;
    if (suffix == 0) break;  // the walk ran to the end of one side
    if (walk.exit_row == rows && walk.exit_column == columns) {
      for (size_t t = 0; t < suffix; ++t) matches.emplace_back(i++, j++);
      break;
    }
    suffix_allowed = false;
  }

  std::vector<AlignmentEntry> script;
  script.reserve(std::max(n, m));
  size_t a = 0;
  size_t b = 0;
  for (const auto& [mi, mj] : matches) {
    emit_alignment_gap(script, a, b, mi, mj);
    script.push_back({mi, mj, AlignmentKind::Match});
    a = mi + 1;
    b = mj + 1;
  }
  emit_alignment_gap(script, a, b, n, m);
  return script;
}

}  // namespace tavro::document
