// The main part's relationships and the stories on save: every pending placeholder id
// of the main part given its real "rId{n}", the ids of relationships and drawings that
// editing added made final in the main part and the stories, and new image parts named
// under /word/media. Tested by tests/cpp/document/save/main_document_and_stories_test.cpp.
//
// Runs on the save's copy of the document, before the main part is written from the
// body model; nothing is stored under the main part's name here. Relationships the
// package had when read keep their ids, drawings read from it keep theirs, and a story
// that editing did not author is neither read nor written, so an unedited document
// leaves every part byte for byte and changes only the placeholders.
//
//   TAVRO_TRY(finalize_main_document_and_stories(save_copy));
#ifndef TAVRO_DOCUMENT_SAVE_MAIN_DOCUMENT_AND_STORIES_H_
#define TAVRO_DOCUMENT_SAVE_MAIN_DOCUMENT_AND_STORIES_H_

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document {

// The first failure ends it; what was changed in `document` before stays (the save
// drops the copy). Errors: Oxml when the body cannot be written; the namespace-owner
// and merge errors of the stored main part; Other "invalid story XML: {}", "invalid
// story relationship id: {}", "modeled relationship mask range is exhausted",
// "relationship id range is exhausted", "drawing id range is exhausted"; and those of
// renumber_authored_story_ids and assign_media_part_names.
[[nodiscard]] Result<void, DocumentError> finalize_main_document_and_stories(WordDocument& document);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_MAIN_DOCUMENT_AND_STORIES_H_
