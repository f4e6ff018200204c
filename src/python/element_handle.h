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
#include <initializer_list>
#include <string_view>
#include <variant>
#include <vector>

#include "document/model/word_document.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"
#include "oxml/table/table.h"
#include "python/borrow.h"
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

  // The same path and revision with a new reference to the same Document.
  ElementHandle copy() const { return ElementHandle{path, revision, PyRef::borrow(document.get())}; }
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

inline HandleObject* as_handle_object(PyObject* self) { return reinterpret_cast<HandleObject*>(self); }
inline HandleIteratorObject* as_handle_iterator(PyObject* self) {
  return reinterpret_cast<HandleIteratorObject*>(self);
}

// The shape of a class whose instances are HandleObjects (the handles, every
// collection; the document-wide collections leave the path empty): its own getters,
// setters and methods, the deallocation that drops the Document reference, and
// `extra` slots (a collection's length, subscript and iteration).
ClassShape handle_object_shape(ClassId id, PyGetSetDef* getset, PyMethodDef* methods,
                               std::vector<PyType_Slot> extra = {});
// The same for the iterators, whose instances are HandleIteratorObjects.
ClassShape handle_iterator_shape(ClassId id, PyType_Slot next);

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
// A Row handle (kind word "row"), as Row.cells checks it.
[[nodiscard]] PyResult<RowLocation> resolve_row_handle(const ElementHandle& handle);
[[nodiscard]] PyResult<CellLocation> resolve_cell_handle(const ElementHandle& handle);
[[nodiscard]] PyResult<CellLocation> resolve_cell_paragraph_collection_handle(const ElementHandle& handle);

// The index of the first step of that kind, or IndexError "{} index is missing".
[[nodiscard]] PyResult<uint64_t> table_step_index(const HandlePath& path);
[[nodiscard]] PyResult<uint64_t> row_step_index(const HandlePath& path);
[[nodiscard]] PyResult<uint64_t> cell_step_index(const HandlePath& path);
// RuntimeError "paragraph path has no paragraph index" or "paragraph path is
// incomplete" for a path not of a paragraph's shape.
[[nodiscard]] PyResult<ParagraphLocation> paragraph_location_from_path(const HandlePath& path);

// Counts under a shared borrow of the document, each after its own resolution; the
// IndexError of the missing owner.
[[nodiscard]] PyResult<uint64_t> run_collection_len(const ElementHandle& handle);
[[nodiscard]] PyResult<uint64_t> row_collection_len(const ElementHandle& handle);
[[nodiscard]] PyResult<uint64_t> cell_collection_len(const ElementHandle& handle);
[[nodiscard]] PyResult<uint64_t> cell_paragraph_collection_len(const ElementHandle& handle);
// Counts of the document-wide lists, under a shared borrow of `document`.
[[nodiscard]] PyResult<uint64_t> body_paragraph_count(PyObject* document);
[[nodiscard]] PyResult<uint64_t> body_table_count(PyObject* document);

// The Document a handle holds, borrowed shared or exclusively inside a member body
// (the internal failure beginning "Already mutably borrowed" or "Already borrowed").
[[nodiscard]] PyResult<Borrow> borrow_document_shared(PyObject* document);
[[nodiscard]] PyResult<Borrow> borrow_document_exclusive(PyObject* document);
// Fails like borrow_document_exclusive when the edit's own borrow would, and holds
// nothing: an edit member checks this before it resolves its handle (which borrows
// shared), so that a conflict reports the exclusive borrow it wants. Borrow flags change
// only under the interpreter lock, which an edit holds from here to its own borrow, so
// the answer still stands when the edit borrows.
[[nodiscard]] PyResult<void> check_document_editable(PyObject* document);

// IndexError "{label} index out of range".
Err<CallFailure> index_out_of_range(std::string_view label);
// IndexError "{label} index out of range" unless -length <= index < length.
[[nodiscard]] PyResult<uint64_t> normalize_sequence_index(const char* label, int64_t index, uint64_t length);

