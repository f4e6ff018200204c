// Tested by tests/python/test_module.py.
#include "python/mutable_object.h"

#include "python/class_registry.h"

namespace tavro::python {

PyObject* unavailable_get(PyObject*, void* closure) {
  return run_frame([&]() -> PyResult<PyRef> { return raise_unavailable(static_cast<const char*>(closure)); });
}

int unavailable_set(PyObject*, PyObject* value, void* closure) {
  return run_status_frame([&]() -> PyResult<void> {
    if (value == nullptr) return raise(PyExc_AttributeError, "property has no deleter");
    return raise_unavailable(static_cast<const char*>(closure));
  });
}

void mutable_dealloc(PyObject* self) {
  detail::FrameScope scope;
  reinterpret_cast<MutableObject*>(self)->borrow.~BorrowFlag();
  free_instance(self);
}

}  // namespace tavro::python
