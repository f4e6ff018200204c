// The rows of a table and the cells of a row in document order, those inside row- and
// cell-level content controls (at any depth) included, each with the index path that
// names it. Table layout and the numbering of source paragraphs key cell paragraphs by
// these paths extended with block indices, so both must list through here.
// Tested by tests/cpp/layout/paragraph/table_index_paths_test.cpp.
//
//   for (const auto& [row, path] : collect_table_rows(table, {7}))
//     // a plain row i: {7, i}; a row j of control k anchored before row i:
//     // {7, kContentControlStep, i, k, j}
//
// The entries point into the table and are valid while it is. Nested controls are
// walked with an explicit stack; linear in the rows, cells and control items visited.
#ifndef TAVRO_LAYOUT_PARAGRAPH_TABLE_INDEX_PATHS_H_
#define TAVRO_LAYOUT_PARAGRAPH_TABLE_INDEX_PATHS_H_

#include <cstdint>
#include <limits>
#include <vector>

#include "oxml/content_control/content_control.h"
#include "oxml/table/table.h"

namespace tavro::layout {

// The step that opens a content control in an index path.
inline constexpr std::uint64_t kContentControlStep = std::numeric_limits<std::uint64_t>::max();

using IndexPath = std::vector<std::uint64_t>;

struct IndexedRow {
  const oxml::CT_Row* row = nullptr;
  IndexPath path;
};
struct IndexedCell {
  const oxml::CT_Tc* cell = nullptr;
  IndexPath path;
};

// Row i of the table under (path, i); the rows of a row-level control anchored at i,
// with k its index among the table's controls, under (path, marker, i, k) extended as
// collect_content_control_rows extends it, before row i (after the last row for an
// anchor at the row count).
std::vector<IndexedRow> collect_table_rows(const oxml::CT_Tbl& table, const IndexPath& path);
// The same for the cells of a row and its cell-level controls.
std::vector<IndexedCell> collect_row_cells(const oxml::CT_Row& row, const IndexPath& path);

// Item j of a control's content under (path, j): a row (for cells, a cell) is listed,
// a nested control is descended into, anything else is skipped. Appends to `out`.
void collect_content_control_rows(const std::vector<oxml::ControlContent>& items, const IndexPath& path,
                                  std::vector<IndexedRow>& out);
void collect_content_control_cells(const std::vector<oxml::ControlContent>& items, const IndexPath& path,
                                   std::vector<IndexedCell>& out);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_TABLE_INDEX_PATHS_H_
