#include "document/save/main_document_and_stories.h"

namespace tavro::document {

// Placeholder until the story relationships land.
Result<void, DocumentError> finalize_main_document_and_stories(WordDocument& document) {
  (void)document;
  return {};
}

}  // namespace tavro::document
