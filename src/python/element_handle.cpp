// Tested by tests/python/test_handles.py.
//
// Resolution compares the handle's revision with its Document's under a shared borrow
// that it gives back before returning, then reads the path; the member then takes its
// own borrow for the lookup. The interpreter lock is held throughout, so nothing can
// change the document in between. A lookup finds the body's n-th paragraph or table
// through the Document's body index (python/body_index.h), which is rebuilt whenever
// the revision or the body list changed, or by walking the body where it is given the
// model alone; handles keep no position that an edit could leave behind.
#include "python/element_handle.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>

#include "core/str_cat.h"
#include "document/edit/block_navigation.h"
#include "document/edit/body_edits.h"
#include "python/arguments.h"
#include "python/body_index.h"
#include "python/conversions.h"
#include "python/document_class.h"

namespace tavro::python {

// Steps go through push_back here and in the copies below, so the switch from inline to heap
// storage is made in one place only.
HandlePath::HandlePath(std::initializer_list<PathStep> steps) {
  for (const PathStep& step : steps) push_back(step);
}
// Copies the steps rather than the heap pointer; two paths sharing one array would both delete it.
HandlePath::HandlePath(const HandlePath& other) {
  for (const PathStep& step : other) push_back(step);
}
HandlePath& HandlePath::operator=(const HandlePath& other) {
  // Without this test, a self-assignment would set the size to zero and then copy an empty range,
  // losing the steps.
  if (this == &other) return *this;
  // Only the size is reset. A heap array already grown is kept and filled again.
  size_ = 0;
  for (const PathStep& step : other) push_back(step);
  return *this;
}
HandlePath::~HandlePath() { delete[] heap_; }
// The step is taken by value, so appending one of the path's own steps still works after the old
// array is deleted.
void HandlePath::push_back(PathStep step) {
  if (size_ == capacity_) {
    // Doubling keeps the cost of repeated appends linear overall. It needs a starting capacity
    // above zero, as zero doubled would never make room.
    size_t capacity = capacity_ * 2;
    auto* grown = new PathStep[capacity];
    // The copy must come before heap_ is replaced, because begin and end still describe the old
    // storage. On the first growth that is the inline array, and the delete below then acts on
    // null and does nothing. If the allocation throws, the path is unchanged.
    std::copy(begin(), end(), grown);
    delete[] heap_;
    heap_ = grown;
    capacity_ = capacity;
  }
  (heap_ != nullptr ? heap_ : inline_)[size_++] = step;
}

namespace {

PyResult<Borrow> borrow_shared_for(const ElementHandle& handle) {
  return Borrow::shared_inside(borrow_flag(handle.document.get()));
}

// Fails with StaleElementError when the handle's revision is not the document's.
PyResult<void> check_current(const ElementHandle& handle, std::string_view kind, std::string_view hint) {
  // The borrow ends when this function returns, so the caller can then take its own, even an
  // exclusive one.
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, borrow_shared_for(handle));
  const uint64_t current = document_object(handle.document.get())->revision;
  // Only an equal revision passes. A handle made at 3 fails once the document is at 4, and the
  // error carries both numbers with the hint on how to fetch the element again.
  if (current == handle.revision) return Ok{};
  return stale_element_error(StaleHandleReport{std::string(kind), std::string(hint), handle.revision, current});
}

// The index of the first step of `kind`, if any.
std::optional<uint64_t> first_step(const HandlePath& path, StepKind kind) {
  for (const PathStep& step : path) {
    if (step.kind == kind) return step.index;
  }
  return std::nullopt;
}

// The label starts the message, so a path without a row step fails with "row index is missing".
PyResult<uint64_t> required_step(const HandlePath& path, StepKind kind, std::string_view label) {
  if (std::optional<uint64_t> index = first_step(path, kind)) return *index;
  return raise(PyExc_IndexError, str_cat({label, " index is missing"}));
}

// A run location: the first run step (failing as `missing` says) and the paragraph.
template <class Missing>
PyResult<RunLocation> run_location_from_path(const HandlePath& path, Missing&& missing) {
  // The run is looked for before the paragraph, so a path lacking both reports the run. The
  // failure is passed as a callable because raising sets the Python error, which must not happen
  // when the run is found.
  const std::optional<uint64_t> run = first_step(path, StepKind::Run);
  if (!run) return missing();
  TAVRO_ASSIGN_OR_RETURN(ParagraphLocation paragraph, paragraph_location_from_path(path));
  return RunLocation{paragraph, *run};
}

// Reads the table before the row, so the outermost missing step is the one reported. Only the path
// is read here; whether the row exists is decided at lookup.
PyResult<RowLocation> row_location_from_path(const HandlePath& path) {
  TAVRO_ASSIGN_OR_RETURN(uint64_t table, table_step_index(path));
  TAVRO_ASSIGN_OR_RETURN(uint64_t row, row_step_index(path));
  return RowLocation{table, row};
}

PyResult<CellLocation> cell_location_from_path(const HandlePath& path) {
  TAVRO_ASSIGN_OR_RETURN(RowLocation row, row_location_from_path(path));
  TAVRO_ASSIGN_OR_RETURN(uint64_t cell, cell_step_index(path));
  return CellLocation{row.table, row.row, cell};
}

// How a lookup reaches the body's n-th paragraph and table: through the Document's
// index when it has one at hand, else by walking the body.
struct BodyAccess {
  // Lets one set of row, cell, paragraph and run lookups serve both ways of reaching the body. It
  // holds a reference and a pointer without owning either, so it is meant for a single lookup
  // while the document stays alive.
  const document::WordDocument& document;
  BodyIndex* index;   // null: walk
  uint64_t revision;  // the document's, with an index

