// The save pipeline's entry points: a document written back into its package, and into
// the bytes of a complete package.
#ifndef TAVRO_DOCUMENT_SAVE_SERIALIZE_DOCUMENT_H_
#define TAVRO_DOCUMENT_SAVE_SERIALIZE_DOCUMENT_H_

#include <string>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document {

// The bytes of a complete package (a ZIP archive) for the document; the document
// itself does not change, also on failure.
[[nodiscard]] Result<std::string, DocumentError> serialize_document_to_bytes(const WordDocument& document);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_SERIALIZE_DOCUMENT_H_
