// Tested by tests/cpp/document/comments/comment_operations_test.cpp.
#include "document/comments/detail/comment_edit.h"

#include <utility>

#include "document/model/commit_document_edit.h"
#include "document/save/notes_and_comments_parts.h"
#include "opc/package.h"
#include "oxml/comments/comments_part.h"

namespace tavro::document::detail {
namespace {

std::optional<opc::RelationshipSet> stored_main_relationships(const WordDocument& document) {
  const opc::RelationshipSet* set = opc::part_relationships(document.package, document.main_part_name);
  if (set == nullptr) return std::nullopt;
  return *set;
}

}  // namespace

CommentEdit::CommentEdit(WordDocument& document)
    : document_(document),
      comments_(document.comments),
      comments_part_name_(document.comments_part_name),
      comments_extended_(document.comments_extended),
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
      pending_relationship_ids_(document.identifier_inventory.pending_relationship_ids),
      comment_ids_(document.identifier_inventory.comment_ids),
      authored_comment_ids_(document.identifier_inventory.authored_comment_ids) {}

CommentEdit::~CommentEdit() {
  if (!committed_) restore();
}

void CommentEdit::restore() {
  WordDocument& d = document_;
  d.comments = std::move(comments_);
  d.comments_part_name = std::move(comments_part_name_);
  d.comments_extended = std::move(comments_extended_);
  d.comments_extended_part_name = std::move(comments_extended_part_name_);
  d.comments_modified = comments_modified_;
  d.comments_part_created = comments_part_created_;
  d.comments_extended_part_created = comments_extended_part_created_;
  d.package.content_types = std::move(content_types_);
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
  inventory.comment_ids = std::move(comment_ids_);
  inventory.authored_comment_ids = std::move(authored_comment_ids_);
}

Result<void, DocumentError> CommentEdit::write_comments_part() {
  comments_bytes_.reset();
  if (!document_.comments || !document_.comments_part_name) return Ok{};
  TAVRO_ASSIGN_OR_RETURN(std::string bytes, serialize_comments_part(*document_.comments));
  // The model the part reads back as (root declarations included) is the one a save
  // compares the stored part with.
  auto reread = oxml::read_comments_part(bytes);
  if (!reread) return Err(DocumentError::oxml_in_part(std::move(reread).error(), *document_.comments_part_name));
  comments_bytes_ = std::move(bytes);
  comments_reread_ = std::move(*reread);
  return Ok{};
}

void CommentEdit::commit() {
  WordDocument& d = document_;
  bool package_changed = part_removed_ || d.package.content_types != content_types_;
  const std::optional<opc::RelationshipSet> relationships = stored_main_relationships(d);
  if (relationships.has_value() != main_relationships_.has_value() ||
      (relationships && relationships->relationships != main_relationships_->relationships))
    package_changed = true;
  if (comments_bytes_ && d.comments_part_name) {
    const std::optional<std::string_view> stored = opc::part_data(d.package, *d.comments_part_name);
    if (!stored || *stored != *comments_bytes_) {
      package_changed = true;
      opc::put_part(d.package, *d.comments_part_name, std::move(*comments_bytes_));
    }
    // The part now says what the model says.
    d.comments = std::move(comments_reread_);
    d.comments_modified = false;
  }
  if (package_changed && has_origin_relationship(d.package)) d.package_signature_invalidated = true;
  d.layout_cache.clear();
  d.output_layout_cache.clear();
  committed_ = true;
}

}  // namespace tavro::document::detail