  const oxml::CT_P* paragraph(uint64_t n) const {
    // The method is const, yet the index behind the pointer is not: a lookup may rebuild it, using
    // the revision to notice that it is out of date.
    if (index != nullptr) return indexed_paragraph(*index, document, revision, n);
    return document::nth_block_paragraph(document.body->body.items, n);
  }
  const oxml::CT_Tbl* table(uint64_t n) const {
    if (index != nullptr) return indexed_table(*index, document, revision, n);
    // Walking gathers all the tables to pick one, so each call costs a pass over the body. Code
    // that looks up many tables does better through the index.
    const std::vector<const oxml::CT_Tbl*> tables = document::collect_block_tables(document.body->body.items);
    return n < tables.size() ? tables[n] : nullptr;
  }
};

// The zero revision is a filler; it is not read while the index is null.
BodyAccess walking(const document::WordDocument& document) { return BodyAccess{document, nullptr, 0}; }
// Takes the document, its index and its revision from the same object, so the index is always
// compared with the revision it belongs to. As a lookup can change the index even under a shared
// borrow, it depends on the interpreter lock.
BodyAccess indexed(PyObject* document) {
  DocumentObject* object = document_object(document);
  return BodyAccess{object->model->document, &object->model->body_index, object->revision};
}

const oxml::CT_Row* row_via(const BodyAccess& body, uint64_t table, uint64_t row) {
  const oxml::CT_Tbl* found = body.table(table);
  // The null test must come first, as the row count is read through the pointer. An index equal to
  // the count is already out of range. The pointer returned leads into the table's own row list
  // and lasts only until that list changes.
  if (found == nullptr || row >= found->rows.size()) return nullptr;
  return &found->rows[row];
}

const oxml::CT_Tc* cell_via(const BodyAccess& body, const CellLocation& location) {
  const oxml::CT_Row* row = row_via(body, location.table, location.row);
  if (row == nullptr || location.cell >= row->cells.size()) return nullptr;
  return &row->cells[location.cell];
}

// The body index knows only the body's own paragraphs and tables. A paragraph in a cell is found
// by reaching the cell first and then walking its content, so its number counts within that cell.
const oxml::CT_P* paragraph_via(const BodyAccess& body, const ParagraphLocation& location) {
  if (const auto* at = std::get_if<BodyParagraphLocation>(&location)) return body.paragraph(at->paragraph);
  const auto& at = std::get<CellParagraphLocation>(location);
  const oxml::CT_Tc* cell = cell_via(body, CellLocation{at.table, at.row, at.cell});
  return cell != nullptr ? document::nth_block_paragraph(cell->content, at.paragraph) : nullptr;
}

const oxml::CT_R* run_via(const BodyAccess& body, const RunLocation& location) {
  const oxml::CT_P* paragraph = paragraph_via(body, location.paragraph);
  // A missing paragraph and a run past the end both give null; the caller chooses the error to
  // raise.
  if (paragraph == nullptr || location.run >= paragraph->runs.size()) return nullptr;
  return &paragraph->runs[location.run];
}

// The current revision of the collection's Document with one more step on its path.
PyResult<PyRef> make_child(ClassId id, const ElementHandle& collection, StepKind kind, uint64_t index) {
  // The child starts as a copy of the collection's handle, so the collection's own path is not
  // lengthened. The new index is not compared with any length here.
  ElementHandle child = collection.copy();
  {
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, borrow_shared_for(collection));
    // The step goes on the end of the path: a row collection at table 2 with index 5 gives a child
    // path of table 2, row 5. The borrow ends with this block, before the Python object is made.
    child.path.push_back(PathStep{kind, index});
    child.revision = document_object(collection.document.get())->revision;
  }
  return make_handle_object(id, std::move(child));
}

