// Tested by tests/python/test_handles.py.
//
// Placeholder bodies: every resolution answers NotImplementedError until handles are
// built.
#include "python/element_handle.h"

#include <algorithm>

namespace tavro::python {

HandlePath::HandlePath(std::initializer_list<PathStep> steps) {
  for (const PathStep& step : steps) push_back(step);
}
HandlePath::HandlePath(const HandlePath& other) {
  for (const PathStep& step : other) push_back(step);
}
HandlePath& HandlePath::operator=(const HandlePath& other) {
  if (this == &other) return *this;
  size_ = 0;
  for (const PathStep& step : other) push_back(step);
  return *this;
}
HandlePath::~HandlePath() { delete[] heap_; }
void HandlePath::push_back(PathStep step) {
  if (size_ == capacity_) {
    size_t capacity = capacity_ * 2;
    auto* grown = new PathStep[capacity];
    std::copy(begin(), end(), grown);
    delete[] heap_;
    heap_ = grown;
    capacity_ = capacity;
  }
  (heap_ != nullptr ? heap_ : inline_)[size_++] = step;
}

PyResult<ParagraphLocation> resolve_paragraph_handle(const ElementHandle&) { return raise_unavailable("handles"); }
PyResult<RunLocation> resolve_run_handle(const ElementHandle&) { return raise_unavailable("handles"); }
PyResult<RunLocation> resolve_font_handle(const ElementHandle&) { return raise_unavailable("handles"); }
PyResult<ParagraphLocation> resolve_paragraph_format_handle(const ElementHandle&) {
  return raise_unavailable("handles");
}
PyResult<ParagraphLocation> resolve_run_collection_handle(const ElementHandle&) {
  return raise_unavailable("handles");
}
PyResult<uint64_t> resolve_table_handle(const ElementHandle&) { return raise_unavailable("handles"); }
PyResult<uint64_t> resolve_row_collection_handle(const ElementHandle&) { return raise_unavailable("handles"); }
PyResult<RowLocation> resolve_cell_collection_handle(const ElementHandle&) { return raise_unavailable("handles"); }
PyResult<CellLocation> resolve_cell_handle(const ElementHandle&) { return raise_unavailable("handles"); }
PyResult<CellLocation> resolve_cell_paragraph_collection_handle(const ElementHandle&) {
  return raise_unavailable("handles");
}
PyResult<uint64_t> normalize_sequence_index(const char*, int64_t, uint64_t) { return raise_unavailable("handles"); }
PyResult<PyRef> make_body_paragraph_handle(PyObject*, uint64_t) { return raise_unavailable("handles"); }
PyResult<PyRef> make_table_handle(PyObject*, uint64_t) { return raise_unavailable("handles"); }
PyResult<PyRef> make_derived_handle(ClassId, const ElementHandle&) { return raise_unavailable("handles"); }
const oxml::CT_P* locate_paragraph(const document::WordDocument&, const ParagraphLocation&) { return nullptr; }
PyResult<oxml::CT_P*> locate_paragraph_for_edit(document::WordDocument&, const ParagraphLocation&) {
  return raise_unavailable("handles");
}
PyResult<void> bump_revision(PyObject*) { return raise_unavailable("handles"); }

}  // namespace tavro::python
