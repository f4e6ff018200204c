// One comment edit made in place on the live document, undone unless it commits.
//
// A comment edit changes little: the two comment models, the comment part names and
// flags, the package's content types and main-part relationships, the name and
// comment-id registries and one or a few body paragraphs. Every step that can fail runs
// first, and only then do the comment models and the body change, by steps that cannot
// fail; so the models and the body need no copy, and a failure puts back only what the
// fallible steps touched: the models they created, the names and flags, the content
// types, the main part's relationships, the name registries (copied when the edit
// starts: they follow the package's parts, not the comments) and the comment id the
// edit reserved.
//
// The comments model is the part's truth until a save writes it (comments_modified).
// What a save must be able to write is checked here instead, before anything changes:
// a model as read (not yet checked since) is written whole once, and each new comment
// alone. So an edit costs what it changes, with one pass over the part at the first
// edit after the document was opened; the part's bytes in the package stay as read.
//
//   detail::CommentEdit edit(doc);
//   TAVRO_TRY(ensure_comment_parts(doc));  // a failure restores doc
//   TAVRO_ASSIGN_OR_RETURN(int32_t id, edit.reserve_comment_id());
//   TAVRO_TRY(edit.check_writable(&new_comment));
//   ... infallible model and body changes ...
//   edit.commit();
#ifndef TAVRO_DOCUMENT_COMMENTS_DETAIL_COMMENT_EDIT_H_
#define TAVRO_DOCUMENT_COMMENTS_DETAIL_COMMENT_EDIT_H_

#include <cstddef>
#include <cstdint>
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

  // reserve_comment_id on the document's inventory, taken back if the edit fails.
  // Error: that of reserve_comment_id.
  [[nodiscard]] Result<int32_t, DocumentError> reserve_comment_id();

  // Whether the comments part can be written once the edit adds `added` (none: the edit
  // adds no comment) to the model: the errors writing the part would give, now. Errors:
  // serialize_comments_part's; Oxml in the part when the written bytes do not read back.
  [[nodiscard]] Result<void, DocumentError> check_writable(const oxml::CommentEntry* added);
  // Whether the comments model is as read and not yet checked: an edit that removes
  // comments checks what it leaves with check_model_writable.
  bool model_unchecked() const;
  // The errors of writing `model` as the comments part. Errors: as check_writable's.
  [[nodiscard]] Result<void, DocumentError> check_model_writable(const oxml::CommentsPartModel& model) const;

  // Records that the edit removed a part from the package.
  void note_part_removed() { part_removed_ = true; }
  // Drops the layouts, marks a signed package whose content changed and keeps the edit.
  void commit();

 private:
  void restore();

  WordDocument& document_;
  bool committed_ = false;
  bool part_removed_ = false;
  std::optional<int32_t> reserved_id_;   // entered in the ids in use by this edit
  bool reserved_id_authored_ = false;    // ... and among the authored ids
  // The members the fallible steps may change, as they were.
  bool had_comments_;
  bool had_comments_extended_;
  std::optional<std::string> comments_part_name_;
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
};

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_COMMENTS_DETAIL_COMMENT_EDIT_H_