void drop_handle(ElementHandle& handle) {
  // The reference is taken out of the handle before its destructor runs, so it is given back once
  // and not twice.
  release_reference(handle.document.release());
  // The handle was built by placement new in memory Python allocated, so its destructor has to be
  // called by hand. This also frees a path that had moved to the heap.
  handle.~ElementHandle();
}

// The C++ members are destroyed first and the memory is freed last, since they live inside that
// memory. The document reference given back here may be the last one.
void handle_object_dealloc(PyObject* self) {
  detail::FrameScope scope;
  HandleObject* object = as_handle_object(self);
  drop_handle(object->handle);
  object->base.borrow.~BorrowFlag();
  free_instance(self);
}

void handle_iterator_dealloc(PyObject* self) {
  detail::FrameScope scope;
  HandleIteratorObject* object = as_handle_iterator(self);
  drop_handle(object->handle);
  object->base.borrow.~BorrowFlag();
  free_instance(self);
}

// Python's iterator protocol asks an iterator to return itself, as a new reference that the caller
// owns.
PyObject* handle_iterator_self(PyObject* self) { return Py_NewRef(self); }

std::string cell_paragraph_hint(const CellParagraphLocation& at) {
  // Table 0, row 2, cell 1, paragraph 3 gives doc.tables[0].rows[2].cells[1].paragraphs[3], the
  // expression that reaches the same place again.
  return str_cat({"Re-fetch it with doc.tables[", decimal(at.table), "].rows[", decimal(at.row), "].cells[",
                  decimal(at.cell), "].paragraphs[", decimal(at.paragraph), "]."});
}

}  // namespace

// The size and the dealloc slot both assume the HandleObject layout, so instances of such a class
// must be made by make_handle_object. The class's own slots follow the dealloc slot.
ClassShape handle_object_shape(ClassId id, PyGetSetDef* getset, PyMethodDef* methods, std::vector<PyType_Slot> extra) {
  std::vector<PyType_Slot> slots{{Py_tp_dealloc, reinterpret_cast<void*>(&handle_object_dealloc)}};
  slots.insert(slots.end(), extra.begin(), extra.end());
  return ClassShape{class_name(id), nullptr, static_cast<int>(sizeof(HandleObject)), std::move(slots), methods, getset};
}

