// Tested by tests/cpp/document/integrity/package_signature_test.cpp.
//
// inspect_package_signature walks the checks in a fixed order: the package
// relationships, the part relationships, the origin part and its relationship set,
// each signature part, and last the relationships outside the structure that point
// into it. Part relationships live in a map sorted by source name, so "the first
// faulty part" is the byte-wise smallest; nothing depends on a hash order.
#include "document/integrity/package_signature.h"

#include <algorithm>
#include <set>

#include "core/ascii.h"
#include "document/integrity/embedded_inventory.h"
#include "opc/content_types.h"

namespace tavro::document {
namespace {

// Gives this file's own faults the inventory operation. Faults from the id, target and
// required-part helpers pass through TAVRO_TRY with the operation those helpers set.
EmbeddedError inventory_error(std::string message) {
  return EmbeddedError{EmbeddedOperation::kInventoryEmbeddedContent, std::move(message)};
}

// The pieces are views read only during the call, so a temporary such as std::to_string(origins)
// may be passed: it lives until the full expression ends.
std::string join(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view piece : pieces) out += piece;
  return out;
}

bool is_signature_structure_type(std::string_view rel_type) {
  return rel_type == kSignatureRelationshipType || rel_type == kSignatureOriginRelationshipType;
}

// False for an empty set, so a part without relationships is passed over by both callers.
bool holds_signature_structure(const opc::RelationshipSet& set) {
  return std::any_of(set.relationships.begin(), set.relationships.end(),
                     [](const opc::Relationship& r) { return is_signature_structure_type(r.rel_type); });
}

// Turns the package layer's error into an EmbeddedError but keeps its text; the label is the role
// that check names in its message.
Result<void, EmbeddedError> check_content_type(const opc::Package& package, std::string_view part_name,
                                               std::string_view expected, std::string_view label) {
  auto checked = opc::check_part_content_type(package, part_name, expected, label);
  if (!checked) return Err(inventory_error(opc::error_text(checked.error())));
  return Ok{};
}

// Steps for the part relationships once an origin is known: where signature
// relationships may stand and whether their ids are unique.
Result<void, EmbeddedError> check_part_signature_relationships(const opc::Package& package,
                                                               std::string_view origin_part) {
  // Sets without signature structure are skipped before their ids are checked, so repeated ids in
  // an ordinary part do not fail here.
  for (const auto& [source, set] : package.relationships_by_part) {
    if (!holds_signature_structure(set)) continue;
    TAVRO_TRY(check_unique_relationship_ids(source, set.relationships));
    // This loop runs before the origin part is exempted below, because an origin relationship is
    // misplaced in every part, the origin part included.
    for (const opc::Relationship& r : set.relationships)
      if (r.rel_type == kSignatureOriginRelationshipType)
        return Err(inventory_error(join({source, ": misplaced digital-signature origin relationship"})));
    if (equals_ignore_ascii_case(source, origin_part)) continue;
    for (const opc::Relationship& r : set.relationships)
      if (r.rel_type == kSignatureRelationshipType)
        return Err(inventory_error(join({source, ": misplaced digital-signature relationship"})));
  }
  return Ok{};
}

// The origin's own relationship set: present, unique ids, only signature relationships
// and at least one of them.
Result<const opc::RelationshipSet*, EmbeddedError> origin_relationships(const opc::Package& package,
                                                                       std::string_view origin_part) {
  // A missing set and an empty one are separate faults: null ends here, while a set with no
  // entries passes the next two checks and fails at the last.
  const opc::RelationshipSet* set = opc::part_relationships(package, origin_part);
  if (set == nullptr)
    return Err(inventory_error(join({origin_part, ": digital-signature origin has no relationship set"})));
  TAVRO_TRY(check_unique_relationship_ids(origin_part, set->relationships));
  // Once this passes, each relationship left is a signature relationship, so the emptiness test
  // below is enough to prove that there is at least one.
  if (const opc::Relationship* unrelated = first_non_signature_relationship(set->relationships))
    return Err(inventory_error(
        join({origin_part, ": digital-signature origin has unrelated relationship ", unrelated->id})));
  if (set->relationships.empty())
    return Err(inventory_error(join({origin_part, ": digital-signature origin has no signature relationship"})));
  return set;
}

EmbeddedError unrelated_target(std::string_view source, const opc::Relationship& r, std::string_view target) {
  return inventory_error(
      join({source, ": unrelated relationship ", r.id, " targets package signature part ", target}));
}

}  // namespace

