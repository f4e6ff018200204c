// Names for new parts and ids for new relationships that never collide with what the
// package already uses: the name registries of the IdentifierInventory refreshed from
// the package, numbered part-name families ("/word/styles1.xml"), relationship targets
// relative to their source, and "rId{n}" and placeholder relationship ids.
// Tested by tests/cpp/document/ids/part_names_test.cpp.
//
// Part names are registered ASCII-lower-cased; relationship ids exactly. Nothing is
// undone on failure: what was recorded before it stays recorded. Every failure is an
// Other error.
//
//   TAVRO_TRY(collect_taken_package_names(inv, pkg));
//   TAVRO_ASSIGN_OR_RETURN(std::string name, allocate_part_name(inv, "/word/styles.xml"));
//   TAVRO_ASSIGN_OR_RETURN(std::string id, allocate_relationship_id(inv, "/word/document.xml"));
#ifndef TAVRO_DOCUMENT_IDS_PART_NAMES_H_
#define TAVRO_DOCUMENT_IDS_PART_NAMES_H_

#include <string>
#include <string_view>

#include "core/result.h"
#include "document/document_error.h"
#include "document/ids/identifier_inventory.h"
#include "opc/numbered_part_name.h"
#include "opc/package.h"

namespace tavro::document {

// Adds every part name, relationship source, Override part name and internal
// relationship target of the package to taken_part_names (a first sighting also to
// recorded_part_names), the Default extensions to default_extensions, the Override
// names to override_part_names and every relationship id to relationship_ids. Only
// adds: a second run picks up what was added to the package since.
// Errors: "duplicate relationship id {id} in owner {source}" (the package first, then
// sources in byte order).
[[nodiscard]] Result<void, DocumentError> collect_taken_package_names(IdentifierInventory& inventory,
                                                                     const opc::Package& package);

// The preferred name when it is free, else the next free name of its family: the stem
// without its trailing number, the number after the largest in use in that directory
// (compared ignoring ASCII case), the preferred extension. The result is recorded as
// taken. Errors: "preferred part name {} is not absolute", "... has no directory",
// "... has no extension", "... has an empty stem or extension", "... has no family stem".
[[nodiscard]] Result<std::string, DocumentError> allocate_part_name(IdentifierInventory& inventory,
                                                                   std::string_view preferred);

// The numbered family of `stem` in `directory` over `taken_names`: the numbers other
// than 0 of taken names there (ignoring ASCII case) whose file name is the stem, the
// number, "." and an extension; the next number is one past the largest, or 1.
// Linear in the taken names.
opc::NumberedPartNameAllocator build_part_name_family(const NameSet& taken_names, std::string_view directory,
                                                      std::string_view stem);

// The target to store in a relationship of `source`: the bare file name for a target
// in the source's own directory, else the whole absolute name.
//   relative_relationship_target("/word/document.xml", "/word/styles.xml") == "styles.xml"
std::string relative_relationship_target(std::string_view source, std::string_view target);

// Succeeds when `source` can still take another "rId{n}" id within 32 bits, counting
// its numbered ids and its pending placeholders. Error: "relationship id range is exhausted".
[[nodiscard]] Result<void, DocumentError> check_relationship_id_capacity(const IdentifierInventory& inventory,
                                                                        std::string_view source);

// A fresh "rId{n}" for `source`: n one more than its largest numbered id, 0 when it has
// none; recorded under the lower-cased source. Errors: those of the capacity check, and
// "relationship id range is exhausted" when the largest is rId4294967295.
[[nodiscard]] Result<std::string, DocumentError> allocate_relationship_id(IdentifierInventory& inventory,
                                                                         std::string_view source);

// The placeholder id for a new relationship of `source` to a part of the document
// bundle (styles, settings, numbering, comments, footnotes): "tavroDeferredStyles", or
// with a counter 1, 2, ... appended while that is taken; recorded as taken, modelled
// and pending. Errors: "relationship type {} is not a document bundle", those of the
// capacity check, "bundle relationship id range is exhausted".
[[nodiscard]] Result<std::string, DocumentError> allocate_deferred_relationship_id(IdentifierInventory& inventory,
                                                                                  std::string_view source,
                                                                                  std::string_view rel_type);

// The Other error "relationship id range is exhausted".
DocumentError relationship_id_exhausted_error();

// True when the relationship is internal and its target, resolved against `source`,
// is exactly `part_name`.
bool relationship_points_at(std::string_view source, const opc::Relationship& relationship,
                            std::string_view part_name);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_IDS_PART_NAMES_H_
