// Taking a part an edit added out of a document's package again, with every trace the
// adding left: the part's bytes, its own relationships, its content-type override, its
// name in the registries, and the main part's relationships of its type that point at
// it, their ids released. The comment removal uses it for a comments or commentsExtended
// part that an edit created and whose last entry is gone.
// Tested by tests/cpp/document/comments/package_part_removal_test.cpp.
//
// Relationships that other parts or the package have to the removed part are left
// alone. A name that a part of the package had when read stays taken, so that no later
// part can take the name of one the package once held; a name first taken by an edit
// is free again. Linear in the main part's relationships and the registries' entries
// for it.
//
//   remove_document_package_part(doc, *doc.comments_part_name, kCommentsRelationshipType);
#ifndef TAVRO_DOCUMENT_COMMENTS_PACKAGE_PART_REMOVAL_H_
#define TAVRO_DOCUMENT_COMMENTS_PACKAGE_PART_REMOVAL_H_

#include <string>
#include <string_view>
#include <vector>

#include "document/model/word_document.h"
#include "opc/relationship_set.h"

namespace tavro::document {

// Removes the part `part_name` (absolute, as the document stores it) and the main
// part's relationships of type `rel_type` (the full URI) to it. What is already absent
// is skipped; it cannot fail.
void remove_document_package_part(WordDocument& document, std::string_view part_name, std::string_view rel_type);

// Whether a relationship of the main part `main_part` survives the removal of
// `removed_part`: it goes when its type is exactly `rel_type`, it is internal (no
// target mode, or exactly "Internal"), its target resolves exactly (letter case
// included) to `removed_part` and the main part's content as read does not name its
// id (the registry scan_referenced_relationship_ids fills, which must have run); then
// its id is appended to `removed_ids`.
//
// The registry behind the last test records the content as it was read, not as edits
// left it, and that is enough: the guard is for stored content whose r: attribute
// names the id an edit later gave the new part's relationship (a reference that was
// dangling in the file), and that content is what the registry holds. Content an edit
// adds names only the hyperlink and picture relationships the same edit creates,
// never the relationship of an edit-created comments part; content an edit removes
// can only leave a stale entry, which keeps a relationship rather than losing one.
bool keep_main_part_relationship(const opc::Relationship& relationship, std::string_view rel_type,
                                 std::string_view main_part, std::string_view removed_part,
                                 const IdentifierInventory& inventory, std::vector<std::string>& removed_ids);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMMENTS_PACKAGE_PART_REMOVAL_H_
