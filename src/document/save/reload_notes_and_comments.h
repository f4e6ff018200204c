// Reading the footnotes and comments back after a save has written them, so that the
// models equal what the package now holds, and refusing a save that would drop an edit.
// Tested by tests/cpp/document/save/reload_notes_and_comments_test.cpp.
//
// The save takes a snapshot of both parts before their writer runs. A part that the
// writer rewrote is read back and replaces its model. A part whose bytes the writer
// left as they were must still read as the model, or else be what writing the model
// gives (the writers drop differences the format cannot hold, so the writer may have
// run and written the same bytes, or been passed over because it would have): when
// neither holds, an edit of the notes or comments was not written, and the save fails
// naming the first note or comment that differs instead of reporting success with the
// old text.
//
//   NotesAndCommentsSnapshot before = snapshot_notes_and_comments(clone);
//   TAVRO_TRY(write_notes_and_comments_parts(clone));
//   TAVRO_TRY(reload_notes_and_comments_models(clone, before));
#ifndef TAVRO_DOCUMENT_SAVE_RELOAD_NOTES_AND_COMMENTS_H_
#define TAVRO_DOCUMENT_SAVE_RELOAD_NOTES_AND_COMMENTS_H_

#include <optional>
#include <string>

#include "core/result.h"
#include "core/shared_bytes.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document {

// The stored bytes of the footnotes and comments parts, shared with the package (not
// copied); nothing where the document has no such part name or the package lacks the
// part.
struct NotesAndCommentsSnapshot {
  std::optional<SharedBytes> footnotes;
  std::optional<SharedBytes> comments;
};

NotesAndCommentsSnapshot snapshot_notes_and_comments(const WordDocument& document);

// Re-reads the footnotes part (then the comments part) named by the document when the
// package holds it; success replaces the model and clears footnotes_modified
// (comments_modified). A part missing from the package is skipped unless the model
// holds notes (comments), which would then be lost. A footnotes part that could not
// be read at open and was not written since keeps its bytes and its mark.
// Errors: Oxml naming the part when a written part does not read; Other
// "footnote {id} was changed but the footnotes part was not written" and
// "comment {id} was changed but the comments part was not written".
[[nodiscard]] Result<void, DocumentError> reload_notes_and_comments_models(WordDocument& document,
                                                                          const NotesAndCommentsSnapshot& before);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_RELOAD_NOTES_AND_COMMENTS_H_