// The caller supplies only the step function; deallocation and returning itself are shared by the
// iterator classes. Instances must come from make_iterator_object, whose layout the dealloc
// function expects.
ClassShape handle_iterator_shape(ClassId id, PyType_Slot next) {
  return ClassShape{class_name(id),
                   nullptr,
                   static_cast<int>(sizeof(HandleIteratorObject)),
                   {{Py_tp_dealloc, reinterpret_cast<void*>(&handle_iterator_dealloc)},
                    {Py_tp_iter, reinterpret_cast<void*>(&handle_iterator_self)},
                    next},
                   nullptr,
                   nullptr};
}

// Sets the Python IndexError and returns a bare failure, which converts to whatever PyResult type
// the calling function returns.
Err<CallFailure> index_out_of_range(std::string_view label) {
  return raise(PyExc_IndexError, str_cat({label, " index out of range"}));
}

PyResult<uint64_t> table_step_index(const HandlePath& path) { return required_step(path, StepKind::Table, "table"); }
PyResult<uint64_t> row_step_index(const HandlePath& path) { return required_step(path, StepKind::Row, "row"); }
PyResult<uint64_t> cell_step_index(const HandlePath& path) { return required_step(path, StepKind::Cell, "cell"); }

// Decides from the steps alone where a paragraph stands. The path paragraph 5 means the body's
// paragraph 5, while table 1, row 0, cell 2, paragraph 5 means paragraph 5 of that cell. Nothing
// is looked up in the document.
PyResult<ParagraphLocation> paragraph_location_from_path(const HandlePath& path) {
  std::optional<uint64_t> paragraph;
  for (const PathStep& step : path) {
    // A later step overwrites an earlier one, so the last paragraph step counts, whereas table,
    // row and cell below take the first of their kind.
    if (step.kind == StepKind::Paragraph) paragraph = step.index;
  }
  if (!paragraph) return raise(PyExc_RuntimeError, "paragraph path has no paragraph index");
  const std::optional<uint64_t> table = first_step(path, StepKind::Table);
  const std::optional<uint64_t> row = first_step(path, StepKind::Row);
  const std::optional<uint64_t> cell = first_step(path, StepKind::Cell);
  if (table && row && cell) return ParagraphLocation(CellParagraphLocation{*table, *row, *cell, *paragraph});
  if (row || cell) return raise(PyExc_RuntimeError, "paragraph path is incomplete");
  return ParagraphLocation(BodyParagraphLocation{*paragraph});
}

PyResult<ParagraphLocation> resolve_paragraph_handle(const ElementHandle& handle) {
  // The path is read before the revision is checked because the hint needs its indexes. A
  // malformed path therefore reports its own error even on a stale handle, unlike in the resolvers
  // below.
  TAVRO_ASSIGN_OR_RETURN(ParagraphLocation location, paragraph_location_from_path(handle.path));
  const auto* cell = std::get_if<CellParagraphLocation>(&location);
  const std::string hint = cell != nullptr ? cell_paragraph_hint(*cell) : "Re-fetch it with doc.paragraphs[i].";
  TAVRO_TRY(check_current(handle, "paragraph", hint));
  return location;
}

// The revision is checked first, so a stale handle reports staleness before any fault in its path.
PyResult<RunLocation> resolve_run_handle(const ElementHandle& handle) {
  TAVRO_TRY(check_current(handle, "run", "Re-fetch it with paragraph.runs[i]."));
  return run_location_from_path(handle.path, [] { return raise(PyExc_RuntimeError, "run path is incomplete"); });
}

PyResult<RunLocation> resolve_font_handle(const ElementHandle& handle) {
  TAVRO_TRY(check_current(handle, "font", "Re-fetch it with paragraph.runs[i].font."));
  // A path without a run step raises IndexError here, where a run handle raises RuntimeError;
  // callers that catch one of them will see the difference.
  return run_location_from_path(handle.path, [] { return raise(PyExc_IndexError, "run index is missing"); });
}

