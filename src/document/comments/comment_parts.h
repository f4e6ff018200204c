// The comments part and the commentsExtended part of a document: made sure of in the
// model (empty models and free part names) and related to the main part (relationships
// and content-type overrides), before a comment operation changes them.
// Tested by tests/cpp/document/comments/comment_parts_test.cpp.
//
// Existing models, names and relationships are kept; only what is missing is added. A
// name allocated here marks its part as created by an edit (comments_part_created,
// comments_extended_part_created), so that removing its last entry may remove the part
// again (remove_document_package_part).
//
//   TAVRO_TRY(ensure_comment_parts(doc));
//   TAVRO_TRY(add_comment_part_relationships(doc));
#ifndef TAVRO_DOCUMENT_COMMENTS_COMMENT_PARTS_H_
#define TAVRO_DOCUMENT_COMMENTS_COMMENT_PARTS_H_

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document {

// Refreshes the name registries from the package, creates an empty comments model and
// an empty commentsExtended model where there is none, and names each part that has no
// name from "/word/comments.xml" and "/word/commentsExtended.xml" (or the next free
// numbered name). Errors: those of collect_taken_package_names ("duplicate relationship
// id {id} in owner {source}") and allocate_part_name.
[[nodiscard]] Result<void, DocumentError> ensure_comment_parts(WordDocument& document);

// A main-part relationship and a content-type override for each of the two parts, an
// existing relationship of the type that points at the part reused.
// Errors: Other "comments part name is missing", "comments-extended part name is
// missing" (both checked before anything is added); "comments relationship allocation
// failed: {}", "comments-extended relationship allocation failed: {}" with the cause.
[[nodiscard]] Result<void, DocumentError> add_comment_part_relationships(WordDocument& document);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMMENTS_COMMENT_PARTS_H_
