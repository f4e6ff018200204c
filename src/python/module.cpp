// The entry point of the _tavro extension module: a multi-phase module definition
// whose execution step runs only in the main interpreter.
// Tested by tests/python/test_module.py.
//
// The module will hold process-wide state (the font database and font-file cache),
// which cannot be shared between interpreters. Rather than declaring support levels
// through a slot, the execution step refuses to run anywhere but in the main
// interpreter, which fails the import there with ImportError.
#include <Python.h>

namespace {

int module_exec(PyObject* module) {
  if (module == nullptr) return -1;
  if (!PyModule_Check(module)) {
    PyErr_SetString(PyExc_TypeError, "object is not a module");
    return -1;
  }
  PyInterpreterState* interp = PyInterpreterState_Get();
  if (PyInterpreterState_GetID(interp) != 0) {
    PyErr_SetString(PyExc_ImportError, "_tavro can only be imported in the main interpreter");
    return -1;
  }
  return 0;
}

PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&module_exec)},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "_tavro",      // m_name
    "",            // m_doc
    0,             // m_size
    nullptr,       // m_methods
    module_slots,  // m_slots
    nullptr,       // m_traverse
    nullptr,       // m_clear
    nullptr,       // m_free
};

}  // namespace

extern "C" PyMODINIT_FUNC PyInit__tavro(void) { return PyModuleDef_Init(&module_def); }
