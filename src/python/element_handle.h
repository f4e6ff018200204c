// Handles: what a Paragraph, Run, Font, ParagraphFormat, Table, Row or Cell (and the
// handle-based collections and iterators) hold instead of a pointer into the model: the
// Document, an index path and the revision they were made at. Every use resolves the
// path again, so a handle cannot dangle, and a handle made before a structural edit is
// refused with StaleElementError instead of silently reaching another element.
// Tested by tests/python/test_handles.py.
//
//   TAVRO_ASSIGN_OR_RETURN(ParagraphLocation at, resolve_paragraph_handle(handle));
#ifndef TAVRO_PYTHON_ELEMENT_HANDLE_H_
#define TAVRO_PYTHON_ELEMENT_HANDLE_H_

#include <Python.h>

#include <cstdint>
#include <variant>

#include "document/model/word_document.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"
#include "python/call_frame.h"
#include "python/class_registry.h"
#include "python/mutable_object.h"
#include "python/py_ref.h"

namespace tavro::python {

enum class StepKind : uint64_t { Table = 2, Row = 3, Cell = 4, Paragraph = 5, Run = 6 };

struct PathStep {
  StepKind kind;
  uint64_t index;
};

// Up to five steps inline (every path the module makes); longer ones on the heap.
class HandlePath {
 public:
  static constexpr size_t kInline = 5;
  HandlePath() = default;
  HandlePath(std::initializer_list<PathStep> steps);
  HandlePath(const HandlePath& other);
  HandlePath& operator=(const HandlePath& other);
  ~HandlePath();
  void push_back(PathStep step);
  size_t size() const { return size_; }
  const PathStep& operator[](size_t i) const { return data()[i]; }
  const PathStep* begin() const { return data(); }
  const PathStep* end() const { return data() + size_; }

 private:
  const PathStep* data() const { return heap_ != nullptr ? heap_ : inline_; }
  PathStep inline_[kInline] = {};
  PathStep* heap_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = kInline;
};

struct ElementHandle {
  HandlePath path;
  uint64_t revision = 0;
  PyRef document;  // the Document object, kept alive by the handle
};

// The instance of every handle class and handle-based collection; an iterator adds its
// position.
struct HandleObject {
  MutableObject base;
  ElementHandle handle;
};
struct HandleIteratorObject {
  MutableObject base;
  ElementHandle handle;
  uint64_t position;
};

struct BodyParagraphLocation {
  uint64_t paragraph;
};
struct CellParagraphLocation {
  uint64_t table, row, cell, paragraph;
};
using ParagraphLocation = std::variant<BodyParagraphLocation, CellParagraphLocation>;
struct RunLocation {
  ParagraphLocation paragraph;
  uint64_t run;
};
struct RowLocation {
  uint64_t table, row;
};
struct CellLocation {
  uint64_t table, row, cell;
};

// Resolution: the stale check (kind word and re-fetch hint of the holder), then the path.
[[nodiscard]] PyResult<ParagraphLocation> resolve_paragraph_handle(const ElementHandle& handle);
[[nodiscard]] PyResult<RunLocation> resolve_run_handle(const ElementHandle& handle);
[[nodiscard]] PyResult<RunLocation> resolve_font_handle(const ElementHandle& handle);
[[nodiscard]] PyResult<ParagraphLocation> resolve_paragraph_format_handle(const ElementHandle& handle);
[[nodiscard]] PyResult<ParagraphLocation> resolve_run_collection_handle(const ElementHandle& handle);
[[nodiscard]] PyResult<uint64_t> resolve_table_handle(const ElementHandle& handle);
[[nodiscard]] PyResult<uint64_t> resolve_row_collection_handle(const ElementHandle& handle);
[[nodiscard]] PyResult<RowLocation> resolve_cell_collection_handle(const ElementHandle& handle);
[[nodiscard]] PyResult<CellLocation> resolve_cell_handle(const ElementHandle& handle);
[[nodiscard]] PyResult<CellLocation> resolve_cell_paragraph_collection_handle(const ElementHandle& handle);

// IndexError "{label} index out of range" unless -length <= index < length.
[[nodiscard]] PyResult<uint64_t> normalize_sequence_index(const char* label, int64_t index, uint64_t length);

// New handle objects at the document's current revision.
[[nodiscard]] PyResult<PyRef> make_body_paragraph_handle(PyObject* document, uint64_t index);
[[nodiscard]] PyResult<PyRef> make_table_handle(PyObject* document, uint64_t index);
// A handle object of `id` with a copy of `handle` (same path and revision).
[[nodiscard]] PyResult<PyRef> make_derived_handle(ClassId id, const ElementHandle& handle);

// Lookups under a borrow the caller holds. The edit lookup drops the cached layouts
// first and fails with the IndexError of the step that is missing.
[[nodiscard]] const oxml::CT_P* locate_paragraph(const document::WordDocument& document,
                                                 const ParagraphLocation& location);
[[nodiscard]] PyResult<oxml::CT_P*> locate_paragraph_for_edit(document::WordDocument& document,
                                                             const ParagraphLocation& location);

// Raises the Document's revision by one (internal failure "document revision counter
// overflowed" at the largest value); under the exclusive borrow, after the edit.
[[nodiscard]] PyResult<void> bump_revision(PyObject* document);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_ELEMENT_HANDLE_H_
