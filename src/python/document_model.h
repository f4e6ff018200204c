// What a Document object holds, and the ways the binding makes and reads one.
// Tested by tests/python/test_document.py.
#ifndef TAVRO_PYTHON_DOCUMENT_MODEL_H_
#define TAVRO_PYTHON_DOCUMENT_MODEL_H_

#include <memory>
#include <string>
#include <string_view>

#include "document/model/word_document.h"
#include "python/body_index.h"
#include "python/call_frame.h"

namespace tavro::python {

struct DocumentModel {
  document::WordDocument document;
  BodyIndex body_index;  // where the body's paragraphs and tables stand, for the handles
};

void destroy_document_model(DocumentModel* model);

struct DocumentModelDeleter {
  void operator()(DocumentModel* model) const { destroy_document_model(model); }
};
using DocumentModelPtr = std::unique_ptr<DocumentModel, DocumentModelDeleter>;

// Each either gives the model or fails with the Python error set (the mapped
// exception of the document's error). With the interpreter lock held.
[[nodiscard]] PyResult<DocumentModelPtr> open_document_model(const std::string& path);
[[nodiscard]] PyResult<DocumentModelPtr> document_model_from_bytes(std::string_view bytes);
[[nodiscard]] PyResult<DocumentModelPtr> blank_document_model();

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_DOCUMENT_MODEL_H_
