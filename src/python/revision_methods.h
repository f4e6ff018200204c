// Document._resolve_revisions(reject): every tracked revision of the document accepted
// (reject false) or rejected (reject true) in place; the number resolved.
// Tested by tests/python/test_revision_resolution.py.
//
// A private member, for the tests and benchmarks that check the resolution that
// comparison proves its marks with; the public interface has no such method. It holds
// the document exclusively and releases the interpreter lock while it works; the
// revision moves on only when something was resolved.
#ifndef TAVRO_PYTHON_REVISION_METHODS_H_
#define TAVRO_PYTHON_REVISION_METHODS_H_

#include <Python.h>

namespace tavro::python {

// _resolve_revisions(reject=False): int. Errors: TypeError for a reject that is no
// bool; the mapped DocumentError of the resolution, the document unchanged.
PyObject* document_resolve_revisions(PyObject* self, PyObject* args, PyObject* kwargs);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_REVISION_METHODS_H_
