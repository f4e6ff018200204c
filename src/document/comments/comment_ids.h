// The identifiers a comment operation hands out: paragraph ids for comment paragraphs
// (eight upper-case hexadecimal digits, 1 to FFFFFFFF) and comment ids (w:id).
// Tested by tests/cpp/document/comments/comment_ids_test.cpp.
//
// Paragraph ids continue after the largest in use and fill the lowest gap only once
// FFFFFFFF is taken; collecting is linear in the comments and entries, allocating one
// pass over the set (the gap search one probe per candidate). The next id after the
// largest is found with no set at all.
//
//   IdSetU32 used = collect_comment_paragraph_ids(doc.comments, doc.comments_extended);
//   TAVRO_ASSIGN_OR_RETURN(std::string id, allocate_comment_paragraph_id(used));
#ifndef TAVRO_DOCUMENT_COMMENTS_COMMENT_IDS_H_
#define TAVRO_DOCUMENT_COMMENTS_COMMENT_IDS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "document/document_error.h"
#include "document/ids/identifier_inventory.h"
#include "oxml/comments/comments_extended_part.h"
#include "oxml/comments/comments_part.h"

namespace tavro::document {

// Every paragraph id of every comment (all paragraphs) and the para_id of every
// commentsExtended entry (not the parent's), where the text is exactly eight
// hexadecimal digits of either case; other texts are left out.
IdSetU32 collect_comment_paragraph_ids(const std::optional<oxml::CommentsPartModel>& comments,
                                       const std::optional<oxml::CommentsExtendedPartModel>& extended);

// 1 for an empty set, else one more than the largest, or the smallest free value from 1
// when the largest is FFFFFFFF; entered in the set and returned as text.
// Error: Other "no available comment paragraph id remains".
[[nodiscard]] Result<std::string, DocumentError> allocate_comment_paragraph_id(IdSetU32& used);

// A paragraph id free in both models and other than `also_taken`: what
// allocate_comment_paragraph_id gives for the collected set with `also_taken` added.
// One pass over the ids without building the set, unless the largest is FFFFFFFF.
[[nodiscard]] Result<std::string, DocumentError> next_comment_paragraph_id(
    const std::optional<oxml::CommentsPartModel>& comments,
    const std::optional<oxml::CommentsExtendedPartModel>& extended,
    std::optional<uint32_t> also_taken = std::nullopt);

// A new comment id from the inventory's ids in use (allocate_comment_id), recorded
// there and among the ids edits created. Errors: "comment id range is exhausted"; on
// failure nothing is recorded.
[[nodiscard]] Result<int32_t, DocumentError> reserve_comment_id(IdentifierInventory& inventory);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMMENTS_COMMENT_IDS_H_
