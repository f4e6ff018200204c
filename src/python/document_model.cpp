// Tested by tests/python/test_document.py.
#include "python/document_model.h"

#include "document/open/load_document.h"
#include "python/background_release.h"
#include "python/blank_document.h"
#include "python/conversions.h"

namespace tavro::python {
namespace {

PyResult<DocumentModelPtr> model_of(Result<document::WordDocument, document::DocumentError> opened) {
  if (!opened) return map_document_error(opened.error());
  return DocumentModelPtr(new DocumentModel{std::move(opened).value()});
}

}  // namespace

// A model of this many body items or more is released on the background thread
// (python/background_release.h): at 4,096 a release takes some tenths of a millisecond,
// several times what starting the thread costs; below it the caller frees it at once.
constexpr size_t kBackgroundReleaseItems = 4096;

void destroy_document_model(DocumentModel* model) {
  if (model == nullptr) return;
  if (model->document.body->body.items.size() < kBackgroundReleaseItems) {
    delete model;
    return;
  }
  BackgroundRelease::instance().hand_on([model] { delete model; });
}

PyResult<DocumentModelPtr> open_document_model(const std::string& path) {
  return model_of(document::open_document_from_path(path));
}

PyResult<DocumentModelPtr> document_model_from_bytes(std::string_view bytes) {
  return model_of(document::open_document_from_bytes(bytes));
}

PyResult<DocumentModelPtr> blank_document_model() {
  // A failure here is the module's own defaults failing their self-check.
  Result<document::WordDocument, std::string> blank = build_blank_document();
  if (!blank) return internal_failure(std::move(blank).error());
  return DocumentModelPtr(new DocumentModel{std::move(blank).value()});
}

}  // namespace tavro::python
