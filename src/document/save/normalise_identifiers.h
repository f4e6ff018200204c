// Fixing the ids that edits produced (bookmarks, comments, comment paragraphs,
// numbering) before a save writes any part, packed around the ids the package had
// when it was read; ids as read never change.
#ifndef TAVRO_DOCUMENT_SAVE_NORMALISE_IDENTIFIERS_H_
#define TAVRO_DOCUMENT_SAVE_NORMALISE_IDENTIFIERS_H_

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document {

[[nodiscard]] Result<void, DocumentError> normalise_document_identifiers(WordDocument& document);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_NORMALISE_IDENTIFIERS_H_
