// Tested by tests/cpp/document/comments/comment_parts_test.cpp.
#include "document/comments/comment_parts.h"

#include <optional>
#include <string>
#include <string_view>

#include "document/ids/part_names.h"
#include "document/ids/relationship_types.h"
#include "document/parts/ensured_parts.h"
#include "document/save/detail/ensure_bundle_part.h"

namespace tavro::document {
namespace {

// Prepares a document to hold comments in two steps that change it in place: one supplies the
// missing models and part names, the other relates the named parts to the main part. The naming
// step has to come first, because the relating step reads both names and returns an error when
// either is absent. Neither step undoes its work when it fails halfway, so a caller that needs the
// document unchanged must restore it, as CommentEdit does.
constexpr std::string_view kPreferredCommentsPartName = "/word/comments.xml";
constexpr std::string_view kPreferredCommentsExtendedPartName = "/word/commentsExtended.xml";

// Names a part that has none; true when a name was allocated.
Result<bool, DocumentError> name_part(WordDocument& document, std::optional<std::string>& name,
                                      std::string_view preferred) {
  // False keeps the caller from touching the created flag, so a part named earlier keeps whatever
  // flag it already has.
  if (name) return false;
  TAVRO_ASSIGN_OR_RETURN(name, allocate_part_name(document.identifier_inventory, preferred));
  return true;
}

}  // namespace

Result<void, DocumentError> ensure_comment_parts(WordDocument& document) {
  // Has to precede both allocations, which pick free names from this inventory; a package name not
  // yet collected could otherwise be handed out again.
  TAVRO_TRY(collect_taken_package_names(document.identifier_inventory, document.package));
  if (!document.comments) document.comments.emplace();
  TAVRO_ASSIGN_OR_RETURN(const bool comments_named,
                         name_part(document, document.comments_part_name, kPreferredCommentsPartName));
  if (comments_named) document.comments_part_created = true;
  if (!document.comments_extended) document.comments_extended.emplace();
  TAVRO_ASSIGN_OR_RETURN(const bool extended_named, name_part(document, document.comments_extended_part_name,
                                                              kPreferredCommentsExtendedPartName));
  // Independent of the comments flag: a document that has a comments part name but no
  // commentsExtended name gets only this one set.
  if (extended_named) document.comments_extended_part_created = true;
  return Ok{};
}

Result<void, DocumentError> add_comment_part_relationships(WordDocument& document) {
  if (!document.comments_part_name) return Err(DocumentError::other("comments part name is missing"));
  if (!document.comments_extended_part_name)
    return Err(DocumentError::other("comments-extended part name is missing"));
  // Copied: the relationship step takes views and writes the document they would view.
  const std::string comments = *document.comments_part_name;
  const std::string extended = *document.comments_extended_part_name;
  if (auto related = add_main_part_relationship(document, comments, kCommentsRelationshipType, kCommentsContentType);
      !related)
    return Err(detail::relationship_allocation_failed("comments", related.error()));
  // A failure here leaves the comments relationship added above in place; undoing it is the
  // caller's job.
  if (auto related = add_main_part_relationship(document, extended, kCommentsExtendedRelationshipType,
                                                kCommentsExtendedContentType);
      !related)
    return Err(detail::relationship_allocation_failed("comments-extended", related.error()));
  return Ok{};
}

}  // namespace tavro::document
