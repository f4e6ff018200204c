// The members of Document that add and remove whole body items: add_paragraph,
// add_table and remove_content (METH_VARARGS | METH_KEYWORDS entries).
// Tested by tests/python/test_body_content.py.
//
// add_paragraph and add_table convert and check their arguments, then borrow the
// document exclusively inside the body (a conflict is the internal error);
// remove_content borrows its receiver before converting (a conflict is RuntimeError
// "Already borrowed"). Each raises the revision once the model has changed, so that
// older handles go stale, and the added item's handle is made at the new revision.
#ifndef TAVRO_PYTHON_BODY_CONTENT_METHODS_H_
#define TAVRO_PYTHON_BODY_CONTENT_METHODS_H_

#include <Python.h>

namespace tavro::python {

// add_paragraph(text): a Paragraph for the new last body paragraph. ValueError for text
// holding a character XML cannot carry.
PyObject* document_add_paragraph(PyObject* self, PyObject* args, PyObject* kwargs);
// add_table(rows, cols): a Table for the new last body table. ValueError beyond Word's
// limits (32767 rows, 63 columns), with the note naming the argument; nothing changes.
PyObject* document_add_table(PyObject* self, PyObject* args, PyObject* kwargs);
// remove_content(index): True when the top-level body item at index was removed.
PyObject* document_remove_content(PyObject* self, PyObject* args, PyObject* kwargs);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_BODY_CONTENT_METHODS_H_
