// The package layer alone, as a Python module: a package read from bytes and written
// back, nothing else. bench/document_bench.py sets the document round trip against it
// in the same process, so that both figures carry the same interpreter overhead.
#include <Python.h>

#include <string>
#include <string_view>

#include "opc/package_reader.h"
#include "opc/package_writer.h"

namespace {

PyObject* roundtrip(PyObject*, PyObject* data) {
  char* bytes = nullptr;
  Py_ssize_t size = 0;
  if (PyBytes_AsStringAndSize(data, &bytes, &size) != 0) return nullptr;
  auto package = tavro::opc::read_package_from_bytes(std::string_view(bytes, static_cast<size_t>(size)));
  if (!package) {
    PyErr_SetString(PyExc_ValueError, "the package does not read");
    return nullptr;
  }
  std::string out;
  if (!tavro::opc::write_package_to_zip_bytes(*package, out)) {
    PyErr_SetString(PyExc_ValueError, "the package does not write");
    return nullptr;
  }
  return PyBytes_FromStringAndSize(out.data(), static_cast<Py_ssize_t>(out.size()));
}

PyMethodDef methods[] = {
    {"roundtrip", &roundtrip, METH_O, "roundtrip(data)\n--\n\nThe package in `data` read and written back."},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "_tavro_package_bench", "", -1, methods,
                          nullptr,               nullptr,                nullptr, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit__tavro_package_bench() { return PyModule_Create(&module_def); }
