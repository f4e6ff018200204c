// Document.rebuild_toc(): every table-of-contents field of the document rebuilt in
// place, with a TocRebuildReport of what was written.
// Tested by tests/python/test_rebuild_toc.py.
//
// It holds the document exclusively and releases the interpreter lock for the whole
// rebuild. The revision moves on only when the saved package changed, so a rebuild
// that writes what was there already leaves every handle valid.
#ifndef TAVRO_PYTHON_TOC_METHODS_H_
#define TAVRO_PYTHON_TOC_METHODS_H_

#include <Python.h>

namespace tavro::python {

// rebuild_toc(): TocRebuildReport. Errors: the mapped DocumentError of the rebuild or
// of either serialization; the document is unchanged when the rebuild fails.
PyObject* document_rebuild_toc(PyObject* self, PyObject* unused);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_TOC_METHODS_H_
