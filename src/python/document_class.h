// The Document class: one word-processing document held by Python, with its
// revision counter and borrow flag.
// Tested by tests/python/test_document.py.
//
// The object owns its document outright; handles hold a strong reference to the
// object and an index path, never a pointer into the model. A Document is created
// at revision 0 by the constructor, open or from_bytes, and only those.
#ifndef TAVRO_PYTHON_DOCUMENT_CLASS_H_
#define TAVRO_PYTHON_DOCUMENT_CLASS_H_

#include <Python.h>

#include <cstdint>
#include <memory>

#include "python/document_model.h"
#include "python/mutable_object.h"

namespace tavro::python {

struct DocumentObject {
  MutableObject base;                    // header and borrow flag
  uint64_t revision;                     // raised by one on each structural edit
  DocumentModelPtr model;                // never null in a constructed object
};

// `self`, known to be a Document object, as one.
inline DocumentObject* document_object(PyObject* self) { return reinterpret_cast<DocumentObject*>(self); }

// The document a Document object holds.
inline document::WordDocument& document_of(PyObject* self) { return document_object(self)->model->document; }

// A new Document at revision 0 owning `model`; on failure the model is dropped.
[[nodiscard]] PyResult<PyRef> new_document_object(PyTypeObject* type, DocumentModelPtr model);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_DOCUMENT_CLASS_H_
