// Tested by tests/cpp/document/parts/ensured_parts_test.cpp.
#include "document/parts/ensured_parts.h"

#include <vector>

#include "core/ascii.h"
#include "document/ids/part_names.h"
#include "document/ids/relationship_types.h"
#include "document/integrity/embedded_inventory.h"
#include "opc/content_types.h"
#include "opc/relationship_set.h"

namespace tavro::document {
namespace {

// Gives a part its name, its content-type Override and a relationship from the main part or the
// package, reusing what the document already has. The ensure functions first settle the name, then
// look for a matching relationship and allocate an id only when there is none; after that they
// write the Override and the new relationship. Package and identifier inventory are updated side
// by side and have to stay in step. Allocating the id can fail, so it comes before the writes to
// the content types and relationships.
bool has_relationship_to(const opc::RelationshipSet* set, std::string_view source, std::string_view rel_type,
                         std::string_view part_name) {
  if (set == nullptr) return false;
  for (const opc::Relationship& r : set->relationships)
    if (is_relationship_type(r.rel_type, rel_type) && relationship_points_at(source, r, part_name)) return true;
  return false;
}

// Decides whether add_main_part_relationship records a new id among the modelled relationships; a
// type outside this list still gets its relationship, but no such record.
bool is_modelled_type(std::string_view rel_type) {
  for (std::string_view t : {kStylesRelationshipType, kSettingsRelationshipType, kNumberingRelationshipType,
                             kFootnotesRelationshipType, kCommentsRelationshipType, kCommentsExtendedRelationshipType})
    if (is_relationship_type(rel_type, t)) return true;
  return false;
}

// A part the package already holds keeps the Override it was read with, even when the
// file spells the type otherwise (Word's own files carry more than one spelling for
// commentsExtended): rewriting it would change [Content_Types].xml on every save.
void set_override(WordDocument& document, std::string_view part_name, std::string_view content_type) {
  const opc::Package& package = document.package;
  // The Override is written when the package has no data for the part or no entry matches its
  // name, ignoring case. A held part typed only by a Default therefore gains an Override of its
  // own.
  if (!opc::part_data(package, part_name) ||
      !opc::find_content_type_entry_ignore_case(package.content_types.overrides, part_name))
    opc::set_override_content_type(document.package.content_types, part_name, std::string(content_type));
  // Recorded even when the existing Override was left alone, in lower case so that spellings
  // differing only in case count as one name.
  document.identifier_inventory.override_part_names.insert(ascii_lowercase(part_name));
}

Result<std::string, DocumentError> existing_or_allocated(WordDocument& document,
                                                         const std::optional<std::string>& existing,
                                                         std::string_view preferred) {
  // The registry is refreshed before the early return, so it is brought up to date, and its error
  // can end the call, even when a name already exists. Allocation below depends on it to avoid
  // names the package uses.
  TAVRO_TRY(collect_taken_package_names(document.identifier_inventory, document.package));
  if (existing) return *existing;
  return allocate_part_name(document.identifier_inventory, preferred);
}

Result<std::string, DocumentError> ensure_property_part(WordDocument& document, std::optional<std::string>& name,
                                                        std::string_view preferred, std::string_view rel_type,
                                                        std::string_view content_type) {
  TAVRO_ASSIGN_OR_RETURN(std::string ensured,
                         ensure_package_part_with_relationship(document, name, preferred, rel_type, content_type));
  // Assigned only after success, so a failure leaves the document's name as it was. The next call
  // passes this name in as the existing one and allocates no second part name.
  name = ensured;
  return ensured;
}

}  // namespace

Result<std::string, DocumentError> ensure_main_related_part(WordDocument& document,
                                                            const std::optional<std::string>& existing,
                                                            std::string_view preferred, std::string_view rel_type,
                                                            std::string_view content_type) {
  TAVRO_ASSIGN_OR_RETURN(std::string name, existing_or_allocated(document, existing, preferred));
  const std::string& main = document.main_part_name;
  std::optional<std::string> id;
  // The id stays empty when a matching relationship is found, and that later skips the write. A
  // main part with no relationship set at all counts as having no match.
  if (!has_relationship_to(opc::part_relationships(document.package, main), main, rel_type, name)) {
    TAVRO_ASSIGN_OR_RETURN(id, allocate_deferred_relationship_id(document.identifier_inventory, main, rel_type));
  }
  set_override(document, name, content_type);
  // The lookup above accepts a missing set, but writing needs one, so it is created here if
  // necessary.
  if (id)
    opc::replace_relationship_with_id(opc::part_relationships_or_insert(document.package, main), *id, rel_type,
                                      relative_relationship_target(main, name));
  return name;
}

Result<void, DocumentError> add_main_part_relationship(WordDocument& document, std::string_view part_name,
                                                       std::string_view rel_type, std::string_view content_type) {
  const std::string& main = document.main_part_name;
  std::optional<std::string> id;
  if (!has_relationship_to(opc::part_relationships(document.package, main), main, rel_type, part_name)) {
    // Unlike ensure_main_related_part, this takes a final id, because no later step is expected to
    // replace it.
    TAVRO_ASSIGN_OR_RETURN(id, allocate_relationship_id(document.identifier_inventory, main));
  }
  set_override(document, part_name, content_type);
  if (id) {
    opc::replace_relationship_with_id(opc::part_relationships_or_insert(document.package, main), *id, rel_type,
                                      relative_relationship_target(main, part_name));
    // The main part's name is lowered for the key while the id keeps its spelling. Only an id
    // added by this call is recorded; a reused relationship leaves the record untouched.
    if (is_modelled_type(rel_type))
      document.identifier_inventory.modelled_relationship_ids[ascii_lowercase(main)].insert(*id);
  }
  return Ok{};
}

Result<std::string, DocumentError> ensure_package_part_with_relationship(WordDocument& document,
                                                                         const std::optional<std::string>& existing,
                                                                         std::string_view preferred,
                                                                         std::string_view rel_type,
                                                                         std::string_view content_type) {
  TAVRO_ASSIGN_OR_RETURN(std::string name, existing_or_allocated(document, existing, preferred));
  std::optional<std::string> id;
  // The package's relationship set is a member of the package, so the pointer passed here is never
  // null, unlike the one looked up for a part.
  if (!has_relationship_to(&document.package.package_relationships, kPackageSource, rel_type, name)) {
    TAVRO_ASSIGN_OR_RETURN(id, allocate_relationship_id(document.identifier_inventory, kPackageSource));
  }
  set_override(document, name, content_type);
  // Marks the name as taken whether it was reused or newly allocated, so the inventory knows it
  // without waiting for the next refresh.
  document.identifier_inventory.taken_part_names.insert(ascii_lowercase(name));
  if (id) {
    // Just one leading slash is dropped: "/docProps/core.xml" becomes "docProps/core.xml", and a
    // name without one passes unchanged. The view points into name, which outlives the call below.
    const std::string_view target = std::string_view(name).starts_with('/') ? std::string_view(name).substr(1) : name;
    opc::replace_relationship_with_id(document.package.package_relationships, *id, rel_type, target);
  }
  return name;
}

// The part-name field is passed by reference as both input and output: a name already in it wins
// over the preferred one, and the name settled on is stored back.
Result<std::string, DocumentError> ensure_core_properties_part(WordDocument& document) {
  return ensure_property_part(document, document.core_properties_part_name, "/docProps/core.xml",
                              kCorePropertiesRelationshipType, kCorePropertiesContentType);
}

Result<std::string, DocumentError> ensure_app_properties_part(WordDocument& document) {
  return ensure_property_part(document, document.app_properties_part_name, "/docProps/app.xml",
                              kAppPropertiesRelationshipType, kAppPropertiesContentType);
}

// The preferred path matters only while the document has no custom-properties name; a part read
// under another name keeps that name.
Result<std::string, DocumentError> ensure_custom_properties_part(WordDocument& document) {
  return ensure_property_part(document, document.custom_properties_part_name, "/docProps/custom.xml",
                              kCustomPropertiesRelationshipType, kCustomPropertiesContentType);
}

}  // namespace tavro::document
