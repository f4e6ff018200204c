// Tested by tests/python/test_handles.py and tests/python/test_tables.py.
//
// The handle classes (Paragraph, Run, Table, Row, Cell), their collections and
// iterators, and the Document's paragraphs and tables. Every member resolves its
// handle first (the stale check), then borrows the Document for the lookup: shared
// for a read, exclusively for an edit, whose lookup drops the cached layouts. The
// collections count their list at every use (the body's paragraphs and tables through
// the Document's body index, which follows every change of the body), so indexing and
// iteration follow the live model. Of the members here, adding a run or a cell
// paragraph and setting a cell's text raise the revision: they change what the paths
// of existing handles count.
#include <Python.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/units.h"
#include "document/edit/alignment_codes.h"
#include "document/edit/block_navigation.h"
#include "document/edit/body_edits.h"
#include "document/edit/formatting.h"
#include "document/stories/accepted_text.h"
#include "python/arguments.h"
#include "python/class_registry.h"
#include "python/conversions.h"
#include "python/document_class.h"
#include "python/element_handle.h"
#include "python/mutable_object.h"

namespace tavro::python {
namespace {

// Returns a reference into the Python object itself, so it holds only as long as that object does.
// Code that needs the handle for longer copies it, as collection_iter does.
const ElementHandle& handle_in(PyObject* self) { return as_handle_object(self)->handle; }
// The pointer is the one the handle owns. A new handle to the same Document therefore wraps it in
// its own PyRef, as paragraph_add_run and table_cell do.
PyObject* document_in(const ElementHandle& handle) { return handle.document.get(); }

PyResult<PyRef> new_str(std::string_view text) {
  // The length is passed explicitly, so a zero byte inside the text does not cut it short. The
  // bytes are decoded as UTF-8, and malformed input fails with the interpreter's own exception.
  PyObject* value = PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
  if (value == nullptr) return python_error();
  return PyRef(value);
}

PyResult<PyRef> none_value() { return PyRef::borrow(Py_None); }

// A conversion failure carries the note naming the argument.
template <class T>
PyResult<T> with_argument_note(PyResult<T> result, std::string_view name) {
  // The note goes onto an exception that is already set, so other kinds of failure pass through
  // untouched.
  if (!result && result.error().kind == CallFailure::Kind::PythonError) add_argument_note(name);
  return result;
}

// An integer (or __index__) as signed 64 bits; the interpreter's OverflowError beyond.
PyResult<int64_t> handle_i64_argument(PyObject* value, std::string_view name) {
  // Takes ints and objects with __index__. A float, a str or None fails with TypeError, which then
  // carries the argument's name.
  PyRef index(PyNumber_Index(value));
  if (!index) return with_argument_note<int64_t>(python_error(), name);
  const long long n = PyLong_AsLongLong(index.get());
  // -1 is both a legal value and the error signal, so the pending exception decides which of the
  // two it is.
  if (n == -1 && PyErr_Occurred() != nullptr) return with_argument_note<int64_t>(python_error(), name);
  return int64_t{n};
}

// Python calls a setter with a null value for `del obj.attr`. write_member turns that case into
// this error before it looks at the value.
Err<CallFailure> no_deleter() { return raise(PyExc_AttributeError, "property has no deleter"); }

// ---------------------------------------------------------------- collections

// A subscript key as a signed 64-bit index; nothing (no error left set) for any other
// key, an integer too large for 64 bits included.
std::optional<int64_t> key_index(PyObject* key) {
  // Asked first so that a slice or a str is ruled out without raising anything; subscript_items
  // then tests for a slice.
  if (!PyIndex_Check(key)) return std::nullopt;
  PyRef index(PyNumber_Index(key));
  if (!index) {
    // An __index__ that raises loses its own exception here, and the key ends in the TypeError of
    // subscript_items like any other unsuitable key.
    PyErr_Clear();
    return std::nullopt;
  }
  int overflow = 0;
  const long long n = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
  // On overflow the call returns -1 and sets the flag without raising, so both signals are tested.
  // A key of 2**70 thus counts as no index at all and is not clamped.
  if (overflow != 0 || (n == -1 && PyErr_Occurred() != nullptr)) {
    PyErr_Clear();
    return std::nullopt;
  }
  return int64_t{n};
}

// A bound of slice.indices: start and stop lie in [-1, count]; a step beyond 64 bits
// is clamped, which for a list far shorter than 2**63 selects the same items.
PyResult<int64_t> slice_bound(PyObject* indices, Py_ssize_t i) {
  // The tuple item is a borrowed reference, so nothing is released here, and the tuple must stay
  // alive during the call.
  int overflow = 0;
  const long long n = PyLong_AsLongLongAndOverflow(PyTuple_GetItem(indices, i), &overflow);
  if (n == -1 && PyErr_Occurred() != nullptr) return python_error();
  if (overflow > 0) return std::numeric_limits<int64_t>::max();
  // The lower clamp mirrors the upper one, -(2**63 - 1), so the magnitude of a clamped step still
  // fits a signed 64-bit integer.
  if (overflow < 0) return -std::numeric_limits<int64_t>::max();
  return int64_t{n};
}

// The number of items that slice.indices' start, stop and step select, counted
// without stepping past the bounds: a step near 2**63 would overflow a signed counter.
uint64_t slice_length(int64_t start, int64_t stop, int64_t step) {
  // The step must not be zero; slice.indices raises ValueError for a zero step before this is
  // reached. Subtracting 1 before the division and adding 1 after it counts a partial last stride:
  // start 0, stop 5, step 2 gives 4 / 2 + 1 = 3 items, namely 0, 2 and 4. The comparison has to
  // come first, since equal bounds would wrap below zero.
  if (step > 0) {
    return start < stop ? (static_cast<uint64_t>(stop) - static_cast<uint64_t>(start) - 1) /
                                  static_cast<uint64_t>(step) + 1
                        : 0;
  }
  // Negating in unsigned arithmetic is defined for every 64-bit step. A stop of -1 works the same
  // way: start 4, stop -1, step -2 gives a distance of 5 after wrapping, so 4 / 2 + 1 = 3 items,
  // namely 4, 2 and 0.
  const uint64_t magnitude = 0 - static_cast<uint64_t>(step);
  return stop < start ? (static_cast<uint64_t>(start) - static_cast<uint64_t>(stop) - 1) / magnitude + 1 : 0;
}

// One item for an integer key, a list of items for a slice (Python's own rules through
// slice.indices, its errors unchanged), TypeError "{label} indices must be integers or
// slices" otherwise.
template <class Make>
PyResult<PyRef> subscript_items(std::string_view label, uint64_t count, PyObject* key, Make&& make) {
  // Integers are tried first, so an object with __index__ is an index. One item comes back
  // directly, not in a list.
  if (std::optional<int64_t> index = key_index(key)) {
    TAVRO_ASSIGN_OR_RETURN(uint64_t at, normalize_sequence_index(std::string(label).c_str(), *index, count));
    return make(at);
  }
  // An exact type test is enough because Python does not allow subclasses of slice.
  if (!Py_IS_TYPE(key, &PySlice_Type)) {
    return raise(PyExc_TypeError, std::string(label) + " indices must be integers or slices");
  }
  // The count goes in as a Python int, so slice.indices does the clamping, the defaults and the
  // negative bounds by Python's own rules.
  PyRef length(PyLong_FromUnsignedLongLong(count));
  if (!length) return python_error();
  PyRef indices(PyObject_CallMethod(key, "indices", "O", length.get()));
  if (!indices) return python_error();
  TAVRO_ASSIGN_OR_RETURN(int64_t start, slice_bound(indices.get(), 0));
  TAVRO_ASSIGN_OR_RETURN(int64_t stop, slice_bound(indices.get(), 1));
  TAVRO_ASSIGN_OR_RETURN(int64_t step, slice_bound(indices.get(), 2));
  const uint64_t selected = slice_length(start, stop, step);
  PyRef list(PyList_New(0));
  if (!list) return python_error();
  // Every selected index lies in [0, count), so the unsigned sum wraps back into range
  // for a negative step.
  uint64_t i = static_cast<uint64_t>(start);
  // With start 4 and step -2 the step becomes 2**64 - 2, and adding it to 4 wraps round to 2, then
  // to 0. The addition after the last item may leave the range, but the loop ends before that
  // value reaches make.
  for (uint64_t n = 0; n < selected; ++n, i += static_cast<uint64_t>(step)) {
    // If one item fails, the whole slice fails and the partly filled list is dropped with its
    // reference.
    TAVRO_ASSIGN_OR_RETURN(PyRef item, make(i));
    // PyList_Append takes its own reference, so the one held by item is released at the end of
    // each round.
    if (PyList_Append(list.get(), item.get()) != 0) return python_error();
  }
  return list;
}

// What each collection lists: its label, its count (with the stale check of a
// handle-based one), its items and the class of its iterator.
template <ClassId Id>
struct Listing;

// The document-wide paragraphs. Only the Document in the handle is used, never its path or
// revision, so this collection has no stale state of its own.
template <>
struct Listing<ClassId::ParagraphCollection> {
  static constexpr const char* kLabel = "paragraph";
  static constexpr ClassId kIterator = ClassId::PyParagraphIterator;
  static PyResult<uint64_t> count(const ElementHandle& h) { return body_paragraph_count(document_in(h)); }
  static PyResult<PyRef> item(const ElementHandle& h, uint64_t i) {
    return make_body_paragraph_handle(document_in(h), i);
  }
  // There is no path to resolve, so creating an iterator has nothing to verify.
  static PyResult<void> check(const ElementHandle&) { return Ok{}; }
};

// The same scheme for the body's tables: count and item both start from the Document, and the
// handle's path is ignored.
template <>
struct Listing<ClassId::TableCollection> {
  static constexpr const char* kLabel = "table";
  static constexpr ClassId kIterator = ClassId::PyTableIterator;
  static PyResult<uint64_t> count(const ElementHandle& h) { return body_table_count(document_in(h)); }
  static PyResult<PyRef> item(const ElementHandle& h, uint64_t i) { return make_table_handle(document_in(h), i); }
  static PyResult<void> check(const ElementHandle&) { return Ok{}; }
};

// A collection of a handle's children: counted, made and checked through the handle.
template <ClassId Iterator, auto Count, auto Item, auto Resolve>
struct HandleListing {
  // The template arguments are function pointers fixed at compile time, so a specialization
  // derived from this struct adds nothing but its label.
  static constexpr ClassId kIterator = Iterator;
  static PyResult<uint64_t> count(const ElementHandle& h) { return Count(h); }
  static PyResult<PyRef> item(const ElementHandle& h, uint64_t i) { return Item(h, i); }
  static PyResult<void> check(const ElementHandle& h) {
    // The resolved location is thrown away; only a failure matters, as it stops an iterator from
    // being made over a stale collection.
    TAVRO_TRY(Resolve(h));
    return Ok{};
  }
};

// The three functions must belong to the same kind of collection: the count limits the positions
// that the item function is given, and the resolver vouches for the same handle.
template <>
struct Listing<ClassId::RunCollection>
    : HandleListing<ClassId::PyRunIterator, &run_collection_len, &make_run_handle, &resolve_run_collection_handle> {
  static constexpr const char* kLabel = "run";
};

// The label becomes part of the error text, so a str key here gives "row indices must be integers
// or slices".
template <>
struct Listing<ClassId::RowCollection>
    : HandleListing<ClassId::PyRowIterator, &row_collection_len, &make_row_handle, &resolve_row_collection_handle> {
  static constexpr const char* kLabel = "row";
};

// Counts the cells of the one row that the handle points at, so the length can differ from row to
// row.
template <>
struct Listing<ClassId::CellCollection>
    : HandleListing<ClassId::PyCellIterator, &cell_collection_len, &make_cell_handle,
                    &resolve_cell_collection_handle> {
  static constexpr const char* kLabel = "cell";
};

// Shares the label "paragraph" with the body's collection, so a bad key gives the same message for
// both, but this one goes through the handle and can turn stale.
template <>
struct Listing<ClassId::CellParagraphCollection>
    : HandleListing<ClassId::PyCellParagraphIterator, &cell_paragraph_collection_len, &make_cell_paragraph_handle,
                    &resolve_cell_paragraph_collection_handle> {
  static constexpr const char* kLabel = "paragraph";
};

// Serves len(). The result travels through the captured variable because the status frame itself
// reports only success or failure; -1 together with a set exception is how this slot signals an
// error.
template <ClassId Id>
Py_ssize_t collection_length(PyObject* self) {
  Py_ssize_t length = -1;
  const int status = run_status_frame([&]() -> PyResult<void> {
    TAVRO_ASSIGN_OR_RETURN(Borrow receiver, Borrow::shared(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(uint64_t count, Listing<Id>::count(handle_in(self)));
    // The slot returns a signed size, so a larger count would come out negative and look like an
    // error without an exception.
    if (count > static_cast<uint64_t>(PY_SSIZE_T_MAX)) {
      PyErr_SetNone(PyExc_OverflowError);
      return python_error();
    }
    length = static_cast<Py_ssize_t>(count);
    return Ok{};
  });
  return status == 0 ? length : -1;
}

// Serves obj[key]. The list is counted once per call, and a slice takes all of its items against
// that one count. The borrow taken here is of the collection object, not of the Document.
template <ClassId Id>
PyObject* collection_subscript(PyObject* self, PyObject* key) {
  return run_frame([&]() -> PyResult<PyRef> {
    TAVRO_ASSIGN_OR_RETURN(Borrow receiver, Borrow::shared(borrow_flag(self)));
    const ElementHandle& handle = handle_in(self);
    TAVRO_ASSIGN_OR_RETURN(uint64_t count, Listing<Id>::count(handle));
    return subscript_items(Listing<Id>::kLabel, count, key,
                           [&](uint64_t i) { return Listing<Id>::item(handle, i); });
  });
}

// Runs the listing's check and not its count, so iter() on a stale handle fails at once and not at
// the first step.
template <ClassId Id>
PyObject* collection_iter(PyObject* self) {
  return run_frame([&]() -> PyResult<PyRef> {
    TAVRO_ASSIGN_OR_RETURN(Borrow receiver, Borrow::shared(borrow_flag(self)));
    const ElementHandle& handle = handle_in(self);
    TAVRO_TRY(Listing<Id>::check(handle));
    // The iterator gets its own copy of the handle and so keeps working after the collection
    // object is gone.
    return make_iterator_object(Listing<Id>::kIterator, handle.copy());
  });
}

// Counts again on every step: a handle iterator goes stale with its collection, a
// document-wide one follows the body as it changes. An ended iterator keeps its
// position, so it goes on when the list grows.
template <ClassId Id>
PyObject* iterator_next(PyObject* self) {
  return run_frame([&]() -> PyResult<PyRef> {
    // Exclusive, unlike in the collection's members, because the step below changes the iterator's
    // position.
    TAVRO_ASSIGN_OR_RETURN(Borrow receiver, Borrow::exclusive(borrow_flag(self)));
    HandleIteratorObject* iterator = as_handle_iterator(self);
    TAVRO_ASSIGN_OR_RETURN(uint64_t count, Listing<Id>::count(iterator->handle));
    // An empty result without an exception is how tp_iternext says that the iteration is over,
    // which Python turns into StopIteration.
    if (iterator->position >= count) return PyRef();
    // With two items and position 1, this returns item 1 and leaves 2 behind; the next call ends,
    // and a call after a third item arrives returns item 2. The position moves before the item is
    // made, so an item that fails is not tried again.
    const uint64_t position = iterator->position++;
    return Listing<Id>::item(iterator->handle, position);
  });
}

// Attributes and methods are null, as these classes work through their slots. The mapping slots
// are used because they pass the key on unchanged, so negative indices and slices both arrive in
// collection_subscript.
template <ClassId Id>
ClassShape collection_shape() {
  return handle_object_shape(Id, nullptr, nullptr,
                             {{Py_mp_length, reinterpret_cast<void*>(&collection_length<Id>)},
                              {Py_mp_subscript, reinterpret_cast<void*>(&collection_subscript<Id>)},
                              {Py_tp_iter, reinterpret_cast<void*>(&collection_iter<Id>)}});
}

// The parameter is the collection's id, not the iterator's. Its Listing supplies both the iterator
// class and the functions that iterator_next calls.
template <ClassId Collection>
ClassShape iterator_shape() {
  return handle_iterator_shape(Listing<Collection>::kIterator,
                               {Py_tp_iternext, reinterpret_cast<void*>(&iterator_next<Collection>)});
}

// -------------------------------------------------------------- shared frames

// The read frame: a shared borrow of the receiver, resolution, then a shared borrow of
// the Document around `read` (given the Document object and the location).
template <class Resolve, class Read>
PyObject* read_member(PyObject* self, Resolve&& resolve, Read&& read) {
  // Both borrows last until the read callback has returned. Pointers found by the callback are
  // good only inside it, so it has to build a finished Python value from them.
  return run_frame([&]() -> PyResult<PyRef> {
    TAVRO_ASSIGN_OR_RETURN(Borrow receiver, Borrow::shared(borrow_flag(self)));
    const ElementHandle& handle = handle_in(self);
    TAVRO_ASSIGN_OR_RETURN(auto location, resolve(handle));
    TAVRO_ASSIGN_OR_RETURN(Borrow document, borrow_document_shared(document_in(handle)));
    return read(document_in(handle), location);
  });
}

// The edit frame of a setter: the value converted first (by `convert`), then the
// receiver, resolution, `check` of the value, the exclusive borrow of the Document and
// `edit`.
template <class Convert, class Resolve, class Check, class Edit>
int write_member(PyObject* self, PyObject* value, Convert&& convert, Resolve&& resolve, Check&& check, Edit&& edit) {
  return run_status_frame([&]() -> PyResult<void> {
    // Has to come first, because the converters expect a real object.
    if (value == nullptr) return no_deleter();
    // Conversion may run a caller's __index__, which is arbitrary Python code, so no borrow is
    // held yet. A value of the wrong type is therefore reported before a stale handle is.
    TAVRO_ASSIGN_OR_RETURN(auto converted, convert(value));
    TAVRO_ASSIGN_OR_RETURN(Borrow receiver, Borrow::shared(borrow_flag(self)));
    const ElementHandle& handle = handle_in(self);
    TAVRO_TRY(check_document_editable(document_in(handle)));
    TAVRO_ASSIGN_OR_RETURN(auto location, resolve(handle));
    // A stale handle wins over an unsupported value because resolution has already passed. A
    // refused value never reaches the edit, so nothing in the model has been touched.
    TAVRO_TRY(check(converted));
    TAVRO_ASSIGN_OR_RETURN(Borrow document, borrow_document_exclusive(document_in(handle)));
    return edit(document_in(handle), location, converted);
  });
}

// For setters whose conversion already settles whether the value is acceptable. It is generic so
// that it fits any converted type.
const auto kAnyValue = [](const auto&) -> PyResult<void> { return Ok{}; };

// A new handle of `id` sharing the receiver's path and revision, after resolution.
template <class Resolve>
PyObject* derived_member(PyObject* self, ClassId id, Resolve&& resolve) {
  // Used where one object leads to another at the same path: the runs of a paragraph are addressed
  // by the paragraph's path, and a font by its run's. The model itself is not read, so this
  // function takes no borrow of the Document.
  return run_frame([&]() -> PyResult<PyRef> {
    TAVRO_ASSIGN_OR_RETURN(Borrow receiver, Borrow::shared(borrow_flag(self)));
    const ElementHandle& handle = handle_in(self);
    TAVRO_TRY(resolve(handle));
    return make_derived_handle(id, handle);
  });
}

// ------------------------------------------------------------------ Paragraph

// The code of a justification in `codes` (start read as left, end as right, distribute
// as both); a table has no code for the last.
template <class Codes>
std::optional<int32_t> alignment_code(const std::optional<oxml::ST_Jc>& jc, const Codes& codes) {
  // No stored justification and a justification without a code give the same empty result, which
  // the getters show as None.
  if (!jc) return std::nullopt;
  return document::value_code(codes, document::coded_justification(*jc));
}

// A paragraph without a properties element has nowhere to store a justification, so it counts as
// unset.
std::optional<int32_t> paragraph_alignment_value(const oxml::CT_P& paragraph) {
  return paragraph.properties ? alignment_code(paragraph.properties->jc, document::kParagraphAlignmentCodes)
                              : std::nullopt;
}

// A paragraph that no longer exists raises IndexError here, while the alignment getter answers
// None in the same situation.
PyObject* paragraph_text(PyObject* self, void*) {
  return read_member(self, resolve_paragraph_handle,
                     [](PyObject* doc, const ParagraphLocation& at) -> PyResult<PyRef> {
                       const oxml::CT_P* paragraph = locate_paragraph(doc, at);
                       if (paragraph == nullptr) return index_out_of_range("paragraph");
                       return new_str(document::accepted_paragraph_text(*paragraph));
                     });
}

// Copies no runs. The collection looks them up through the paragraph's path whenever it is used.
PyObject* paragraph_runs(PyObject* self, void*) {
  return derived_member(self, ClassId::RunCollection, resolve_paragraph_handle);
}

// The new object carries the paragraph's own path, which read_paragraph_format_snapshot and its
// edit counterpart resolve again on each access.
PyObject* paragraph_paragraph_format(PyObject* self, void*) {
  return derived_member(self, ClassId::ParagraphFormat, resolve_paragraph_handle);
}

PyObject* paragraph_alignment(PyObject* self, void*) {
  return read_member(self, resolve_paragraph_handle,
                     [](PyObject* doc, const ParagraphLocation& at) -> PyResult<PyRef> {
                       const oxml::CT_P* paragraph = locate_paragraph(doc, at);
                       // None covers four cases: the paragraph is gone, it has no properties, no
                       // justification is set, or the justification has no code.
                       const std::optional<int32_t> value =
                           paragraph != nullptr ? paragraph_alignment_value(*paragraph) : std::nullopt;
                       if (!value) return none_value();
                       return package_enum_member("WD_ALIGN_PARAGRAPH", *value);
                     });
}

int set_paragraph_alignment_member(PyObject* self, PyObject* value, void*) {
  // The optional keeps None apart from the integer 0: None becomes an empty optional and clears
  // the alignment, while 0 is looked up like any other code.
  return write_member(
      self, value,
      [](PyObject* v) -> PyResult<std::optional<int32_t>> {
        if (v == Py_None) return std::optional<int32_t>();
        TAVRO_ASSIGN_OR_RETURN(int32_t n, extract_i32(v, "value"));
        return std::optional<int32_t>(n);
      },
      resolve_paragraph_handle,
      [](const std::optional<int32_t>& code) -> PyResult<void> {
        // An empty optional skips the table, so clearing is always accepted; an integer has to be
        // one of the listed codes.
        if (code && !document::code_value(document::kParagraphAlignmentCodes, *code))
          return raise(PyExc_ValueError, "unsupported paragraph alignment");
        return Ok{};
      },
      [](PyObject* doc, const ParagraphLocation& at, const std::optional<int32_t>& code)
          -> PyResult<void> {
        // The cast in the edit below keeps the value intact only up to 255, so the code table must
        // not contain anything larger.
        TAVRO_ASSIGN_OR_RETURN(oxml::CT_P * paragraph, locate_paragraph_for_edit(doc, at));
        // None clears the justification: the edit's code for "no alignment".
        document::set_paragraph_alignment(*paragraph, code ? static_cast<uint8_t>(*code) : document::kClearAlignment);
        return Ok{};
      });
}

constexpr Parameter kTextParam[] = {{"text", true}};
// The order here fixes the order of the matched values: table_cell reads the row from values[0]
// and the column from values[1]. A method's array needs one slot for each parameter of its
// signature.
constexpr Parameter kRowColParams[] = {{"row", true}, {"col", true}};
constexpr Signature kAddRun{"Paragraph", "add_run", kTextParam, {}};
constexpr Signature kTableCell{"Table", "cell", kRowColParams, {}};
constexpr Signature kCellAddParagraph{"Cell", "add_paragraph", kTextParam, {}};

// The path of a paragraph's handle with one more step.
HandlePath path_with(const HandlePath& path, PathStep step) {
  // Works on a copy, so the path of the existing handle stays as it is.
  HandlePath extended = path;
  extended.push_back(step);
  return extended;
}

// Appends a run and returns a handle to it. The new handle's address and revision are taken while
// the Document is still exclusively borrowed, so both describe the same state of the model.
PyObject* paragraph_add_run(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[1];
    TAVRO_TRY(match_arguments(kAddRun, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(Borrow receiver, Borrow::shared(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(std::string text, extract_xml_text(values[0], "text"));
    const ElementHandle& handle = handle_in(self);
    TAVRO_TRY(check_document_editable(document_in(handle)));
    TAVRO_ASSIGN_OR_RETURN(ParagraphLocation at, resolve_paragraph_handle(handle));
    // Starts with an empty path and revision 0; both are filled in below once the edit has
    // succeeded, and a failure on the way simply discards it.
    ElementHandle run{HandlePath(), 0, PyRef::borrow(document_in(handle))};
    {
      // The inner block limits this borrow to the edit, so it has ended by the time the Python
      // object for the run is created.
      TAVRO_ASSIGN_OR_RETURN(Borrow document, borrow_document_exclusive(document_in(handle)));
      TAVRO_ASSIGN_OR_RETURN(oxml::CT_P * paragraph, locate_paragraph_for_edit(document_in(handle), at));
      // Read before the append, since positions count from zero: a paragraph with three runs gets
      // its new one at index 3.
      const uint64_t index = paragraph->runs.size();
      (void)document::append_text_run(*paragraph, text);
      // Has to come before the revision is read below; a handle stamped with the earlier number
      // would be out of date from the start.
      TAVRO_TRY(bump_revision_keeping_blocks(document_in(handle)));
      // Extends the receiver's own path, so the same code serves a body paragraph and a paragraph
      // inside a table cell.
      run.path = path_with(handle.path, PathStep{StepKind::Run, index});
      run.revision = reinterpret_cast<DocumentObject*>(document_in(handle))->revision;
    }
    return make_handle_object(ClassId::Run, std::move(run));
  });
}

// ------------------------------------------------------------------------ Run

PyObject* run_text(PyObject* self, void*) {
  // The str is built inside the callback, while the run is still protected by the Document's
  // shared borrow.
  return read_member(self, resolve_run_handle,
                     [](PyObject* doc, const RunLocation& at) -> PyResult<PyRef> {
                       const oxml::CT_R* run = locate_run(doc, at);
                       if (run == nullptr) return index_out_of_range("run");
                       return new_str(document::accepted_run_text(run->content));
                     });
}

int set_run_text_member(PyObject* self, PyObject* value, void*) {
  // Does not raise the revision: the run's content is replaced, but the paragraph keeps the same
  // runs in the same order, so paths that count runs stay right.
  return write_member(
      self, value, [](PyObject* v) { return extract_xml_text(v, "text"); }, resolve_run_handle, kAnyValue,
      [](PyObject* doc, const RunLocation& at, const std::string& text) -> PyResult<void> {
        TAVRO_ASSIGN_OR_RETURN(oxml::CT_R * run, locate_run_for_edit(doc, at));
        document::set_run_text(*run, text);
        return Ok{};
      });
}

// The Font object carries the run's path, and its reads and edits find the run through it anew.
PyObject* run_font(PyObject* self, void*) { return derived_member(self, ClassId::Font, resolve_run_handle); }

// ---------------------------------------------------------------------- Table

std::optional<int32_t> table_alignment_value(const oxml::CT_Tbl& table) {
  // Uses the table's own code list, which is separate from the paragraph's, so codes of one must
  // not be looked up in the other.
  return table.properties ? alignment_code(table.properties->jc, document::kTableAlignmentCodes) : std::nullopt;
}

// A width counts as a length only in twips ("dxa").
PyResult<PyRef> width_value(const std::optional<oxml::CT_TblWidth>& width) {
  // Percentage and automatic widths have no fixed length, so they read as None, the same as a
  // missing width.
  if (!width || width->width_type != "dxa") return none_value();
  // Widened to 64 bits before multiplying, as a large 32-bit width would overflow. With 635 EMU to
  // the twip, a stored 1440 gives 914400 EMU, which is one inch.
  return package_length(int64_t{width->w} * kEmuPerTwip);
}

// EMU to twips, truncating toward zero. A quotient beyond 32 bits would wrap into a
// different width, so it is refused before anything changes.
PyResult<oxml::CT_TblWidth> width_from_emu(int64_t emu) {
  // At 635 EMU to the twip, 1000 EMU becomes 1 twip and -1000 becomes -1. The remainder is lost,
  // so reading the width back gives 635 and not 1000.
  const int64_t twips = emu / kEmuPerTwip;
  if (twips < INT32_MIN || twips > INT32_MAX) {
    return with_argument_note<oxml::CT_TblWidth>(raise(PyExc_OverflowError, kIntegerRangeMessage), "value");
  }
  oxml::CT_TblWidth width;
  width.w = static_cast<int32_t>(twips);
  // width_value returns a length only for this type, so a width stored here without it would read
  // back as None.
  width.width_type = "dxa";
  return width;
}

// Shared by the table and cell width setters. None is refused with TypeError by the integer
// conversion, so these setters offer no way to clear a width.
PyResult<oxml::CT_TblWidth> width_argument(PyObject* value) {
  TAVRO_ASSIGN_OR_RETURN(int64_t emu, handle_i64_argument(value, "value"));
  return width_from_emu(emu);
}

// A table that cannot be found gives None for every property read through here, while table_cell
// raises IndexError for it.
template <class Read>
PyObject* read_table_member(PyObject* self, Read&& read) {
  return read_member(self, resolve_table_handle,
                     [&](PyObject* doc, uint64_t table) -> PyResult<PyRef> {
                       const oxml::CT_Tbl* found = locate_table(doc, table);
                       if (found == nullptr) return none_value();
                       return read(*found);
                     });
}

template <class Convert, class Check, class Edit>
int write_table_member(PyObject* self, PyObject* value, Convert&& convert, Check&& check, Edit&& edit) {
  // The convert and check callbacks are passed straight on; only the edit is wrapped, so it
  // receives the table's properties and not a location.
  return write_member(self, value, convert, resolve_table_handle, check,
                      [&](PyObject* doc, uint64_t table, const auto& converted) -> PyResult<void> {
                        TAVRO_ASSIGN_OR_RETURN(oxml::CT_Tbl * found, locate_table_for_edit(doc, table));
                        // Creates the properties element when the table has none. This happens
                        // after conversion and check have passed, so a refused value does not
                        // leave an empty element behind.
                        edit(found->properties ? *found->properties : found->properties.emplace(), converted);
                        return Ok{};
                      });
}

// Returns the style id exactly as the table stores it, without looking up a display name.
PyObject* table_style(PyObject* self, void*) {
  return read_table_member(self, [](const oxml::CT_Tbl& table) -> PyResult<PyRef> {
    if (!table.properties || !table.properties->style_id) return none_value();
    return new_str(*table.properties->style_id);
  });
}

// Expects a style id, the same string that table_style returns, and stores it as given.
int set_table_style(PyObject* self, PyObject* value, void*) {
  return write_table_member(
      self, value, [](PyObject* v) { return extract_xml_text(v, "value"); }, kAnyValue,
      [](oxml::CT_TblPr& properties, const std::string& style) { properties.style_id = style; });
}

// A table without properties and one whose width is not in twips both come back as None.
PyObject* table_width(PyObject* self, void*) {
  return read_table_member(self, [](const oxml::CT_Tbl& table) -> PyResult<PyRef> {
    return table.properties ? width_value(table.properties->width) : none_value();
  });
}

// The whole width record is replaced, so a previous percentage or automatic type does not survive
// next to the new number.
int set_table_width(PyObject* self, PyObject* value, void*) {
  return write_table_member(self, value, width_argument, kAnyValue,
                            [](oxml::CT_TblPr& properties, const oxml::CT_TblWidth& width) {
                              properties.width = width;
                            });
}

PyObject* table_alignment(PyObject* self, void*) {
  return read_table_member(self, [](const oxml::CT_Tbl& table) -> PyResult<PyRef> {
    // An alignment that the table's list has no code for ends up as None, so None does not prove
    // that the table stores no justification.
    const std::optional<int32_t> value = table_alignment_value(table);
    if (!value) return none_value();
    return package_enum_member("WD_TABLE_ALIGNMENT", *value);
  });
}

// Unlike the paragraph setter, this conversion has no separate case for None, so there is no value
// that clears the alignment.
int set_table_alignment(PyObject* self, PyObject* value, void*) {
  return write_table_member(
      self, value, [](PyObject* v) { return extract_i32(v, "value"); },
      [](int32_t code) -> PyResult<void> {
        // This check is what makes the dereference in the edit below valid: the same lookup on the
        // same list is certain to find the code again.
        if (!document::code_value(document::kTableAlignmentCodes, code))
          return raise(PyExc_ValueError, "unsupported table alignment");
        return Ok{};
      },
      [](oxml::CT_TblPr& properties, int32_t code) {
        properties.jc = *document::code_value(document::kTableAlignmentCodes, code);
        // The token stored beside jc belongs to the previous alignment. Left in place, it could
        // contradict the new value.
        properties.jc_token.reset();
      });
}

// The row collection reuses the table's path, and each use of it counts the rows present at that
// moment.
PyObject* table_rows(PyObject* self, void*) {
  return derived_member(self, ClassId::RowCollection, resolve_table_handle);
}

// Goes straight to a cell without creating Row or collection objects. It only reads, so it needs
// neither the editable check nor a change of the revision.
PyObject* table_cell(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[2];
    TAVRO_TRY(match_arguments(kTableCell, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(Borrow receiver, Borrow::shared(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(int64_t row, handle_i64_argument(values[0], "row"));
    TAVRO_ASSIGN_OR_RETURN(int64_t col, handle_i64_argument(values[1], "col"));
    const ElementHandle& handle = handle_in(self);
    TAVRO_ASSIGN_OR_RETURN(uint64_t table, resolve_table_handle(handle));
    ElementHandle cell{HandlePath(), 0, PyRef::borrow(document_in(handle))};
    {
      // Held across the lookup, the bounds checks and the reading of the revision, so that the
      // path and the revision in the new handle belong together.
      TAVRO_ASSIGN_OR_RETURN(Borrow document, borrow_document_shared(document_in(handle)));
      const oxml::CT_Tbl* found = locate_table(document_in(handle), table);
      if (found == nullptr) return index_out_of_range("table");
      TAVRO_ASSIGN_OR_RETURN(uint64_t r, normalize_sequence_index("row", row, found->rows.size()));
      // The column is checked against the chosen row only. In a table whose rows hold two and
      // three cells, column 2 fails for the first row and succeeds for the second.
      TAVRO_ASSIGN_OR_RETURN(uint64_t c, normalize_sequence_index("cell", col, found->rows[r].cells.size()));
      // Built from the normalized positions, not the caller's arguments, so the path holds the
      // plain positions that a lookup needs.
      cell.path = HandlePath{{StepKind::Table, table}, {StepKind::Row, r}, {StepKind::Cell, c}};
      cell.revision = reinterpret_cast<DocumentObject*>(document_in(handle))->revision;
    }
    return make_handle_object(ClassId::Cell, std::move(cell));
  });
}

// ------------------------------------------------------------------ Row, Cell

PyObject* row_cells(PyObject* self, void*) {
  // The row's path is enough to find its cells, so no cell is touched until the collection is
  // used.
  return derived_member(self, ClassId::CellCollection, resolve_row_handle);
}

// Joins the text of the cell's paragraphs with line breaks between them and none at the end:
// paragraphs "a" and "b" give "a\nb".
PyObject* cell_text(PyObject* self, void*) {
  return read_member(self, resolve_cell_handle,
                     [](PyObject* doc, const CellLocation& at) -> PyResult<PyRef> {
                       const oxml::CT_Tc* cell = locate_cell(doc, at);
                       if (cell == nullptr) return index_out_of_range("cell");
                       std::string text;
                       // A flag is needed because testing for empty text would go wrong after an
                       // empty first paragraph: "" and "b" must give "\nb", not "b".
                       bool first = true;
                       for (const oxml::CT_P* paragraph : document::collect_block_paragraphs(cell->content)) {
                         if (!first) text += '\n';
                         first = false;
                         text += document::accepted_paragraph_text(*paragraph);
                       }
                       return new_str(text);
                     });
}

// The edit gets the whole cell, not just its properties, and returns a result, because setting the
// text also raises the revision and that step can fail.
template <class Convert, class Check, class Edit>
int write_cell_member(PyObject* self, PyObject* value, Convert&& convert, Check&& check, Edit&& edit) {
  return write_member(self, value, convert, resolve_cell_handle, check,
                      [&](PyObject* doc, const CellLocation& at, const auto& converted) -> PyResult<void> {
                        TAVRO_ASSIGN_OR_RETURN(oxml::CT_Tc * cell, locate_cell_for_edit(doc, at));
                        return edit(*cell, converted);
                      });
}

int set_cell_text_member(PyObject* self, PyObject* value, void*) {
  // The callback captures self because the edit receives only the cell and its text, yet raising
  // the revision needs the Document.
  return write_cell_member(self, value, [](PyObject* v) { return extract_xml_text(v, "value"); }, kAnyValue,
                           [&](oxml::CT_Tc& cell, const std::string& text) -> PyResult<void> {
                             (void)document::set_cell_text(cell.content, text);
                             // Setting the text can change which paragraphs the cell holds, so
                             // this is the plain bump and not the block-keeping one that adding a
                             // run uses.
                             return bump_revision(document_in(handle_in(self)));
                           });
}

// The collection shares the cell's path; its paragraphs are numbered within the cell, not within
// the body.
PyObject* cell_paragraphs(PyObject* self, void*) {
  return derived_member(self, ClassId::CellParagraphCollection, resolve_cell_handle);
}

// Follows the same order as paragraph_add_run: check, resolve, borrow, edit, raise the revision,
// then stamp the new handle.
PyObject* cell_add_paragraph(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[1];
    TAVRO_TRY(match_arguments(kCellAddParagraph, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(std::string text, extract_xml_text(values[0], "text"));
    TAVRO_ASSIGN_OR_RETURN(Borrow receiver, Borrow::shared(borrow_flag(self)));
    const ElementHandle& handle = handle_in(self);
    TAVRO_TRY(check_document_editable(document_in(handle)));
    TAVRO_ASSIGN_OR_RETURN(CellLocation at, resolve_cell_handle(handle));
    ElementHandle paragraph{HandlePath(), 0, PyRef::borrow(document_in(handle))};
    {
      TAVRO_ASSIGN_OR_RETURN(Borrow document, borrow_document_exclusive(document_in(handle)));
      TAVRO_ASSIGN_OR_RETURN(oxml::CT_Tc * cell, locate_cell_for_edit(document_in(handle), at));
      // Taken before the paragraph is added, so it is the new one's position: a cell with one
      // paragraph gives index 1. Using the count afterwards would point past the end.
      const uint64_t index = document::count_block_paragraphs(cell->content);
      (void)document::push_cell_paragraph(cell->content, text);
      TAVRO_TRY(bump_revision(document_in(handle)));
      // Spelled out from the resolved location: a paragraph in a cell is addressed by table, row,
      // cell and paragraph, in that order from the outside in.
      paragraph.path = HandlePath{
          {StepKind::Table, at.table}, {StepKind::Row, at.row}, {StepKind::Cell, at.cell}, {StepKind::Paragraph, index}};
      // Read after the bump and inside the borrow, so the handle carries the revision that its
      // path was counted under.
      paragraph.revision = reinterpret_cast<DocumentObject*>(document_in(handle))->revision;
    }
    return make_handle_object(ClassId::Paragraph, std::move(paragraph));
  });
}

template <class Read>
PyObject* read_cell_member(PyObject* self, Read&& read) {
  return read_member(self, resolve_cell_handle,
                     [&](PyObject* doc, const CellLocation& at) -> PyResult<PyRef> {
                       // A missing cell and a cell without properties are both answered with None,
                       // whereas cell_text raises IndexError for a missing cell.
                       const oxml::CT_Tc* cell = locate_cell(doc, at);
                       if (cell == nullptr || !cell->properties) return none_value();
                       return read(*cell->properties);
                     });
}

// Applies the same rule as a table's width: only a width in twips is a length, anything else is
// None.
PyObject* cell_width(PyObject* self, void*) {
  return read_cell_member(self, [](const oxml::CT_TcPr& properties) { return width_value(properties.width); });
}

int set_cell_width(PyObject* self, PyObject* value, void*) {
  // Creates the cell's properties if needed. The width plays no part in any path, so the revision
  // stays as it is.
  return write_cell_member(self, value, width_argument, kAnyValue,
                           [](oxml::CT_Tc& cell, const oxml::CT_TblWidth& width) -> PyResult<void> {
                             (cell.properties ? *cell.properties : cell.properties.emplace()).width = width;
                             return Ok{};
                           });
}

PyObject* cell_vertical_alignment(PyObject* self, void*) {
  return read_cell_member(self, [](const oxml::CT_TcPr& properties) -> PyResult<PyRef> {
    if (!properties.v_align) return none_value();
    // A stored alignment may lack a code in this list; it then reads as None instead of raising.
    const std::optional<int32_t> code = document::value_code(document::kCellVerticalAlignmentCodes, *properties.v_align);
    if (!code) return none_value();
    return package_enum_member("WD_CELL_VERTICAL_ALIGNMENT", *code);
  });
}

int set_cell_vertical_alignment(PyObject* self, PyObject* value, void*) {
  return write_cell_member(
      self, value, [](PyObject* v) { return extract_i32(v, "value"); },
      [](int32_t code) -> PyResult<void> {
        // Refuses unknown codes before the exclusive borrow is taken, and so guarantees that the
        // repeated lookup in the edit has a value.
        if (!document::code_value(document::kCellVerticalAlignmentCodes, code))
          return raise(PyExc_ValueError, "unsupported cell vertical alignment");
        return Ok{};
      },
      [](oxml::CT_Tc& cell, int32_t code) -> PyResult<void> {
        oxml::CT_TcPr& properties = cell.properties ? *cell.properties : cell.properties.emplace();
        properties.v_align = *document::code_value(document::kCellVerticalAlignmentCodes, code);
        // Cleared for the same reason as a table's jc_token: it describes the alignment that has
        // just been replaced.
        properties.v_align_token.reset();
        return Ok{};
      });
}

// ------------------------------------------------------------------- tables

template <class F>
PyCFunction method_entry(F* function) {
  // The methods take three arguments while PyCFunction declares two, so the cast goes through a
  // neutral function type. The interpreter calls them correctly only because their table entries
  // carry the keyword flag.
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

// Must accompany every function passed through method_entry: the flags tell the interpreter to
// hand over args and kwargs, and the cast hides a mismatch from the compiler.
constexpr int kMethodArgs = METH_VARARGS | METH_KEYWORDS;

// A null setter makes the attribute read-only, so Python itself raises AttributeError on
// assignment.
#define TAVRO_GET(name, getter) \
  { name, &getter, nullptr, nullptr, nullptr }
#define TAVRO_GET_SET(name, getter, setter) \
  { name, &getter, &setter, nullptr, nullptr }
// The interpreter reads these arrays up to an entry with a null name, so each must end with this
// one.
#define TAVRO_END_GETSET \
  { nullptr, nullptr, nullptr, nullptr, nullptr }
#define TAVRO_END_METHODS \
  { nullptr, nullptr, 0, nullptr }

// These arrays have static storage because the descriptors of a finished class keep pointing at
// their entries.
PyGetSetDef paragraph_getset[] = {TAVRO_GET("text", paragraph_text), TAVRO_GET("runs", paragraph_runs),
                                  TAVRO_GET_SET("alignment", paragraph_alignment, set_paragraph_alignment_member),
                                  TAVRO_GET("paragraph_format", paragraph_paragraph_format), TAVRO_END_GETSET};
// The text up to "--" is the signature that Python shows for the method. It has to begin with the
// method's own name to be recognised, so renaming the method means changing both strings.
PyMethodDef paragraph_methods[] = {
    {"add_run", method_entry(&paragraph_add_run), kMethodArgs, "add_run($self, text)\n--\n\n"}, TAVRO_END_METHODS};

// Only text can be assigned; font returns an object through which formatting is changed.
PyGetSetDef run_getset[] = {TAVRO_GET_SET("text", run_text, set_run_text_member), TAVRO_GET("font", run_font),
                            TAVRO_END_GETSET};

// The names here are what Python code sees, so changing one changes the public interface, while
// the C++ function names are free.
PyGetSetDef table_getset[] = {TAVRO_GET("rows", table_rows), TAVRO_GET_SET("style", table_style, set_table_style),
                              TAVRO_GET_SET("alignment", table_alignment, set_table_alignment),
                              TAVRO_GET_SET("width", table_width, set_table_width), TAVRO_END_GETSET};
PyMethodDef table_methods[] = {{"cell", method_entry(&table_cell), kMethodArgs, "cell($self, row, col)\n--\n\n"},
                               TAVRO_END_METHODS};

PyGetSetDef row_getset[] = {TAVRO_GET("cells", row_cells), TAVRO_END_GETSET};

PyGetSetDef cell_getset[] = {TAVRO_GET_SET("text", cell_text, set_cell_text_member),
                             TAVRO_GET("paragraphs", cell_paragraphs),
                             TAVRO_GET_SET("width", cell_width, set_cell_width),
                             TAVRO_GET_SET("vertical_alignment", cell_vertical_alignment, set_cell_vertical_alignment),
                             TAVRO_END_GETSET};
// Like add_run, this takes its arguments by position or by keyword, through the signature declared
// further up.
PyMethodDef cell_methods[] = {
    {"add_paragraph", method_entry(&cell_add_paragraph), kMethodArgs, "add_paragraph($self, text)\n--\n\n"},
    TAVRO_END_METHODS};

#undef TAVRO_GET
#undef TAVRO_GET_SET
#undef TAVRO_END_GETSET
#undef TAVRO_END_METHODS

// A document-wide collection: a handle with no path, holding only the Document.
PyObject* document_collection(PyObject* self, ClassId id) {
  // No borrow: the collection holds the Document and borrows it whenever it reads.
  return run_frame([&]() -> PyResult<PyRef> {
    // Revision 0 has no meaning here, because the two body listings read neither path nor
    // revision.
    return make_handle_object(id, ElementHandle{HandlePath(), 0, PyRef::borrow(self)});
  });
}

}  // namespace

// Makes a new collection object on every access, so two reads of the attribute are separate
// objects over the same live body.
PyObject* document_paragraphs(PyObject* self, void*) {
  return document_collection(self, ClassId::ParagraphCollection);
}

// Outside the anonymous namespace, like document_paragraphs, so that it can be used from other
// source files.
PyObject* document_tables(PyObject* self, void*) { return document_collection(self, ClassId::TableCollection); }

// Maps a class id to its shape. The switch bridges a runtime id and templates that need the id at
// compile time, so a new collection needs its Listing, a case for the collection and a case for
// its iterator.
ClassShape handle_class_shape(ClassId id) {
  switch (id) {
    case ClassId::Paragraph: return handle_object_shape(id, paragraph_getset, paragraph_methods);
    case ClassId::Run: return handle_object_shape(id, run_getset, nullptr);
    case ClassId::Font:
    case ClassId::ParagraphFormat: return format_class_shape(id);
    case ClassId::Table: return handle_object_shape(id, table_getset, table_methods);
    case ClassId::Row: return handle_object_shape(id, row_getset, nullptr);
    case ClassId::Cell: return handle_object_shape(id, cell_getset, cell_methods);
    case ClassId::ParagraphCollection: return collection_shape<ClassId::ParagraphCollection>();
    case ClassId::RunCollection: return collection_shape<ClassId::RunCollection>();
    case ClassId::TableCollection: return collection_shape<ClassId::TableCollection>();
    case ClassId::RowCollection: return collection_shape<ClassId::RowCollection>();
    case ClassId::CellCollection: return collection_shape<ClassId::CellCollection>();
    case ClassId::CellParagraphCollection: return collection_shape<ClassId::CellParagraphCollection>();
    // The iterator cases name the collection and not the iterator, because iterator_shape takes
    // the iterator's id from the collection's Listing.
    case ClassId::PyParagraphIterator: return iterator_shape<ClassId::ParagraphCollection>();
    case ClassId::PyRunIterator: return iterator_shape<ClassId::RunCollection>();
    case ClassId::PyTableIterator: return iterator_shape<ClassId::TableCollection>();
    case ClassId::PyRowIterator: return iterator_shape<ClassId::RowCollection>();
    case ClassId::PyCellIterator: return iterator_shape<ClassId::CellCollection>();
    case ClassId::PyCellParagraphIterator: return iterator_shape<ClassId::CellParagraphCollection>();
    // Any id without a case gets a shape with its name and otherwise null, zero or empty fields.
    default: return ClassShape{class_name(id), nullptr, 0, {}, nullptr, nullptr};
  }
}

}  // namespace tavro::python
