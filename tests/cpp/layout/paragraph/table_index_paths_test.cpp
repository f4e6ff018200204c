/*
 * Checks which rows and cells are gathered from tables whose content controls hold more of them,
 * and in what order. `path_text` and `dump` turn the results into text, so one string comparison
 * covers both order and paths. A control's entries come before the table's own row or cell at the
 * control's index.
 */
#include "layout/paragraph/table_index_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::layout {
namespace table_index_paths_test {

std::string path_text(const IndexPath& path) {
  std::string out;
  for (const std::uint64_t step : path) {
    if (!out.empty()) out += ',';
    out += step == kContentControlStep ? std::string("M") : std::to_string(step);
  }
  return out;
}

template <class Entries>
std::string dump(const Entries& entries) {
  std::string out;
  for (const auto& e : entries) out += "(" + path_text(e.path) + ")";
  return out;
}

oxml::TableContentControl control(std::size_t index, std::vector<oxml::ControlContent> content) {
  oxml::CT_Sdt sdt;
  sdt.content = std::move(content);
  return oxml::TableContentControl{index, 0, Box<oxml::CT_Sdt>(std::move(sdt))};
}

TEST(TableIndexPaths, RowsWithControls) {
  oxml::CT_Tbl empty;
  EXPECT_TRUE(collect_table_rows(empty, {7}).empty());

  oxml::CT_Tbl table;
  table.rows.resize(4);
  oxml::CT_Sdt inner;
  inner.content = {oxml::CT_Row{}};
  // Before row 3: a paragraph (skipped), a row, a nested control holding a row.
  table.content_controls.push_back(control(3, {oxml::CT_P{}, oxml::CT_Row{}, Box<oxml::CT_Sdt>(inner)}));
  table.content_controls.push_back(control(3, {oxml::CT_Row{}}));
  table.content_controls.push_back(control(4, {oxml::CT_Row{}, oxml::CT_Tc{}}));  // after the last row
  const auto rows = collect_table_rows(table, {7});
  // In (7,M,3,0,2,0), 7 is the caller's prefix, M marks a control, 3 is its row index, 0 its
  // position in content_controls, 2 the nested control's place in the content and 0 the row inside
  // that.
  EXPECT_EQ(dump(rows), "(7,0)(7,1)(7,2)(7,M,3,0,1)(7,M,3,0,2,0)(7,M,3,1,0)(7,3)(7,M,4,2,0)");
  // Entry 6 is (7,3). It points at the table's own row, not a copy, so the table must outlive the
  // list.
  EXPECT_EQ(rows[6].row, &table.rows[3]);
}

TEST(TableIndexPaths, CellsWithControls) {
  oxml::CT_Row row;
  row.cells.resize(2);
  row.content_controls.push_back(control(0, {oxml::CT_Tc{}, oxml::CT_Row{}}));
  EXPECT_EQ(dump(collect_row_cells(row, {7, 2})), "(7,2,M,0,0,0)(7,2,0)(7,2,1)");
  std::vector<IndexedCell> out;
  collect_content_control_cells({oxml::CT_Tc{}, oxml::RawXml{}}, {1}, out);
  EXPECT_EQ(dump(out), "(1,0)");
}

}  // namespace table_index_paths_test
}  // namespace tavro::layout
