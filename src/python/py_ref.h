// PyRef: an owned reference to a Python object, released when it goes away.
// Tested by tests/python/test_call_frame.py.
//
// Every reference the binding creates is held in one of these until it is handed to
// the interpreter with release(), so that no early return can leak or double-free.
// Only used with the interpreter lock held.
#ifndef TAVRO_PYTHON_PY_REF_H_
#define TAVRO_PYTHON_PY_REF_H_

#include <Python.h>

#include <utility>

namespace tavro::python {

class PyRef {
 public:
  PyRef() = default;
  // Takes over a new reference (which may be null).
  explicit PyRef(PyObject* owned) : object_(owned) {}
  // Adds a reference to a borrowed object.
  static PyRef borrow(PyObject* borrowed) {
    Py_XINCREF(borrowed);
    return PyRef(borrowed);
  }
  PyRef(PyRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  PyRef& operator=(PyRef&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  PyRef(const PyRef&) = delete;
  PyRef& operator=(const PyRef&) = delete;
  ~PyRef() { Py_XDECREF(object_); }

  PyObject* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Hands the reference to the caller.
  PyObject* release() { return std::exchange(object_, nullptr); }

 private:
  PyObject* object_ = nullptr;
};

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_PY_REF_H_
