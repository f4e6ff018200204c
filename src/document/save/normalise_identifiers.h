// Fixing the ids that edits produced (bookmarks, comments, comment paragraphs,
// numbering) before a save writes any part, packed around the ids the package had
// when it was read; ids as read never change. Runs once per save, on the save's clone
// of the document: every save of the same document renumbers alike.
// Tested by tests/cpp/document/save/normalise_identifiers_test.cpp.
//
// Works on the main document body (every paragraph, table row and cell, and content
// control, in document order) and on the comments, commentsExtended and numbering
// models. Sets `comments_modified` when a comment id changed. Linear in the body's
// size, plus one write and read of the body when table-of-contents bookmarks move.
//
//   WordDocument clone = document;
//   TAVRO_TRY(normalise_document_identifiers(clone));
#ifndef TAVRO_DOCUMENT_SAVE_NORMALISE_IDENTIFIERS_H_
#define TAVRO_DOCUMENT_SAVE_NORMALISE_IDENTIFIERS_H_

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document {

// Errors (Other unless said): "bookmark id range is exhausted", "comment id range is
// exhausted", "numbering instance id range is exhausted", "abstract numbering id range
// is exhausted"; "table of contents exhausted the bookmark ID range"; "comment
// paragraph id range is exhausted"; Oxml when the body cannot be written, its
// bookmark ids rewritten or the result read back. Nothing is rolled back on failure:
// the caller drops its clone.
[[nodiscard]] Result<void, DocumentError> normalise_document_identifiers(WordDocument& document);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_NORMALISE_IDENTIFIERS_H_
