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

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/shared_bytes.h"
#include "document/document_error.h"
#include "document/merge/merge_error.h"
#include "document/merge/namespace_owners.h"
#include "document/model/tracked_part.h"
#include "document/model/word_document.h"
#include "opc/package_writer.h"
#include "oxml/body/document_part.h"

namespace tavro::document {

// The writer's output for a body, kept so that one save writes an edited body once:
// `from` shares the body's value, so the output still holds while the document's body
// shares it too (an edit in between clones the value and ends the sharing).
// `owners`, when valid, is the namespace-owner scan of `owners_source` (the stored
// main part), started on a thread of its own while the body is written: the scan reads
// only those bytes, and on a large part it costs about as much as the write.
struct SerializedBody {
  TrackedPart<oxml::DocumentBody> from;
  std::string xml;  // oxml::write_document_part of *from
  std::optional<SharedBytes> owners_source;
  std::shared_future<Result<std::vector<RetainedNamespaceOwner>, MergeError>> owners;
  // Where the archive's compression runs ahead, if it does: a body written here starts
  // compressing at once, while the rest of the save goes on.
  opc::PackageAhead* ahead = nullptr;
};

// Starts the owner scan of the stored main part in `serialized` when the save will
// likely need it (an edited body over a stored part of at least a mebibyte); nothing
// when a thread cannot be had, and the save then scans on its own thread as before.
void start_stored_owner_scan(const WordDocument& document, SerializedBody& serialized);

// The first failure ends it; what was changed in `document` before stays (the save
// drops the copy). Errors: Oxml when the body cannot be written; the namespace-owner
// and merge errors of the stored main part; Other "invalid story XML: {}", "invalid
// story relationship id: {}", "modeled relationship mask range is exhausted",
// "relationship id range is exhausted", "drawing id range is exhausted"; and those of
// renumber_authored_story_ids and assign_media_part_names. When it writes the final
// body on its way (an edited body with no drawing to number), it leaves that output
// in `serialized`, when given, for write_dirty_parts.
[[nodiscard]] Result<void, DocumentError> finalize_main_document_and_stories(WordDocument& document,
                                                                           SerializedBody* serialized = nullptr);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_MAIN_DOCUMENT_AND_STORIES_H_
