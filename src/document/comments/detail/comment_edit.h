// One comment edit made in place on the live document, undone unless it commits.
//
// A comment edit changes little: the two comment models, the comment part names and
// flags, the package's content types and main-part relationships, the name and
// comment-id registries, the comments part's bytes and one or a few body paragraphs.
// Instead of cloning the whole document, the edit copies exactly those members outside
// the body when it starts; every step that can fail runs first, and if one fails the
// copies are put back when the edit goes away. The body is changed only after the last
// fallible step, by steps that cannot fail, so it needs no copy. Cost: the comment
// models, the content types and the relationship registries, never the body or the
// parts' bytes.
//
//   detail::CommentEdit edit(doc);
//   TAVRO_TRY(ensure_comment_parts(doc));  // a failure restores doc
//   ...
//   TAVRO_TRY(edit.write_comments_part());
//   ... infallible body changes ...
//   edit.commit();
#ifndef TAVRO_DOCUMENT_COMMENTS_DETAIL_COMMENT_EDIT_H_
#define TAVRO_DOCUMENT_COMMENTS_DETAIL_COMMENT_EDIT_H_

#include <optional>
#include <string>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document::detail {

class CommentEdit {
 public:
  explicit CommentEdit(WordDocument& document);
  ~CommentEdit();
  CommentEdit(const CommentEdit&) = delete;
  CommentEdit& operator=(const CommentEdit&) = delete;

  // Serializes the comments model (when it and its part name exist) and keeps the bytes
  // and the model they read back as for commit. Errors: serialize_comments_part's, Oxml
  // when the bytes do not read back.
  [[nodiscard]] Result<void, DocumentError> write_comments_part();
  // Records that the edit removed a part from the package.
  void note_part_removed() { part_removed_ = true; }
  // Stores the comments part's bytes, drops the layouts, marks a signed package whose
  // content changed and keeps the edit.
  void commit();

 private:
  void restore();

  WordDocument& document_;
  bool committed_ = false;
  bool part_removed_ = false;
  std::optional<std::string> comments_bytes_;  // staged by write_comments_part
  std::optional<oxml::CommentsPartModel> comments_reread_;  // those bytes read back
  // The members the edit may change outside the body, as they were.
  std::optional<oxml::CommentsPartModel> comments_;
  std::optional<std::string> comments_part_name_;
  std::optional<oxml::CommentsExtendedPartModel> comments_extended_;
  std::optional<std::string> comments_extended_part_name_;
  bool comments_modified_;
  bool comments_part_created_;
  bool comments_extended_part_created_;
  opc::ContentTypes content_types_;
  std::optional<opc::RelationshipSet> main_relationships_;
  NameSet taken_part_names_;
  NameSet recorded_part_names_;
  NameSet default_extensions_;
  NameSet override_part_names_;
  OwnerIdMap relationship_ids_;
  OwnerIdMap authored_relationship_ids_;
  OwnerIdMap modelled_relationship_ids_;
  OwnerIdMap pending_relationship_ids_;
  IdSet32 comment_ids_;
  IdSet32 authored_comment_ids_;
};

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_COMMENTS_DETAIL_COMMENT_EDIT_H_