PyResult<ParagraphLocation> resolve_paragraph_format_handle(const ElementHandle& handle) {
  TAVRO_TRY(check_current(handle, "paragraph format", "Re-fetch it with paragraph.paragraph_format."));
  return paragraph_location_from_path(handle.path);
}

// A run collection has no step of its own: its path is the paragraph's, so it resolves to a
// paragraph. The run step is added only when a run is taken from it.
PyResult<ParagraphLocation> resolve_run_collection_handle(const ElementHandle& handle) {
  TAVRO_TRY(check_current(handle, "run collection", "Re-fetch it with paragraph.runs."));
  return paragraph_location_from_path(handle.path);
}

PyResult<uint64_t> resolve_table_handle(const ElementHandle& handle) {
  TAVRO_TRY(check_current(handle, "table", "Re-fetch it with doc.tables[i]."));
  return table_step_index(handle.path);
}

// The collection carries its table's path, so the result is the table index and not a row.
PyResult<uint64_t> resolve_row_collection_handle(const ElementHandle& handle) {
  TAVRO_TRY(check_current(handle, "row collection", "Re-fetch it with table.rows."));
  return table_step_index(handle.path);
}

// Resolves to the row whose cells it lists, since the collection's path ends at that row.
PyResult<RowLocation> resolve_cell_collection_handle(const ElementHandle& handle) {
  TAVRO_TRY(check_current(handle, "cell collection", "Re-fetch it with row.cells."));
  return row_location_from_path(handle.path);
}

PyResult<CellLocation> resolve_cell_handle(const ElementHandle& handle) {
  TAVRO_TRY(check_current(handle, "cell", "Re-fetch it with row.cells[i]."));
  return cell_location_from_path(handle.path);
}

// Gives the cell that holds the paragraphs; the paragraph step is added later by
// make_cell_paragraph_handle.
PyResult<CellLocation> resolve_cell_paragraph_collection_handle(const ElementHandle& handle) {
  TAVRO_TRY(check_current(handle, "cell paragraph collection", "Re-fetch it with cell.paragraphs."));
  return cell_location_from_path(handle.path);
}

PyResult<RowLocation> resolve_row_handle(const ElementHandle& handle) {
  TAVRO_TRY(check_current(handle, "row", "Re-fetch it with table.rows[i]."));
  return row_location_from_path(handle.path);
}

PyResult<Borrow> borrow_document_shared(PyObject* document) { return Borrow::shared_inside(borrow_flag(document)); }
PyResult<Borrow> borrow_document_exclusive(PyObject* document) {
  return Borrow::exclusive_inside(borrow_flag(document));
}
// Takes the exclusive borrow and gives it back on return, so it only tells whether an edit could
// start now. It reserves nothing; the edit must still take its own borrow.
PyResult<void> check_document_editable(PyObject* document) {
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, borrow_document_exclusive(document));
  return Ok{};
}

PyResult<uint64_t> run_collection_len(const ElementHandle& handle) {
  // Resolving takes and returns one borrow, and the count then runs under a second one held to the
  // end of the function.
  TAVRO_ASSIGN_OR_RETURN(ParagraphLocation location, resolve_run_collection_handle(handle));
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, borrow_shared_for(handle));
  const oxml::CT_P* paragraph = locate_paragraph(handle.document.get(), location);
  // With a current revision, null means that the index never matched a paragraph, so this is a
  // range error and not a stale handle.
  if (paragraph == nullptr) return index_out_of_range("paragraph");
  return uint64_t{paragraph->runs.size()};
}

PyResult<uint64_t> row_collection_len(const ElementHandle& handle) {
  TAVRO_ASSIGN_OR_RETURN(uint64_t table, resolve_row_collection_handle(handle));
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, borrow_shared_for(handle));
  const oxml::CT_Tbl* found = locate_table(handle.document.get(), table);
  if (found == nullptr) return index_out_of_range("table");
  return uint64_t{found->rows.size()};
}

