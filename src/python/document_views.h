// The structure views of Document that read the model directly: `sections` and
// `styles`, each a tuple of value objects (Section, Style) copied from the model.
// Tested by tests/python/test_document_views.py.
//
// Each getter borrows the document shared, builds every record, then the tuple; the
// values never follow later edits and hold no reference to the document.
#ifndef TAVRO_PYTHON_DOCUMENT_VIEWS_H_
#define TAVRO_PYTHON_DOCUMENT_VIEWS_H_

#include <Python.h>

namespace tavro::python {

PyObject* document_sections(PyObject* self, void* closure);
PyObject* document_styles(PyObject* self, void* closure);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_DOCUMENT_VIEWS_H_
