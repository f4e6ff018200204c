// Tested by tests/python/test_document.py.
#include "python/document_model.h"

namespace tavro::python {

struct DocumentModel {};

void destroy_document_model(DocumentModel* model) { delete model; }

PyResult<DocumentModelPtr> open_document_model(const std::string&) { return raise_unavailable("Document.open()"); }

PyResult<DocumentModelPtr> document_model_from_bytes(std::string_view) {
  return raise_unavailable("Document.from_bytes()");
}

PyResult<DocumentModelPtr> blank_document_model() { return raise_unavailable("Document()"); }

}  // namespace tavro::python
