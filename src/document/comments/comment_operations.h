// The comment operations of a document: adding a comment over a range of body runs,
// replying to one, resolving or reopening a thread, removing a comment with its
// replies, and the listing of the comments with their threads.
// Tested by tests/cpp/document/comments/comment_operations_test.cpp.
//
// Each edit changes the comments and commentsExtended models (the comments part is
// written from its model at the next save: comments_modified), the part names,
// relationships and registries where a part is new or goes, and the marks in the main
// document body. What the save must write is checked by the edit, so that a text the
// part cannot hold fails the edit, not a later save. An edit that fails leaves the
// document exactly as it was; it copies only the registries its fallible steps may
// change (detail/comment_edit.h), so its cost follows what it changes, not the
// comments or the document. Edits drop the cached layouts. Marks are placed and
// stripped in the main document body only.
//
//   TAVRO_ASSIGN_OR_RETURN(int32_t id, add_comment(doc, {{0, 0}, {0, 1}}, "Ann", "Check", std::nullopt));
//   TAVRO_ASSIGN_OR_RETURN(int32_t reply, reply_to_comment(doc, id, "Bo", "Done"));
//   TAVRO_ASSIGN_OR_RETURN(bool found, resolve_comment(doc, reply, true));  // marks the thread
#ifndef TAVRO_DOCUMENT_COMMENTS_COMMENT_OPERATIONS_H_
#define TAVRO_DOCUMENT_COMMENTS_COMMENT_OPERATIONS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document {

// A run position in the main document body: a top-level body item that must be a
// paragraph, and a run index in it (the run count: after the last run).
struct CommentPosition {
  size_t body_index = 0;
  size_t run_index = 0;
};

struct CommentRange {
  CommentPosition start;
  CommentPosition end;
};

// One comment as callers see it.
struct CommentView {
  int32_t id = 0;
  std::optional<std::string> author;
  std::optional<std::string> initials;
  std::optional<std::string> date;
  std::string text;                 // the paragraphs' plain texts joined by "\n"
  std::optional<int32_t> parent_id;  // the comment it answers
  bool resolved = false;            // its own commentsExtended entry is done
  friend bool operator==(const CommentView&, const CommentView&) = default;
};

// Adds a comment whose single paragraph holds `text` in one run, a range start marker
// at the start, a range end marker and a reference run at the end; returns its id.
// Errors, in the order checked: Other "comment range start must not follow its end",
// "comment range {start|end} body index {} is not a paragraph", "comment range
// {start|end} run index {} exceeds paragraph run count {}"; check_part_editable's; those
// of ensure_comment_parts, add_comment_part_relationships, reserve_comment_id,
// next_comment_paragraph_id and serialize_comments_part (of the new comment, and of
// the whole model at the first edit after it was read).
[[nodiscard]] Result<int32_t, DocumentError> add_comment(WordDocument& document, const CommentRange& range,
                                                        std::string author, std::string text,
                                                        std::optional<std::string> initials);

// Adds a reply to the first comment with id `parent_id` (no marks in the body); the
// parent gets a paragraph id and a commentsExtended entry when it lacks them. Returns
// the reply's id. Errors: Other "comment id {} does not exist"; then as add_comment's
// from check_part_editable on.
[[nodiscard]] Result<int32_t, DocumentError> reply_to_comment(WordDocument& document, int32_t parent_id,
                                                             std::string author, std::string text);

// Sets the done state of the thread of the first comment with `id`: the entry of the
// thread's root (followed through the parents, a cycle stopping the walk). False, with
// nothing changed, when no comment has the id. Errors: as reply_to_comment's after the
// lookup.
[[nodiscard]] Result<bool, DocumentError> resolve_comment(WordDocument& document, int32_t id, bool resolved);

// Removes every comment with `id` and, through the commentsExtended parents, their
// replies at any depth, with their entries and their marks in the body. A comments or
// commentsExtended part that an edit created and that is left empty leaves the package;
// one read from the package stays, empty. False, with nothing changed, when no comment
// has the id. Errors: check_part_editable's, serialize_comments_part's.
[[nodiscard]] Result<bool, DocumentError> remove_comment(WordDocument& document, int32_t id);

// The comments in part order; empty without a comments model. Linear in the comments
// and entries.
std::vector<CommentView> list_comments(const WordDocument& document);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMMENTS_COMMENT_OPERATIONS_H_
