// The structure views of Document: `sections` and `styles`, read from the model, and
// `stories`, `story_items`, `header_footer_variants` and `hyperlinks`, read from story
// XML; each a tuple of value objects copied out.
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
PyObject* document_stories(PyObject* self, void* closure);
PyObject* document_story_items(PyObject* self, void* closure);
PyObject* document_header_footer_variants(PyObject* self, void* closure);
PyObject* document_hyperlinks(PyObject* self, void* closure);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_DOCUMENT_VIEWS_H_
