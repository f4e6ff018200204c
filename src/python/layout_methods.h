// Document.layout() and Document.layout_page(page_index): where the body's items lie
// on the pages of the layout-mode layout, and the numbers and size of one page.
// Tested by tests/python/test_layout.py.
//
// Both take a shared borrow of the document, release the interpreter lock while the
// document is laid out (or its cached layout is taken), and build immutable value
// objects from the result once the lock is back.
#ifndef TAVRO_PYTHON_LAYOUT_METHODS_H_
#define TAVRO_PYTHON_LAYOUT_METHODS_H_

#include <Python.h>

namespace tavro::python {

// layout(): a tuple of LayoutFragment, for every top-level body item in order, each
// of its fragments in layout order. Errors: LayoutError.
PyObject* document_layout(PyObject* self, PyObject* unused);
// layout_page(page_index): a LayoutPage, or None past the last page. Errors:
// conversion errors of page_index, LayoutError.
PyObject* document_layout_page(PyObject* self, PyObject* args, PyObject* kwargs);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_LAYOUT_METHODS_H_