namespace detail {

// The returned pointers refer to elements of the package's relationship vector, so they hold only
// while that vector is unchanged.
Result<PackageSignatureRelationships, EmbeddedError> read_package_signature_relationships(
    const opc::Package& package) {
  const std::vector<opc::Relationship>& relationships = package.package_relationships.relationships;
  TAVRO_TRY(check_unique_relationship_ids(kPackageSource, relationships));

  PackageSignatureRelationships found;
  size_t origins = 0;
  size_t markers = 0;
  for (const opc::Relationship& r : relationships) {
    // The type test short-circuits, so the counter moves only on a match and the pointer stays on
    // the first one. With three origins, found.origin is the first, origins ends at 3 and the
    // message reports 3.
    if (r.rel_type == kSignatureOriginRelationshipType && origins++ == 0) found.origin = &r;
    if (r.rel_type == kInvalidatedSignatureMarkerRelationshipType && markers++ == 0) found.marker = &r;
  }
  // A separate pass after the counting, so that a stray signature relationship is reported ahead
  // of surplus origins or markers wherever it stands in the list.
  for (const opc::Relationship& r : relationships)
    if (r.rel_type == kSignatureRelationshipType)
      return Err(inventory_error("/: digital-signature relationship is outside an origin part"));
  if (origins >= 2)
    return Err(inventory_error(
        join({"/: found ", std::to_string(origins), " digital-signature origins, expected at most one"})));
  if (markers >= 2)
    return Err(inventory_error(join(
        {"/: found ", std::to_string(markers), " package-signature invalidation markers, expected at most one"})));
  return found;
}

}  // namespace detail

Result<std::optional<SignatureInventory>, EmbeddedError> inspect_package_signature(const opc::Package& package) {
  TAVRO_ASSIGN_OR_RETURN(const detail::PackageSignatureRelationships package_level,
                         detail::read_package_signature_relationships(package));
  // Without an origin the package is either unsigned or faulty: a marker, or signature structure
  // in some part, is an error, and only a package with neither gives the empty optional.
  if (package_level.origin == nullptr) {
    if (package_level.marker != nullptr)
      return Err(inventory_error("/: package-signature invalidation marker has no origin"));
    for (const auto& [source, set] : package.relationships_by_part)
      if (holds_signature_structure(set))
        return Err(inventory_error(join({source, ": misplaced digital-signature relationship"})));
    return std::optional<SignatureInventory>();
  }

  TAVRO_ASSIGN_OR_RETURN(std::string origin_part, resolve_internal_target(kPackageSource, *package_level.origin));
  if (package_level.marker != nullptr) {
    TAVRO_ASSIGN_OR_RETURN(const std::string marked, resolve_internal_target(kPackageSource, *package_level.marker));
    // Both names are resolved from the package root first, so a relative and an absolute spelling
    // of the same target agree; a difference in letter case does not.
    if (marked != origin_part)
      return Err(inventory_error(join({"/: package-signature invalidation marker does not target ", origin_part})));
  }
  // Placement is checked before the origin part is looked up, so a misplaced relationship is
  // reported even when the origin part is missing too.
  TAVRO_TRY(check_part_signature_relationships(package, origin_part));
  // Only the presence of the part matters here; the returned bytes are dropped.
  TAVRO_TRY(require_part(package, origin_part));
  TAVRO_TRY(check_content_type(package, origin_part, kSignatureOriginContentType, kSignatureOriginLabel));
  TAVRO_ASSIGN_OR_RETURN(const opc::RelationshipSet* origin_set, origin_relationships(package, origin_part));

  SignatureInventory inventory;
  inventory.origins.push_back(SignatureOrigin{package_level.origin->id, origin_part});
  std::set<std::string, std::less<>> targets;
  for (const opc::Relationship& r : origin_set->relationships) {
    TAVRO_ASSIGN_OR_RETURN(std::string target, resolve_internal_target(origin_part, r));
    // Inserts a copy, since target is still needed below. If two relationships with different ids
    // both resolve to one part, the second insert returns false and the inventory fails, so each
    // signature part is listed once.
    if (!targets.insert(target).second)
      return Err(inventory_error(join({"duplicate digital-signature target ", target})));
    TAVRO_TRY(require_part(package, target));
    TAVRO_TRY(check_content_type(package, target, kSignatureContentType, kSignatureLabel));
    // The move must come last, after the checks that read target. The origin name is copied on
    // each pass because later passes resolve against it.
    push_signature_entry(inventory, origin_part, std::move(target));
  }
  // Runs after the loop because it needs the complete list of signature parts; a partial list
  // would let a relationship to a later one through.
  TAVRO_TRY(check_unrelated_signature_targets(package, inventory));
  return std::optional<SignatureInventory>(std::move(inventory));
}

