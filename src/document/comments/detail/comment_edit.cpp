// Tested by tests/cpp/document/comments/comment_operations_test.cpp.
#include "document/comments/detail/comment_edit.h"

#include <utility>

#include "document/comments/comment_ids.h"
#include "document/model/commit_document_edit.h"
#include "document/save/notes_and_comments_parts.h"
#include "opc/package.h"
#include "oxml/comments/comments_part.h"

namespace tavro::document::detail {
namespace {

// Makes a comment edit on a live document all or nothing: state that fallible steps may change is
// copied at construction, and the destructor puts it back unless the edit was committed. In
// between, the edit reserves an id and tries out the writing of the comments, so that errors
// surface while rollback is still possible. The saved copies serve twice, as the source for
// rollback and as the baseline against which the commit decides whether the package changed. An
// absent relationship set is kept distinct from an empty one, so that both uses can tell them
// apart.
std::optional<opc::RelationshipSet> stored_main_relationships(const WordDocument& document) {
  const opc::RelationshipSet* set = opc::part_relationships(document.package, document.main_part_name);
  if (set == nullptr) return std::nullopt;
  return *set;
}

}  // namespace

// Construct this before the edit's first change, since whatever the document holds now is what a
// failure brings back. Only a reference to the document is kept, so the document must outlive the
// edit.
CommentEdit::CommentEdit(WordDocument& document)
    : document_(document),
      had_comments_(document.comments.has_value()),
      had_comments_extended_(document.comments_extended.has_value()),
      comments_part_name_(document.comments_part_name),
      comments_extended_part_name_(document.comments_extended_part_name),
      comments_modified_(document.comments_modified),
      comments_part_created_(document.comments_part_created),
      comments_extended_part_created_(document.comments_extended_part_created),
      content_types_(document.package.content_types),
      main_relationships_(stored_main_relationships(document)),
      taken_part_names_(document.identifier_inventory.taken_part_names),
      recorded_part_names_(document.identifier_inventory.recorded_part_names),
      default_extensions_(document.identifier_inventory.default_extensions),
      override_part_names_(document.identifier_inventory.override_part_names),
      relationship_ids_(document.identifier_inventory.relationship_ids),
      authored_relationship_ids_(document.identifier_inventory.authored_relationship_ids),
      modelled_relationship_ids_(document.identifier_inventory.modelled_relationship_ids),
      pending_relationship_ids_(document.identifier_inventory.pending_relationship_ids) {}

// Runs on every early return too, so a failing TAVRO_TRY in the caller rolls back without any
// cleanup code at that spot.
CommentEdit::~CommentEdit() {
  if (!committed_) restore();
}

void CommentEdit::restore() {
  WordDocument& d = document_;
  // Models that existed were not touched before the last fallible step.
  if (!had_comments_) d.comments.reset();
  // The two models are reset separately, because a document may have had comments but no
  // commentsExtended model.
  if (!had_comments_extended_) d.comments_extended.reset();
  d.comments_part_name = std::move(comments_part_name_);
  d.comments_extended_part_name = std::move(comments_extended_part_name_);
  d.comments_modified = comments_modified_;
  d.comments_part_created = comments_part_created_;
  d.comments_extended_part_created = comments_extended_part_created_;
  d.package.content_types = std::move(content_types_);
  // With no set at the start, one that the edit inserted is removed outright; assigning an empty
  // set would leave an entry that was not there before.
  if (main_relationships_) {
    opc::part_relationships_or_insert(d.package, d.main_part_name) = std::move(*main_relationships_);
  } else {
    (void)opc::remove_part_relationships(d.package, d.main_part_name);
  }
  IdentifierInventory& inventory = d.identifier_inventory;
  inventory.taken_part_names = std::move(taken_part_names_);
  inventory.recorded_part_names = std::move(recorded_part_names_);
  inventory.default_extensions = std::move(default_extensions_);
  inventory.override_part_names = std::move(override_part_names_);
  inventory.relationship_ids = std::move(relationship_ids_);
  inventory.authored_relationship_ids = std::move(authored_relationship_ids_);
  inventory.modelled_relationship_ids = std::move(modelled_relationship_ids_);
  inventory.pending_relationship_ids = std::move(pending_relationship_ids_);
  // The registries have just gone back to an earlier state, so what was remembered about a later
  // collection no longer matches them.
  inventory.collected_names.forget();
  if (reserved_id_) {
    inventory.comment_ids.erase(*reserved_id_);
    if (reserved_id_authored_) inventory.authored_comment_ids.erase(*reserved_id_);
  }
}

// Call at most once per edit: there is room for one id, and a second call would overwrite the
// first, which rollback would then leave reserved.
Result<int32_t, DocumentError> CommentEdit::reserve_comment_id() {
  IdentifierInventory& inventory = document_.identifier_inventory;
  const size_t authored = inventory.authored_comment_ids.size();
  // The allocator hands out only ids not yet in use, so taking the id back restores
  // the set; the authored set may have held it already.
  TAVRO_ASSIGN_OR_RETURN(const int32_t id, document::reserve_comment_id(inventory));
  reserved_id_ = id;
  // Growth of the set shows whether this call inserted the id. With 7 authored ids before and 8
  // after, rollback erases it; with 7 before and after, it was already there and stays.
  reserved_id_authored_ = inventory.authored_comment_ids.size() != authored;
  return id;
}

// A set comments_modified stands for a model that an earlier edit has checked. An empty model just
// made by ensure_comment_parts also counts as unchecked while the flag is clear, which costs only
// one pass over an empty part.
bool CommentEdit::model_unchecked() const {
  return document_.comments && document_.comments_part_name && !document_.comments_modified;
}

Result<void, DocumentError> CommentEdit::check_model_writable(const oxml::CommentsPartModel& model) const {
  TAVRO_ASSIGN_OR_RETURN(const std::string bytes, serialize_comments_part(model));
  // Reading back catches a model that serializes without error into bytes the reader refuses. The
  // bytes are then dropped; nothing in the document changes.
  if (auto reread = oxml::read_comments_part(bytes); !reread)
    return Err(DocumentError::oxml_in_part(std::move(reread).error(), document_.comments_part_name.value_or("")));
  return Ok{};
}

Result<void, DocumentError> CommentEdit::check_writable(const oxml::CommentEntry* added) {
  const WordDocument& d = document_;
  if (!d.comments || !d.comments_part_name) return Ok{};
  // Each comment is written on its own, between the root's tags; so a model checked
  // once stays writable when a comment that writes on its own is added.
  if (model_unchecked()) TAVRO_TRY(check_model_writable(*d.comments));
  if (added == nullptr) return Ok{};
  // Keeps the cost to one comment: adding to a checked model of 500 serializes 1 entry, not 501.
  oxml::CommentsPartModel alone;
  alone.comments.push_back(*added);
  return check_model_writable(alone);
}

// Call after the model and body changes, with comments_modified already set where the comments
// changed, because the flag is read here to decide whether the package changed.
void CommentEdit::commit() {
  WordDocument& d = document_;
  // A comments model that changed is written at the next save, over the stored part.
  bool package_changed = part_removed_ || d.package.content_types != content_types_ ||
                         (d.comments && d.comments_part_name && d.comments_modified);
  const std::optional<opc::RelationshipSet> relationships = stored_main_relationships(d);
  if (relationships.has_value() != main_relationships_.has_value() ||
      (relationships && relationships->relationships != main_relationships_->relationships))
    package_changed = true;
  // The flag is only raised here, so an edit that changes nothing in the package leaves an earlier
  // invalidation standing.
  if (package_changed && has_origin_relationship(d.package)) d.package_signature_invalidated = true;
  d.layout_cache.clear();
  d.output_layout_cache.clear();
  committed_ = true;
}

}  // namespace tavro::document::detail
