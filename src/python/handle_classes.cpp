// Tested by tests/python/test_module.py.
//
// The handle classes (Paragraph, Run, Table, Row, Cell), their
// collections and iterators, with every member registered. Their instances come only
// from the Document's navigation, which is not available yet, so Python code cannot
// reach one: each member answers NotImplementedError naming itself.
#include <array>

#include "python/class_registry.h"
#include "python/mutable_object.h"

namespace tavro::python {
namespace {

using enum ReceiverBorrow;

#define TAVRO_GET(cls, name) \
  { name, &unavailable_get, nullptr, nullptr, const_cast<char*>(cls "." name) }
#define TAVRO_GET_SET(cls, name) \
  { name, &unavailable_get, &unavailable_set, nullptr, const_cast<char*>(cls "." name) }
#define TAVRO_END_GETSET \
  { nullptr, nullptr, nullptr, nullptr, nullptr }
#define TAVRO_END_METHODS \
  { nullptr, nullptr, 0, nullptr }

constexpr Parameter kTextParam[] = {{"text", true}};
constexpr Parameter kRowColParams[] = {{"row", true}, {"col", true}};
constexpr Signature kAddRun{"Paragraph", "add_run", kTextParam, {}};
constexpr Signature kTableCell{"Table", "cell", kRowColParams, {}};
constexpr Signature kCellAddParagraph{"Cell", "add_paragraph", kTextParam, {}};

PyGetSetDef paragraph_getset[] = {TAVRO_GET("Paragraph", "text"), TAVRO_GET("Paragraph", "runs"),
                                  TAVRO_GET_SET("Paragraph", "alignment"),
                                  TAVRO_GET("Paragraph", "paragraph_format"), TAVRO_END_GETSET};
PyMethodDef paragraph_methods[] = {
    {"add_run", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&unavailable_method<kAddRun, Shared>)),
     METH_VARARGS | METH_KEYWORDS, "add_run($self, text)\n--\n\n"},
    TAVRO_END_METHODS};

PyGetSetDef run_getset[] = {TAVRO_GET_SET("Run", "text"), TAVRO_GET("Run", "font"), TAVRO_END_GETSET};

PyGetSetDef table_getset[] = {TAVRO_GET("Table", "rows"), TAVRO_GET_SET("Table", "style"),
                              TAVRO_GET_SET("Table", "alignment"), TAVRO_GET_SET("Table", "width"),
                              TAVRO_END_GETSET};
PyMethodDef table_methods[] = {
    {"cell", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&unavailable_method<kTableCell, Shared>)),
     METH_VARARGS | METH_KEYWORDS, "cell($self, row, col)\n--\n\n"},
    TAVRO_END_METHODS};

PyGetSetDef row_getset[] = {TAVRO_GET("Row", "cells"), TAVRO_END_GETSET};

PyGetSetDef cell_getset[] = {TAVRO_GET_SET("Cell", "text"), TAVRO_GET("Cell", "paragraphs"),
                             TAVRO_GET_SET("Cell", "width"), TAVRO_GET_SET("Cell", "vertical_alignment"),
                             TAVRO_END_GETSET};
PyMethodDef cell_methods[] = {
    {"add_paragraph",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&unavailable_method<kCellAddParagraph, Shared>)),
     METH_VARARGS | METH_KEYWORDS, "add_paragraph($self, text)\n--\n\n"},
    TAVRO_END_METHODS};

#undef TAVRO_GET
#undef TAVRO_GET_SET
#undef TAVRO_END_GETSET
#undef TAVRO_END_METHODS

// "ParagraphCollection.__len__() is not available yet", and the like.
template <ClassId Id>
PyObject* unavailable_slot(const char* slot) {
  return run_frame([&]() -> PyResult<PyRef> { return raise_unavailable(std::string(class_name(Id)) + slot); });
}

template <ClassId Id>
Py_ssize_t collection_length(PyObject*) {
  return unavailable_slot<Id>(".__len__()") == nullptr ? -1 : 0;
}

template <ClassId Id>
PyObject* collection_subscript(PyObject*, PyObject*) {
  return unavailable_slot<Id>(".__getitem__()");
}

template <ClassId Id>
PyObject* collection_iter(PyObject*) {
  return unavailable_slot<Id>(".__iter__()");
}

PyObject* iterator_self(PyObject* self) { return Py_NewRef(self); }

template <ClassId Id>
PyObject* iterator_next(PyObject*) {
  return unavailable_slot<Id>(".__next__()");
}

ClassShape handle(ClassId id, PyGetSetDef* getset, PyMethodDef* methods) {
  return ClassShape{class_name(id), nullptr, static_cast<int>(sizeof(MutableObject)),
                   {{Py_tp_dealloc, reinterpret_cast<void*>(&mutable_dealloc)}}, methods, getset};
}

template <ClassId Id>
ClassShape collection() {
  return ClassShape{class_name(Id),
                   nullptr,
                   static_cast<int>(sizeof(MutableObject)),
                   {{Py_tp_dealloc, reinterpret_cast<void*>(&mutable_dealloc)},
                    {Py_mp_length, reinterpret_cast<void*>(&collection_length<Id>)},
                    {Py_mp_subscript, reinterpret_cast<void*>(&collection_subscript<Id>)},
                    {Py_tp_iter, reinterpret_cast<void*>(&collection_iter<Id>)}},
                   nullptr,
                   nullptr};
}

template <ClassId Id>
ClassShape iterator() {
  return ClassShape{class_name(Id),
                   nullptr,
                   static_cast<int>(sizeof(MutableObject)),
                   {{Py_tp_dealloc, reinterpret_cast<void*>(&mutable_dealloc)},
                    {Py_tp_iter, reinterpret_cast<void*>(&iterator_self)},
                    {Py_tp_iternext, reinterpret_cast<void*>(&iterator_next<Id>)}},
                   nullptr,
                   nullptr};
}

}  // namespace

ClassShape handle_class_shape(ClassId id) {
  switch (id) {
    case ClassId::Paragraph: return handle(id, paragraph_getset, paragraph_methods);
    case ClassId::Run: return handle(id, run_getset, nullptr);
    case ClassId::Font:
    case ClassId::ParagraphFormat: return format_class_shape(id);
    case ClassId::Table: return handle(id, table_getset, table_methods);
    case ClassId::Row: return handle(id, row_getset, nullptr);
    case ClassId::Cell: return handle(id, cell_getset, cell_methods);
    case ClassId::ParagraphCollection: return collection<ClassId::ParagraphCollection>();
    case ClassId::RunCollection: return collection<ClassId::RunCollection>();
    case ClassId::TableCollection: return collection<ClassId::TableCollection>();
    case ClassId::RowCollection: return collection<ClassId::RowCollection>();
    case ClassId::CellCollection: return collection<ClassId::CellCollection>();
    case ClassId::CellParagraphCollection: return collection<ClassId::CellParagraphCollection>();
    case ClassId::PyParagraphIterator: return iterator<ClassId::PyParagraphIterator>();
    case ClassId::PyRunIterator: return iterator<ClassId::PyRunIterator>();
    case ClassId::PyTableIterator: return iterator<ClassId::PyTableIterator>();
    case ClassId::PyRowIterator: return iterator<ClassId::PyRowIterator>();
    case ClassId::PyCellIterator: return iterator<ClassId::PyCellIterator>();
    case ClassId::PyCellParagraphIterator: return iterator<ClassId::PyCellParagraphIterator>();
    default: return ClassShape{class_name(id), nullptr, 0, {}, nullptr, nullptr};
  }
}

}  // namespace tavro::python
