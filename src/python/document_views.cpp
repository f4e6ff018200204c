// Tested by tests/python/test_document_views.py.
#include "python/document_views.h"

#include "python/call_frame.h"

namespace tavro::python {

PyObject* document_sections(PyObject*, void*) {
  return run_frame([&]() -> PyResult<PyRef> { return raise_unavailable("Document.sections"); });
}

PyObject* document_styles(PyObject*, void*) {
  return run_frame([&]() -> PyResult<PyRef> { return raise_unavailable("Document.styles"); });
}

}  // namespace tavro::python
