// The main part's relationships and the stories on save: story parts written, drawing
// and media relationships rewritten, and every pending placeholder id of the main part
// given its real "rId{n}".
#ifndef TAVRO_DOCUMENT_SAVE_MAIN_DOCUMENT_AND_STORIES_H_
#define TAVRO_DOCUMENT_SAVE_MAIN_DOCUMENT_AND_STORIES_H_

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document {

[[nodiscard]] Result<void, DocumentError> finalize_main_document_and_stories(WordDocument& document);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_MAIN_DOCUMENT_AND_STORIES_H_