// The result points into the given vector, so it must not outlive it or be used after the vector
// changes.
const opc::Relationship* first_non_signature_relationship(const std::vector<opc::Relationship>& relationships) {
  for (const opc::Relationship& r : relationships)
    if (r.rel_type != kSignatureRelationshipType) return &r;
  return nullptr;
}

std::vector<const opc::Relationship*> collect_signature_relationships(
    const std::vector<opc::Relationship>& relationships) {
  std::vector<const opc::Relationship*> out;
  for (const opc::Relationship& r : relationships)
    if (r.rel_type == kSignatureRelationshipType) out.push_back(&r);
  return out;
}

// Does no checking of its own: inspect_package_signature has already refused duplicates, missing
// parts and wrong content types before it calls this.
void push_signature_entry(SignatureInventory& inventory, std::string origin_part, std::string signature_part) {
  inventory.signatures.push_back(SignatureEntry{std::move(origin_part), std::move(signature_part)});
}

Result<void, EmbeddedError> check_unrelated_signature_targets(const opc::Package& package,
                                                              const SignatureInventory& inventory) {
  // An inventory always has its one origin; without it nothing can be targeted.
  if (inventory.origins.empty()) return Ok{};
  const std::string_view origin_part = inventory.origins.front().part_name;
  // Holds views of the inventory's strings, so the inventory must stay unchanged while the set is
  // in use.
  std::set<std::string_view> signature_parts;
  for (const SignatureEntry& e : inventory.signatures) signature_parts.insert(e.signature_part);
  const auto is_signature_part = [&](std::string_view name) { return signature_parts.count(name) != 0; };

  for (const opc::Relationship& r : package.package_relationships.relationships) {
    // External relationships have to be skipped before resolving, as resolve_internal_target would
    // report them as a fault.
    if (!is_internal_relationship(r)) continue;
    TAVRO_ASSIGN_OR_RETURN(const std::string target, resolve_internal_target(kPackageSource, r));
    const bool may_target_origin =
        r.rel_type == kInvalidatedSignatureMarkerRelationshipType || r.rel_type == kSignatureOriginRelationshipType;
    // The exemption covers the origin part only: an origin or marker relationship that reaches a
    // signature part still fails.
    if ((target == origin_part && !may_target_origin) || is_signature_part(target))
      return Err(unrelated_target(kPackageSource, r, target));
  }
  for (const auto& [source, set] : package.relationships_by_part) {
    for (const opc::Relationship& r : set.relationships) {
      if (!is_internal_relationship(r)) continue;
      // Relationships of any type are resolved, so one unsafe internal target in an ordinary part
      // ends the inventory of a signed package.
      TAVRO_ASSIGN_OR_RETURN(const std::string target, resolve_internal_target(source, r));
      const bool own_signature = source == origin_part && r.rel_type == kSignatureRelationshipType;
      // The origin part has no exemption here, so even a signature relationship of the origin that
      // points back at the origin fails.
      if (target == origin_part || (is_signature_part(target) && !own_signature))
        return Err(unrelated_target(source, r, target));
    }
  }
  return Ok{};
}

}  // namespace tavro::document
