// Tested by tests/cpp/document/save/signature_on_save_test.cpp.
#include "document/save/signature_on_save.h"

#include <optional>
#include <string_view>

#include "document/integrity/package_signature.h"
#include "document/save/serialize_document.h"
#include "opc/relationship_set.h"

namespace tavro::document {

Result<bool, DocumentError> detect_signed_part_changes_on_save(const WordDocument& document) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<SignatureInventory> inventory, inspect_package_signature(document.package));
  if (!inventory) return false;
  WordDocument clone = document;
  TAVRO_TRY(write_modelled_parts(clone));
  return !opc::package_content_equals(clone.package, document.package);
}

Result<void, EmbeddedError> write_invalidated_signature_marker(opc::Package& package, bool invalidated) {
  if (!invalidated) return Ok{};
  TAVRO_ASSIGN_OR_RETURN(std::optional<SignatureInventory> inventory, inspect_package_signature(package));
  for (const opc::Relationship& r : package.package_relationships.relationships)
    if (r.rel_type == kInvalidatedSignatureMarkerRelationshipType) return Ok{};
  if (!inventory) return Ok{};
  std::string_view origin = inventory->origins.front().part_name;
  if (origin.starts_with('/')) origin.remove_prefix(1);
  opc::add_relationship(package.package_relationships, kInvalidatedSignatureMarkerRelationshipType, origin);
  return Ok{};
}

}  // namespace tavro::document