// New handle objects at the document's current revision.
[[nodiscard]] PyResult<PyRef> make_body_paragraph_handle(PyObject* document, uint64_t index);
[[nodiscard]] PyResult<PyRef> make_table_handle(PyObject* document, uint64_t index);
// A handle object of `id` with a copy of `handle` (same path and revision).
[[nodiscard]] PyResult<PyRef> make_derived_handle(ClassId id, const ElementHandle& handle);
// A handle object of `id` holding `handle` itself.
[[nodiscard]] PyResult<PyRef> make_handle_object(ClassId id, ElementHandle handle);
// An iterator object of `id` at position 0 holding `handle`.
[[nodiscard]] PyResult<PyRef> make_iterator_object(ClassId id, ElementHandle handle);
// Children at the current revision: the collection's path and one step. Each resolves
// the collection first, so a stale one fails with its own kind word and hint; none
// checks the index against the count.
[[nodiscard]] PyResult<PyRef> make_run_handle(const ElementHandle& collection, uint64_t index);
[[nodiscard]] PyResult<PyRef> make_row_handle(const ElementHandle& collection, uint64_t index);
[[nodiscard]] PyResult<PyRef> make_cell_handle(const ElementHandle& collection, uint64_t index);
[[nodiscard]] PyResult<PyRef> make_cell_paragraph_handle(const ElementHandle& collection, uint64_t index);

// Lookups under a borrow the caller holds. The edit lookup drops the cached layouts
// first and fails with the IndexError of the step that is missing. The lookups given
// the Document object go through its body index; those given the model walk.
[[nodiscard]] const oxml::CT_P* locate_paragraph(const document::WordDocument& document,
                                                 const ParagraphLocation& location);
[[nodiscard]] const oxml::CT_P* locate_paragraph(PyObject* document, const ParagraphLocation& location);
[[nodiscard]] const oxml::CT_R* locate_run(PyObject* document, const RunLocation& location);
[[nodiscard]] const oxml::CT_Tbl* locate_table(PyObject* document, uint64_t table);
[[nodiscard]] const oxml::CT_Tc* locate_cell(PyObject* document, const CellLocation& location);
[[nodiscard]] PyResult<oxml::CT_P*> locate_paragraph_for_edit(PyObject* document, const ParagraphLocation& location);
// A run among its paragraph's direct runs; null, or IndexError "run index out of range"
// for editing, when any step is missing.
[[nodiscard]] const oxml::CT_R* locate_run(const document::WordDocument& document, const RunLocation& location);
[[nodiscard]] PyResult<oxml::CT_R*> locate_run_for_edit(PyObject* document, const RunLocation& location);
// The t-th table of the body (block table order), row and cell; null when missing.
[[nodiscard]] const oxml::CT_Tbl* locate_table(const document::WordDocument& document, uint64_t table);
[[nodiscard]] const oxml::CT_Tc* locate_cell(const document::WordDocument& document, const CellLocation& location);
// For editing, through the Document's body index after the cached layouts are dropped:
// IndexError "table index out of range", then "cell index out of range" for a missing
// row or cell.
[[nodiscard]] PyResult<oxml::CT_Tbl*> locate_table_for_edit(PyObject* document, uint64_t table);
[[nodiscard]] PyResult<oxml::CT_Tc*> locate_cell_for_edit(PyObject* document, const CellLocation& location);

// Document.paragraphs and Document.tables: new collections bound to the document.
PyObject* document_paragraphs(PyObject* self, void* closure);
PyObject* document_tables(PyObject* self, void* closure);

// Raises the Document's revision by one (internal failure "document revision counter
// overflowed" at the largest value); under the exclusive borrow, after the edit.
[[nodiscard]] PyResult<void> bump_revision(PyObject* document);
// The same after an edit that leaves the body's lists of block paragraphs and tables as
// they were (a run added to a paragraph): the body index is carried over to the new
// revision instead of being rebuilt at the next lookup.
[[nodiscard]] PyResult<void> bump_revision_keeping_blocks(PyObject* document);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_ELEMENT_HANDLE_H_
