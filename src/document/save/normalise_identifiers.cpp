#include "document/save/normalise_identifiers.h"

namespace tavro::document {

// Placeholder until the renumbering lands: a document without edits passes unchanged.
Result<void, DocumentError> normalise_document_identifiers(WordDocument& document) {
  (void)document;
  return {};
}

}  // namespace tavro::document
