// Writing the footnotes and comments parts on save, with their relationships.
#ifndef TAVRO_DOCUMENT_SAVE_NOTES_AND_COMMENTS_PARTS_H_
#define TAVRO_DOCUMENT_SAVE_NOTES_AND_COMMENTS_PARTS_H_

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document {

[[nodiscard]] Result<void, DocumentError> write_notes_and_comments_parts(WordDocument& document);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_NOTES_AND_COMMENTS_PARTS_H_
