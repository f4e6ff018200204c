// Tested by tests/cpp/document/save/signature_on_save_test.cpp.
//
// A signature structure that the inventory refuses (a marker without origin, two
// origins, a missing signature part, ...) is treated as the open treats it: as no
// signature information. The open loads such a document, so every save of it must
// succeed too; a refused structure names no single origin a marker could point at,
// and its relationships and parts are carried through like any other. (issue 33)
#include "document/save/signature_on_save.h"

#include <optional>
#include <utility>
#include <string_view>

#include "document/integrity/package_signature.h"
#include "document/save/serialize_document.h"
#include "opc/relationship_set.h"

namespace tavro::document {
namespace {

// The inventory of a validly signed package; nothing for an unsigned one and for one
// whose signature structure the inventory refuses.
std::optional<SignatureInventory> valid_signature_inventory(const opc::Package& package) {
  auto inventory = inspect_package_signature(package);
  if (!inventory) return std::nullopt;
  return std::move(*inventory);
}

}  // namespace

Result<bool, DocumentError> detect_signed_part_changes_on_save(const WordDocument& document) {
  if (!valid_signature_inventory(document.package)) return false;
  WordDocument clone = document;
  TAVRO_TRY(write_modelled_parts(clone));
  return !opc::package_content_equals(clone.package, document.package);
}

Result<bool, DocumentError> write_modelled_parts_noting_signed_changes(WordDocument& document,
                                                                       opc::PackageAhead* ahead) {
  if (!valid_signature_inventory(document.package)) {
    TAVRO_TRY(write_modelled_parts(document, ahead));
    return false;
  }
  const opc::Package before = document.package;
  TAVRO_TRY(write_modelled_parts(document, ahead));
  return !opc::package_content_equals(document.package, before);
}

void write_invalidated_signature_marker(opc::Package& package, bool invalidated) {
  if (!invalidated) return;
  const std::optional<SignatureInventory> inventory = valid_signature_inventory(package);
  for (const opc::Relationship& r : package.package_relationships.relationships)
    if (r.rel_type == kInvalidatedSignatureMarkerRelationshipType) return;
  if (!inventory) return;
  std::string_view origin = inventory->origins.front().part_name;
  if (origin.starts_with('/')) origin.remove_prefix(1);
  opc::add_relationship(package.package_relationships, kInvalidatedSignatureMarkerRelationshipType, origin);
}

}  // namespace tavro::document
