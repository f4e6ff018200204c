// Tested by tests/cpp/document/comments/package_part_removal_test.cpp.
#include "document/comments/package_part_removal.h"

#include <algorithm>

#include "core/ascii.h"
#include "opc/content_types.h"
#include "opc/package.h"

namespace tavro::document {
namespace {

// Drops the released ids from the owner's entry of a registry; an emptied entry goes.
void release_ids(OwnerIdMap& registry, const std::string& owner, const std::vector<std::string>& ids) {
  const auto found = registry.find(owner);
  if (found == registry.end()) return;
  for (const std::string& id : ids) found->second.erase(id);
  if (found->second.empty()) registry.erase(found);
}

}  // namespace

bool keep_main_part_relationship(const opc::Relationship& relationship, std::string_view rel_type,
                                 std::string_view main_part, std::string_view removed_part,
                                 const IdentifierInventory& inventory, std::vector<std::string>& removed_ids) {
  if (relationship.rel_type != rel_type) return true;
  if (relationship.target_mode && *relationship.target_mode != "Internal") return true;
  if (opc::resolve_relationship_target(main_part, relationship.target) != removed_part) return true;
  if (relationship_id_is_referenced(inventory, main_part, relationship.id)) return true;
  removed_ids.push_back(relationship.id);
  return false;
}

void remove_document_package_part(WordDocument& document, std::string_view part_name, std::string_view rel_type) {
  opc::Package& package = document.package;
  // Before anything goes; the main part's bytes are still those read.
  scan_referenced_relationship_ids(document.identifier_inventory, package);
  (void)opc::remove_part(package, part_name);
  (void)opc::remove_part_relationships(package, part_name);
  (void)opc::remove_override_content_type(package.content_types, part_name);

  IdentifierInventory& inventory = document.identifier_inventory;
  const std::string key = ascii_lowercase(part_name);
  if (!inventory.recorded_part_names.contains(key)) inventory.taken_part_names.erase(key);
  inventory.override_part_names.erase(key);
  inventory.collected_names.forget();

  const std::string& main = document.main_part_name;
  std::vector<std::string> removed_ids;
  if (opc::RelationshipSet* set = opc::part_relationships_mut(package, main)) {
    std::erase_if(set->relationships, [&](const opc::Relationship& r) {
      return !keep_main_part_relationship(r, rel_type, main, part_name, inventory, removed_ids);
    });
    if (set->relationships.empty()) (void)opc::remove_part_relationships(package, main);
  }
  // An id the content names stays registered even if its relationship went, so that
  // no later relationship can take an id the content already points at.
  std::erase_if(removed_ids, [&](const std::string& id) { return relationship_id_is_referenced(inventory, main, id); });
  if (removed_ids.empty()) return;
  const std::string owner = ascii_lowercase(main);
  for (OwnerIdMap* registry : {&inventory.relationship_ids, &inventory.authored_relationship_ids,
                               &inventory.modelled_relationship_ids, &inventory.pending_relationship_ids})
    release_ids(*registry, owner, removed_ids);
}

}  // namespace tavro::document
