// Tested by tests/python/test_module.py.
#include "python/mutable_object.h"

#include "python/class_registry.h"

namespace tavro::python {

// Deallocates an object whose payload is the borrow flag: the flag's destructor is called by hand,
// since the interpreter runs none, before free_instance takes the memory.
void mutable_dealloc(PyObject* self) {
  detail::FrameScope scope;
  reinterpret_cast<MutableObject*>(self)->borrow.~BorrowFlag();
  free_instance(self);
}

}  // namespace tavro::python
