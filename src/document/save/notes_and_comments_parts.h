// Writing the footnotes and comments parts on save, with their relationships.
// Tested by tests/cpp/document/save/notes_and_comments_parts_test.cpp.
//
// Each part is written only when its modified flag is set, and the flag is cleared
// only once the part is stored. The footnotes part comes first and an error stops the
// call before the comments part. Run on the caller's working copy (the save clone, or
// the copy of a comment edit): a failure may leave that copy half updated.
//
// Footnotes: a footnote list the document could not read at open is never written
// (the edit check of check_footnotes_editable fails the call). Without a stored part,
// a non-empty list is written as a new part "/word/footnotes.xml" (or the next free
// name) with its relationship and content type; an empty list writes nothing. With a
// stored part, the part is updated from the list by update_notes_part_xml: notes
// added, edited and removed (every note included) are all written, and what no edit
// touched keeps its bytes.
//
// Comments: when a comments model and a part name exist, the part is written whole
// from the model (write_comments_part, drawings given markup first), and the main part
// gets a comments relationship to it.
//
//   TAVRO_TRY(write_notes_and_comments_parts(clone));
#ifndef TAVRO_DOCUMENT_SAVE_NOTES_AND_COMMENTS_PARTS_H_
#define TAVRO_DOCUMENT_SAVE_NOTES_AND_COMMENTS_PARTS_H_

#include <string>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"
#include "oxml/comments/comments_part.h"

namespace tavro::document {

// Errors: the error of check_footnotes_editable; Other "footnotes relationship
// allocation failed: {}"; the errors of update_notes_part_xml and of the drawing fill;
// Oxml when a part cannot be written; Other "comments relationship allocation failed:
// {}".
[[nodiscard]] Result<void, DocumentError> write_notes_and_comments_parts(WordDocument& document);

// The bytes of a comments part written from `model`, its drawings given markup first.
// Errors: those of the drawing fill; Oxml when the part cannot be written (a character
// XML 1.0 does not allow among them).
[[nodiscard]] Result<std::string, DocumentError> serialize_comments_part(const oxml::CommentsPartModel& model);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_NOTES_AND_COMMENTS_PARTS_H_
