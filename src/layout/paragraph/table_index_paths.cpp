// Tested by tests/cpp/layout/paragraph/table_index_paths_test.cpp.
#include "layout/paragraph/table_index_paths.h"

#include <utility>

namespace tavro::layout {

namespace {

// Works on a copy, so the items of one parent can each extend the same path.
IndexPath extended(const IndexPath& path, std::initializer_list<std::uint64_t> steps) {
  IndexPath p = path;
  p.insert(p.end(), steps);
  return p;
}

// The Row (or Cell) items of a control's content, nested controls walked depth first
// in document order on an explicit stack of (items, path, next item).
template <class Listed, class Entry>
void collect_from_control(const std::vector<oxml::ControlContent>& items, const IndexPath& path,
                          std::vector<Entry>& out) {
  struct Frame {
    const std::vector<oxml::ControlContent>* items;
    IndexPath path;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{&items, path, 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.items->size()) {
      stack.pop_back();
      continue;
    }
    // Advanced before any descent, so that the parent goes on with the item after the nested
    // control once that control's frame is popped.
    const std::size_t j = top.next++;
    const oxml::ControlContent& item = (*top.items)[j];
    if (const auto* listed = std::get_if<Listed>(&item)) {
      out.push_back(Entry{listed, extended(top.path, {j})});
    } else if (const auto* nested = std::get_if<Box<oxml::CT_Sdt>>(&item)) {
      // A nested control adds only its item index, with no marker: row 3 of a control that is item
      // 1 under {7, marker, 2, 0} gets {7, marker, 2, 0, 1, 3}.
      IndexPath nested_path = extended(top.path, {j});
      stack.push_back(Frame{&(*nested)->content, std::move(nested_path), 0});  // `top` is invalid now
    }
  }
}

template <class Listed, class Entry, class List>
std::vector<Entry> collect_with_controls(const List& listed, const CompactVector<oxml::TableContentControl>& controls,
                                         const IndexPath& path) {
  std::vector<Entry> out;
  const std::size_t n = listed.size();
  // Runs one step past the last item to reach controls anchored at the end: with two rows, a
  // control with index 2 is listed after row 1.
  for (std::size_t i = 0; i <= n; ++i) {
    for (std::size_t k = 0; k < controls.size(); ++k) {
      if (controls[k].index != i) continue;
      // `k` counts through all controls of the list, not just those at this anchor, so two
      // controls at the same anchor get different paths and come out in stored order.
      collect_from_control<Listed>(controls[k].control->content, extended(path, {kContentControlStep, i, k}), out);
    }
    if (i < n) out.push_back(Entry{&listed[i], extended(path, {i})});
  }
  return out;
}

}  // namespace

std::vector<IndexedRow> collect_table_rows(const oxml::CT_Tbl& table, const IndexPath& path) {
  return collect_with_controls<oxml::CT_Row, IndexedRow>(table.rows, table.content_controls, path);
}

std::vector<IndexedCell> collect_row_cells(const oxml::CT_Row& row, const IndexPath& path) {
  return collect_with_controls<oxml::CT_Tc, IndexedCell>(row.cells, row.content_controls, path);
}

// The first frame takes `path` as it is, so the caller must already have put the control's own
// steps into it.
void collect_content_control_rows(const std::vector<oxml::ControlContent>& items, const IndexPath& path,
                                  std::vector<IndexedRow>& out) {
  collect_from_control<oxml::CT_Row>(items, path, out);
}

// Only nested controls are entered: a row found among the items is skipped, and its cells are not
// listed.
void collect_content_control_cells(const std::vector<oxml::ControlContent>& items, const IndexPath& path,
                                   std::vector<IndexedCell>& out) {
  collect_from_control<oxml::CT_Tc>(items, path, out);
}

}  // namespace tavro::layout
