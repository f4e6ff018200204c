// The package layer alone, as a Python module: a package read from bytes and written
// back, nothing else. bench/document_bench.py sets the document round trip against it
// in the same process, so that both figures carry the same interpreter overhead.
//
// It also carries `document_text_roundtrip`, the document open, the plain text of every
// paragraph in block order and the save, all in C++: the bench's stand-in for reading
// paragraphs through the Python handles where the module has none.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>
#include <string_view>

#include "document/edit/block_navigation.h"
#include "document/open/load_document.h"
#include "document/save/serialize_document.h"
#include "document/stories/accepted_text.h"
#include "opc/package_reader.h"
#include "opc/package_writer.h"

namespace {

// The bytes of a bytes object, or false with the Python error set.
bool bytes_of(PyObject* data, std::string_view& view) {
  char* bytes = nullptr;
  Py_ssize_t size = 0;
  if (PyBytes_AsStringAndSize(data, &bytes, &size) != 0) return false;
  view = std::string_view(bytes, static_cast<size_t>(size));
  return true;
}

// Null with a ValueError carrying `message`.
PyObject* fail(const std::string& message) {
  PyErr_SetString(PyExc_ValueError, message.c_str());
  return nullptr;
}

PyObject* roundtrip(PyObject*, PyObject* data) {
  std::string_view bytes;
  if (!bytes_of(data, bytes)) return nullptr;
  auto package = tavro::opc::read_package_from_bytes(bytes);
  if (!package) return fail("the package does not read");
  std::string out;
  if (!tavro::opc::write_package_to_zip_bytes(*package, out)) return fail("the package does not write");
  return PyBytes_FromStringAndSize(out.data(), static_cast<Py_ssize_t>(out.size()));
}

// The document in `data` opened, the text of each paragraph read, and written back:
// (bytes, number of paragraphs, characters of text).
PyObject* document_text_roundtrip(PyObject*, PyObject* data) {
  std::string_view bytes;
  if (!bytes_of(data, bytes)) return nullptr;
  auto document = tavro::document::open_document_from_bytes(bytes);
  if (!document) return fail(tavro::document::error_text(document.error()));
  size_t paragraphs = 0;
  size_t characters = 0;
  for (const tavro::oxml::CT_P* paragraph : tavro::document::collect_block_paragraphs(document->body->body.items)) {
    characters += tavro::document::accepted_paragraph_text(*paragraph).size();
    ++paragraphs;
  }
  auto out = tavro::document::serialize_document_to_bytes(*document);
  if (!out) return fail(tavro::document::error_text(out.error()));
  return Py_BuildValue("(y#nn)", out->data(), static_cast<Py_ssize_t>(out->size()),
                       static_cast<Py_ssize_t>(paragraphs), static_cast<Py_ssize_t>(characters));
}

PyMethodDef methods[] = {
    {"roundtrip", &roundtrip, METH_O, "roundtrip(data)\n--\n\nThe package in `data` read and written back."},
    {"document_text_roundtrip", &document_text_roundtrip, METH_O,
     "document_text_roundtrip(data)\n--\n\nThe document opened, every paragraph's text read, and saved."},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "_tavro_package_bench", "", -1, methods,
                          nullptr,               nullptr,                nullptr, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit__tavro_package_bench() { return PyModule_Create(&module_def); }
