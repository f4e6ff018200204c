// Relationship ids and drawing ids that editing authored in story parts (headers,
// footers, notes, comments), made final on save.
// Tested by tests/cpp/document/save/story_ids_test.cpp.
//
// A story takes part when its name is in `authored_stories` (written wholly by
// editing: every relationship id it did not have when read is renumbered, every
// wp:docPr id reassigned) or when `authored_relationship_ids` holds a non-empty set
// for it (only those relationships are renumbered, and only the pictures they show
// get new drawing ids). Every other story is neither read nor written, so an unedited
// document keeps its story parts byte for byte.
//
// New relationship ids are "rId{n}" above the largest numbered id the part had when
// read (rId0 first when it had none); the renumbered relationships take ascending ids
// among their own positions of the part's relationship list. New drawing ids come one
// above the largest drawing id in use.
//
//   TAVRO_TRY(renumber_authored_story_ids(doc, collect_story_part_names(doc), drawing_ids));
#ifndef TAVRO_DOCUMENT_SAVE_STORY_IDS_H_
#define TAVRO_DOCUMENT_SAVE_STORY_IDS_H_

#include <string>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/ids/identifier_inventory.h"
#include "document/model/word_document.h"

namespace tavro::document {

// Renumbers the authored ids of the listed stories, in list order, and stores each
// story that takes part (even when nothing in it changed). `drawing_ids` is the set of
// drawing ids in use for this save; it receives every new id.
// Errors (Other): "story part {name} is missing"; "relationship id range is
// exhausted"; "drawing id range is exhausted", "pending drawing id collision for {id}";
// the errors of the story XML scans and rewrites. The first error ends the operation;
// earlier stories stay changed (the save works on a copy of the document).
[[nodiscard]] Result<void, DocumentError> renumber_authored_story_ids(WordDocument& document,
                                                                    const std::vector<std::string>& stories,
                                                                    IdSetU32& drawing_ids);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_STORY_IDS_H_
