#include "document/save/notes_and_comments_parts.h"

namespace tavro::document {

// Placeholder until the notes and comments writers land.
Result<void, DocumentError> write_notes_and_comments_parts(WordDocument& document) {
  (void)document;
  return {};
}

}  // namespace tavro::document
