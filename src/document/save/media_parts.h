// Names for the image parts that editing added: every image part that the main
// document or an authored story references, and that the document's registries did not
// record, moves to "/word/media/image{n}.{ext}", with its content-type override, and
// the image relationships that point at it are retargeted.
// Tested by tests/cpp/document/save/media_parts_test.cpp.
//
// A part whose name the registries recorded (every part of the package as read, and
// every internal target seen since) keeps its name, so an unedited document moves
// nothing. External image relationships (linked pictures) name no part and are never
// touched. All removals happen before any part is stored, so two parts may exchange
// names.
//
//   TAVRO_TRY(assign_media_part_names(doc));
#ifndef TAVRO_DOCUMENT_SAVE_MEDIA_PARTS_H_
#define TAVRO_DOCUMENT_SAVE_MEDIA_PARTS_H_

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document {

// Errors: Oxml with the writer's error when the body cannot be serialized; the errors
// of collect_story_relationship_ids ("invalid story XML: {}", "invalid story
// relationship id: {}") for the main part and the authored stories.
[[nodiscard]] Result<void, DocumentError> assign_media_part_names(WordDocument& document);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_MEDIA_PARTS_H_
