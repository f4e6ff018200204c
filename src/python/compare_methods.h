// Document.compare(edited, author, timestamp): the differences between this document
// and an edited one written into this document as tracked revisions.
// Tested by tests/python/test_compare.py.
//
// It holds this document exclusively and the edited one shared, and releases the
// interpreter lock for the whole comparison. The comparison works on a copy, which
// replaces the document only once it and its serialization have succeeded, so a
// failure at any step leaves the document and its handles as they were. The revision
// moves on only when the saved package changed.
#ifndef TAVRO_PYTHON_COMPARE_METHODS_H_
#define TAVRO_PYTHON_COMPARE_METHODS_H_

#include <Python.h>

namespace tavro::python {

// compare(edited, author, timestamp): tuple of ComparisonDiagnostic. Errors: TypeError
// for an edited that is no Document or an author or timestamp that is no str, the
// borrow errors, the mapped DocumentError of the comparison or of a serialization.
PyObject* document_compare(PyObject* self, PyObject* args, PyObject* kwargs);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_COMPARE_METHODS_H_
