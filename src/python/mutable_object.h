// What every mutable class (Document, the handles, the collections, the iterators)
// shares: the borrow flag right after the object header, and the entry functions of
// members whose subsystem is not available yet.
// Tested by tests/python/test_module.py.
//
// An unavailable member still behaves like the finished one up to its body: its
// arguments are matched (with the TypeErrors of any call) and its receiver borrowed,
// and only then NotImplementedError names it, "Document.to_pdf() is not available yet".
#ifndef TAVRO_PYTHON_MUTABLE_OBJECT_H_
#define TAVRO_PYTHON_MUTABLE_OBJECT_H_

#include <Python.h>

#include <vector>

#include "python/arguments.h"
#include "python/borrow.h"
#include "python/call_frame.h"

namespace tavro::python {

struct MutableObject {
  PyObject_HEAD
  BorrowFlag borrow;
};

inline BorrowFlag& borrow_flag(PyObject* self) { return reinterpret_cast<MutableObject*>(self)->borrow; }

enum class ReceiverBorrow { None, Shared, Exclusive };

[[nodiscard]] inline PyResult<std::optional<Borrow>> borrow_receiver(PyObject* self, ReceiverBorrow kind) {
  if (kind == ReceiverBorrow::None) return std::optional<Borrow>();
  PyResult<Borrow> taken =
      kind == ReceiverBorrow::Shared ? Borrow::shared(borrow_flag(self)) : Borrow::exclusive(borrow_flag(self));
  if (!taken) return Err(std::move(taken).error());
  return std::optional<Borrow>(std::move(taken).value());
}

// METH_NOARGS entry of an unavailable method; `Name` is "Document.to_pdf()".
template <const char* Name, ReceiverBorrow B>
PyObject* unavailable_noargs(PyObject* self, PyObject*) {
  return run_frame([&]() -> PyResult<PyRef> {
    TAVRO_ASSIGN_OR_RETURN(std::optional<Borrow> borrow, borrow_receiver(self, B));
    return raise_unavailable(Name);
  });
}

// The deallocation of the classes whose payload is the borrow flag alone.
void mutable_dealloc(PyObject* self);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_MUTABLE_OBJECT_H_