PyResult<uint64_t> cell_collection_len(const ElementHandle& handle) {
  TAVRO_ASSIGN_OR_RETURN(RowLocation at, resolve_cell_collection_handle(handle));
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, borrow_shared_for(handle));
  // Calls row_via directly on the indexed body, as rows have no lookup function of their own among
  // the locate functions below.
  const oxml::CT_Row* row = row_via(indexed(handle.document.get()), at.table, at.row);
  if (row == nullptr) return index_out_of_range("row");
  return uint64_t{row->cells.size()};
}

PyResult<uint64_t> cell_paragraph_collection_len(const ElementHandle& handle) {
  TAVRO_ASSIGN_OR_RETURN(CellLocation at, resolve_cell_paragraph_collection_handle(handle));
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, borrow_shared_for(handle));
  const oxml::CT_Tc* cell = locate_cell(handle.document.get(), at);
  if (cell == nullptr) return index_out_of_range("cell");
  // A cell's content can hold other blocks besides paragraphs, so its size is not the answer. The
  // paragraphs are counted afresh on each call.
  return uint64_t{document::count_block_paragraphs(cell->content)};
}

// Works on the document itself and not on a handle, so there is no revision to compare; the result
// is always the present count.
PyResult<uint64_t> body_paragraph_count(PyObject* document) {
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, borrow_document_shared(document));
  DocumentObject* object = document_object(document);
  return uint64_t{indexed_paragraph_count(object->model->body_index, object->model->document, object->revision)};
}

PyResult<uint64_t> body_table_count(PyObject* document) {
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, borrow_document_shared(document));
  DocumentObject* object = document_object(document);
  return uint64_t{indexed_table_count(object->model->body_index, object->model->document, object->revision)};
}

PyResult<uint64_t> normalize_sequence_index(const char* label, int64_t index, uint64_t length) {
  // Lengths come from lists in memory, far below 2**63.
  const auto signed_length = static_cast<int64_t>(length);
  // A negative index counts from the end, as in Python. With length 5, -2 becomes 3, while -6
  // becomes -1 and is refused. A length of zero refuses every index. The length is added only to a
  // negative index, so the sum cannot overflow.
  const int64_t normalized = index < 0 ? index + signed_length : index;
  if (normalized < 0 || normalized >= signed_length) return index_out_of_range(label);
  return static_cast<uint64_t>(normalized);
}

namespace {

// A new instance of `id` whose payload, laid out as `Object`, holds `handle`.
template <class Object>
PyResult<PyRef> new_handle_instance(ClassId id, ElementHandle handle) {
  TAVRO_ASSIGN_OR_RETURN(PyTypeObject * type, class_type_in_call(id));
  TAVRO_ASSIGN_OR_RETURN(PyRef object, allocate_instance(type));
  auto* instance = reinterpret_cast<Object*>(object.get());
  // The allocated memory holds no C++ objects yet. Both members must be built before the reference
  // can be dropped, because deallocation destroys both; no step that can return a failure may come
  // between the allocation and these lines.
  new (&instance->base.borrow) BorrowFlag();
  new (&instance->handle) ElementHandle(std::move(handle));
  // Only the iterator layout has a position, so the line is compiled for that type alone.
  // Iteration starts at the first element.
  if constexpr (std::is_same_v<Object, HandleIteratorObject>) instance->position = 0;
  return object;
}

// A handle of `id` with the one-step path [kind index] at the document's revision.
PyResult<PyRef> make_document_child(PyObject* document, ClassId id, StepKind kind, uint64_t index) {
  // Zero holds the place of the revision until it is read under the borrow below. The index is
  // taken as given, so callers should normalise it against the count first.
  ElementHandle handle{HandlePath{{kind, index}}, 0, PyRef::borrow(document)};
  {
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, borrow_document_shared(document));
    handle.revision = document_object(document)->revision;
  }
  return make_handle_object(id, std::move(handle));
}

}  // namespace

