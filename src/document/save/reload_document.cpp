// Tested by tests/cpp/document/save/reload_document_test.cpp.
#include "document/save/reload_document.h"

#include <string>
#include <utility>

#include "core/ascii.h"
#include "document/open/load_document.h"
#include "opc/package_reader.h"
#include "opc/package_writer.h"

namespace tavro::document {
namespace {

// The members of `a` that are also in `b`; walks the smaller set.
template <class Set>
Set intersect(const Set& a, const Set& b) {
  // With 3 ids in `a` and 5000 in `b` the loop makes 3 lookups; on equal sizes `a` is walked.
  const Set& small = a.size() <= b.size() ? a : b;
  const Set& large = a.size() <= b.size() ? b : a;
  Set out;
  for (const auto& member : small)
    if (large.contains(member)) out.insert(member);
  return out;
}

// Per owner, the ids that the owner's relationships still have; an owner left with no
// id is dropped.
OwnerIdMap intersect_per_owner(const OwnerIdMap& carried, const OwnerIdMap& current) {
  OwnerIdMap out;
  for (const auto& [owner, ids] : carried) {
    const auto found = current.find(owner);
    if (found == current.end()) continue;
    // Carried ids {rId1, rId2} against current {rId2, rId3} keep {rId2}: an id found only in the
    // current package is not added.
    NameSet kept = intersect(ids, found->second);
    if (!kept.empty()) out.emplace(owner, std::move(kept));
  }
  return out;
}

}  // namespace

// The open has filled the sets of ids and part names now present, and these are only read here, as
// the filter. The sets that tell where an id came from are overwritten, whatever the open put in
// them. If bookmarks 1 and 2 were as read, 7 was authored and 2 is now gone, `fresh` ends with {1}
// as read and {7} authored.
void carry_over_identifier_inventory(const IdentifierInventory& carried, IdentifierInventory& fresh) {
  fresh.relationship_ids_as_read = intersect_per_owner(carried.relationship_ids_as_read, fresh.relationship_ids);
  fresh.authored_relationship_ids = intersect_per_owner(carried.authored_relationship_ids, fresh.relationship_ids);
  fresh.modelled_relationship_ids = intersect_per_owner(carried.modelled_relationship_ids, fresh.relationship_ids);
  fresh.pending_relationship_ids = intersect_per_owner(carried.pending_relationship_ids, fresh.relationship_ids);
  fresh.bookmark_ids_as_read = intersect(carried.bookmark_ids_as_read, fresh.bookmark_ids);
  fresh.comment_ids_as_read = intersect(carried.comment_ids_as_read, fresh.comment_ids);
  fresh.drawing_ids_as_read = intersect(carried.drawing_ids_as_read, fresh.drawing_ids);
  fresh.numbering_instance_ids_as_read =
      intersect(carried.numbering_instance_ids_as_read, fresh.numbering_instance_ids);
  fresh.abstract_numbering_ids_as_read =
      intersect(carried.abstract_numbering_ids_as_read, fresh.abstract_numbering_ids);
  // Compared exactly as spelled, unlike the authored stories below.
  fresh.recorded_part_names = intersect(carried.recorded_part_names, fresh.taken_part_names);
  fresh.authored_bookmark_ids = intersect(carried.authored_bookmark_ids, fresh.bookmark_ids);
  fresh.toc_bookmark_ids = intersect(carried.toc_bookmark_ids, fresh.bookmark_ids);
  fresh.authored_comment_ids = intersect(carried.authored_comment_ids, fresh.comment_ids);
  // Taken over whole, with no filter against the new package.
  fresh.toc_bookmark_names = carried.toc_bookmark_names;
  // The lookup uses the lower-case form while the story keeps its own spelling, so the plain
  // intersection would lose a name with capitals.
  NameSet stories;
  for (const std::string& story : carried.authored_stories)
    if (fresh.taken_part_names.contains(ascii_lowercase(story))) stories.insert(story);
  fresh.authored_stories = std::move(stories);
}

Result<WordDocument, DocumentError> reload_document_via_package(WordDocument document) {
  // These four values must be taken before the document is moved from below.
  const IdentifierInventory carried = document.identifier_inventory;
  const bool comments_part_created = document.comments_part_created;
  const bool comments_extended_part_created = document.comments_extended_part_created;
  const bool signature_invalidated = document.package_signature_invalidated;
  std::string bytes;
  {
    // Moved into this block so that the old package and models are freed at its end, before the
    // archive is read back; only the archive bytes live on.
    const WordDocument old = std::move(document);
    if (auto written = opc::write_package_to_zip_bytes(old.package, bytes); !written)
      return Err(DocumentError(std::move(written).error()));
  }
  auto package = opc::read_package_from_bytes(bytes);
  if (!package) return Err(DocumentError(std::move(package).error()));
  // Assigning a new string lets go of the archive buffer before the load builds the models.
  bytes = std::string();
  TAVRO_ASSIGN_OR_RETURN(WordDocument fresh, load_document_from_package(std::move(*package)));
  // Has to follow the load, because the carried sets are cut down to the ids the load found.
  carry_over_identifier_inventory(carried, fresh.identifier_inventory);
  fresh.comments_part_created = comments_part_created;
  fresh.comments_extended_part_created = comments_extended_part_created;
  fresh.package_signature_invalidated = signature_invalidated;
  return fresh;
}

}  // namespace tavro::document
