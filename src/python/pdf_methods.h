// Document.to_pdf(): the document as a PDF file, from the output-mode layout.
// Tested by tests/python/test_to_pdf.py.
//
// It takes a shared borrow of the document and releases the interpreter lock while
// the document is laid out (or its cached output layout is taken) and the file is
// written.
#ifndef TAVRO_PYTHON_PDF_METHODS_H_
#define TAVRO_PYTHON_PDF_METHODS_H_

#include <Python.h>

namespace tavro::python {

// to_pdf(): bytes. Errors: LayoutError; the writer itself cannot fail.
PyObject* document_to_pdf(PyObject* self, PyObject* unused);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_PDF_METHODS_H_