PyResult<PyRef> make_handle_object(ClassId id, ElementHandle handle) {
  return new_handle_instance<HandleObject>(id, std::move(handle));
}

PyResult<PyRef> make_iterator_object(ClassId id, ElementHandle handle) {
  return new_handle_instance<HandleIteratorObject>(id, std::move(handle));
}

PyResult<PyRef> make_body_paragraph_handle(PyObject* document, uint64_t index) {
  return make_document_child(document, ClassId::Paragraph, StepKind::Paragraph, index);
}

PyResult<PyRef> make_table_handle(PyObject* document, uint64_t index) {
  return make_document_child(document, ClassId::Table, StepKind::Table, index);
}

// Keeps both the path and the revision and checks neither. A handle derived from a stale one is
// stale too, and says so when it is first resolved.
PyResult<PyRef> make_derived_handle(ClassId id, const ElementHandle& handle) {
  return make_handle_object(id, handle.copy());
}

PyResult<PyRef> make_run_handle(const ElementHandle& collection, uint64_t index) {
  // Resolving first is essential: make_child stamps the document's current revision, so without
  // this check a stale collection would yield a run that looks current but may point at another
  // element.
  TAVRO_TRY(resolve_run_collection_handle(collection));
  return make_child(ClassId::Run, collection, StepKind::Run, index);
}

PyResult<PyRef> make_row_handle(const ElementHandle& collection, uint64_t index) {
  TAVRO_TRY(resolve_row_collection_handle(collection));
  return make_child(ClassId::Row, collection, StepKind::Row, index);
}

PyResult<PyRef> make_cell_handle(const ElementHandle& collection, uint64_t index) {
  TAVRO_TRY(resolve_cell_collection_handle(collection));
  return make_child(ClassId::Cell, collection, StepKind::Cell, index);
}

PyResult<PyRef> make_cell_paragraph_handle(const ElementHandle& collection, uint64_t index) {
  // The result has the same class as a body paragraph. The table, row and cell steps already on
  // the path are what later mark it as standing in a cell.
  TAVRO_TRY(resolve_cell_paragraph_collection_handle(collection));
  return make_child(ClassId::Paragraph, collection, StepKind::Paragraph, index);
}

// Given the model alone, the lookup walks the body; the overload taking the Python object goes
// through the index. Neither checks a revision or takes a borrow, so the caller must hold one for
// as long as it uses the pointer.
const oxml::CT_Tbl* locate_table(const document::WordDocument& document, uint64_t table) {
  return walking(document).table(table);
}
const oxml::CT_Tbl* locate_table(PyObject* document, uint64_t table) { return indexed(document).table(table); }

const oxml::CT_Tc* locate_cell(const document::WordDocument& document, const CellLocation& location) {
  return cell_via(walking(document), location);
}
// The index shortens only the search for the table; the row and cell are then reached directly by
// position.
const oxml::CT_Tc* locate_cell(PyObject* document, const CellLocation& location) {
  return cell_via(indexed(document), location);
}

const oxml::CT_P* locate_paragraph(const document::WordDocument& document, const ParagraphLocation& location) {
  return paragraph_via(walking(document), location);
}
const oxml::CT_P* locate_paragraph(PyObject* document, const ParagraphLocation& location) {
  return paragraph_via(indexed(document), location);
}

const oxml::CT_R* locate_run(const document::WordDocument& document, const RunLocation& location) {
  return run_via(walking(document), location);
}
const oxml::CT_R* locate_run(PyObject* document, const RunLocation& location) {
  return run_via(indexed(document), location);
}

namespace {

// The body's items for a change, with the cached layouts dropped. Taking them clones a
// value still shared with a copy first, so that the index lookups below run over the
// storage the change will be made in.
document::WordDocument& document_for_edit(PyObject* document) {
  document::WordDocument& model = document_object(document)->model->document;
  // Cached layouts describe the document before the change, so they are dropped ahead of it. This
  // happens even if the lookup that follows fails.
  document::drop_cached_layouts(model);
  (void)model.body.edit();
  return model;
}

}  // namespace

