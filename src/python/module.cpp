// The entry point of the _tavro extension module: a multi-phase module definition
// whose execution step adds the 28 classes, in a fixed order, and runs only in the
// main interpreter.
// Tested by tests/python/test_module.py.
//
// The module will hold process-wide state (the font database and font-file cache),
// which cannot be shared between interpreters. Rather than declaring support levels
// through a slot, the execution step refuses to run anywhere but in the main
// interpreter, which fails the import there with ImportError.
#include <Python.h>

#include "core/str_cat.h"
#include "python/background_release.h"
#include "python/body_index.h"
#include "python/call_frame.h"
#include "python/class_registry.h"
#include "python/py_ref.h"

namespace tavro::python {
namespace {

// Appends the class name to the module's __all__ (made when missing) and sets the
// module attribute.
PyResult<void> add_class(PyObject* module, ClassId id) {
  PyTypeObject* type = class_type(id);
  if (type == nullptr) {
    PyObject* cause_type = nullptr;
    PyObject* cause = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&cause_type, &cause, &traceback);
    PyErr_NormalizeException(&cause_type, &cause, &traceback);
    PyErr_Format(PyExc_RuntimeError, "An error occurred while initializing class %s", class_name(id));
    PyObject* type_of_error = nullptr;
    PyObject* error = nullptr;
    PyObject* error_traceback = nullptr;
    PyErr_Fetch(&type_of_error, &error, &error_traceback);
    PyErr_NormalizeException(&type_of_error, &error, &error_traceback);
    if (error != nullptr && cause != nullptr) {
      PyException_SetCause(error, cause);  // steals the cause
      cause = nullptr;
    }
    Py_XDECREF(cause);
    Py_XDECREF(cause_type);
    Py_XDECREF(traceback);
    PyErr_Restore(type_of_error, error, error_traceback);
    return python_error();
  }
  PyRef name(PyUnicode_FromString(class_name(id)));
  if (!name) return python_error();
  PyRef all(PyObject_GetAttrString(module, "__all__"));
  if (!all) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return python_error();
    PyErr_Clear();
    all = PyRef(PyList_New(0));
    if (!all || PyObject_SetAttrString(module, "__all__", all.get()) != 0) return python_error();
  }
  if (!PyList_Check(all.get())) return raise(PyExc_TypeError, "module __all__ is not a list");
  if (PyList_Append(all.get(), name.get()) != 0) return python_error();
  if (PyObject_SetAttr(module, name.get(), reinterpret_cast<PyObject*>(type)) != 0) return python_error();
  return Ok{};
}

// A document released on the background thread (python/background_release.h) is
// waited for when the interpreter begins to finalise, while it is whole, rather than
// only at the exit of the process.
PyObject* wait_for_releases(PyObject*, PyObject*) {
  Py_BEGIN_ALLOW_THREADS
  BackgroundRelease::instance().wait();
  Py_END_ALLOW_THREADS
  Py_RETURN_NONE;
}

PyMethodDef wait_for_releases_def = {"_wait_for_releases", &wait_for_releases, METH_NOARGS, nullptr};

PyResult<void> wait_for_releases_at_exit() {
  PyRef atexit(PyImport_ImportModule("atexit"));
  if (!atexit) return python_error();
  PyRef wait(PyCFunction_New(&wait_for_releases_def, nullptr));
  if (!wait) return python_error();
  PyRef registered(PyObject_CallMethod(atexit.get(), "register", "O", wait.get()));
  if (!registered) return python_error();
  return Ok{};
}

int module_exec(PyObject* module) {
  return run_status_frame([&]() -> PyResult<void> {
    if (module == nullptr) return python_error();
    if (!PyModule_Check(module)) return raise(PyExc_TypeError, "object is not a module");
    PyInterpreterState* interp = PyInterpreterState_Get();
    if (PyInterpreterState_GetID(interp) != 0) {
      return raise(PyExc_ImportError, "_tavro can only be imported in the main interpreter");
    }
    for (size_t i = 0; i < kModuleClassCount; ++i) TAVRO_TRY(add_class(module, static_cast<ClassId>(i)));
    TAVRO_TRY(wait_for_releases_at_exit());
    return Ok{};
  });
}

// A test seam, named so that it stays out of the module's public names: how many body
// items the body indexes walked, so that a test can pin that a loop of edits and
// lookups does not rebuild the index at every step.
PyObject* items_walked_member(PyObject*, PyObject*) {
  return run_frame([]() -> PyResult<PyRef> {
    PyRef count(PyLong_FromUnsignedLongLong(body_index_items_walked()));
    if (!count) return python_error();
    return count;
  });
}

PyMethodDef module_methods[] = {
    {"__test_body_index_items_walked", &items_walked_member, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&module_exec)},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "_tavro",      // m_name
    "",            // m_doc
    0,             // m_size
    module_methods,  // m_methods
    module_slots,  // m_slots
    nullptr,       // m_traverse
    nullptr,       // m_clear
    nullptr,       // m_free
};

}  // namespace
}  // namespace tavro::python

extern "C" PyMODINIT_FUNC PyInit__tavro(void) { return PyModuleDef_Init(&tavro::python::module_def); }