// The lookups find their element in the body the caller holds mutably (document_for_edit
// took it for change), so handing it back mutable is sound.
PyResult<oxml::CT_Tbl*> locate_table_for_edit(PyObject* document, uint64_t table) {
  (void)document_for_edit(document);
  // The lookup must follow document_for_edit, as taking the body for change can replace shared
  // storage. A pointer found earlier could lead into the copy other holders still see.
  const oxml::CT_Tbl* found = indexed(document).table(table);
  if (found == nullptr) return index_out_of_range("table");
  return const_cast<oxml::CT_Tbl*>(found);
}

PyResult<oxml::CT_Tc*> locate_cell_for_edit(PyObject* document, const CellLocation& location) {
  TAVRO_ASSIGN_OR_RETURN(oxml::CT_Tbl * table, locate_table_for_edit(document, location.table));
  // A missing row reports the cell, as a missing cell does.
  if (location.row >= table->rows.size()) return index_out_of_range("cell");
  // The table is already mutable, so its rows and cells are reached by plain indexing with no
  // further preparation of the document.
  oxml::CT_Row& row = table->rows[location.row];
  if (location.cell >= row.cells.size()) return index_out_of_range("cell");
  return &row.cells[location.cell];
}

PyResult<oxml::CT_P*> locate_paragraph_for_edit(PyObject* document, const ParagraphLocation& location) {
  if (const auto* body = std::get_if<BodyParagraphLocation>(&location)) {
    (void)document_for_edit(document);
    // Body paragraphs go through the index; paragraphs in a cell take the path below, where the
    // table lookup prepares the document for the edit.
    const oxml::CT_P* paragraph = indexed(document).paragraph(body->paragraph);
    if (paragraph == nullptr) return index_out_of_range("paragraph");
    return const_cast<oxml::CT_P*>(paragraph);
  }
  const auto& at = std::get<CellParagraphLocation>(location);
  TAVRO_ASSIGN_OR_RETURN(oxml::CT_Tc * cell, locate_cell_for_edit(document, CellLocation{at.table, at.row, at.cell}));
  oxml::CT_P* paragraph = document::nth_block_paragraph_mut(cell->content, at.paragraph);
  if (paragraph == nullptr) return index_out_of_range("paragraph");
  return paragraph;
}

PyResult<oxml::CT_R*> locate_run_for_edit(PyObject* document, const RunLocation& location) {
  TAVRO_ASSIGN_OR_RETURN(oxml::CT_P * paragraph, locate_paragraph_for_edit(document, location.paragraph));
  if (location.run >= paragraph->runs.size()) return index_out_of_range("run");
  // The pointer leads into the paragraph's run list, so adding or removing runs makes it invalid.
  return &paragraph->runs[location.run];
}

PyResult<void> bump_revision(PyObject* document) {
  uint64_t& revision = document_object(document)->revision;
  // The counter stops instead of wrapping. Back at zero, it could match the revision of an old
  // handle, which would then pass as current. On failure the revision is left as it was.
  if (revision == UINT64_MAX) return internal_failure("document revision counter overflowed");
  ++revision;
  return Ok{};
}

// For edits that leave the body's paragraphs and tables in place. Handles made earlier still go
// stale, but the index is told that its positions hold for the new revision and need not be
// rebuilt. The caller must be sure that no block was added, removed or moved.
PyResult<void> bump_revision_keeping_blocks(PyObject* document) {
  DocumentObject* object = document_object(document);
  // The old revision is saved before the bump because the index is told both: a step from 7 to 8
  // passes 7 and 8. If the bump fails, the index is not touched.
  const uint64_t before = object->revision;
  TAVRO_TRY(bump_revision(document));
  note_body_blocks_unchanged(object->model->body_index, object->model->document, before, object->revision);
  return Ok{};
}

}  // namespace tavro::python
