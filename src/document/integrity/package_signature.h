// The read side of OPC digital signatures: the inventory of a package's signature
// origin and XML signature parts, with every structural fault reported.
// Tested by tests/cpp/document/integrity/package_signature_test.cpp.
//
// A signed package reaches one origin part from its package relationships and its
// signature parts from the origin. The system never creates, verifies or renews a
// signature; it inventories the structure so that the signature parts are kept as
// they are and a package whose signed content changed can be marked with the private
// marker relationship. Whether a package read from a file is already known to be
// invalidated is decided by signature_references.h.
//
// Faults are EmbeddedErrors with the operation "inventory embedded content" (messages
// of this file and of the content-type check) or "resolve embedded content" (ids,
// targets and required parts, embedded_inventory.h). The checks run in a fixed order
// and the first fault ends the inventory, so a package with several faults always
// gets the same message; part relationships are visited in byte-wise order of their
// source names.
// Cost: linear in the number of relationships and parts, plus one part-name lookup
// (itself linear in the parts) per origin and signature part.
//
//   TAVRO_ASSIGN_OR_RETURN(std::optional<SignatureInventory> inv, inspect_package_signature(pkg));
//   if (!inv) ...  // unsigned
#ifndef TAVRO_DOCUMENT_INTEGRITY_PACKAGE_SIGNATURE_H_
#define TAVRO_DOCUMENT_INTEGRITY_PACKAGE_SIGNATURE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/integrity/embedded_error.h"
#include "opc/package.h"
#include "opc/relationship_set.h"

namespace tavro::document {

inline constexpr std::string_view kSignatureOriginRelationshipType =
    "http://schemas.openxmlformats.org/package/2006/relationships/digital-signature/origin";
inline constexpr std::string_view kSignatureRelationshipType =
    "http://schemas.openxmlformats.org/package/2006/relationships/digital-signature/signature";
// Our own package relationship saying that the stored signature no longer holds.
inline constexpr std::string_view kInvalidatedSignatureMarkerRelationshipType =
    "urn:tavro:relationships/invalidated-package-signature";
inline constexpr std::string_view kSignatureOriginContentType =
    "application/vnd.openxmlformats-package.digital-signature-origin";
inline constexpr std::string_view kSignatureContentType =
    "application/vnd.openxmlformats-package.digital-signature-xmlsignature+xml";
// The roles named in content-type messages.
inline constexpr std::string_view kSignatureOriginLabel = "package signature origin";
inline constexpr std::string_view kSignatureLabel = "package XML signature";

// One origin relationship of the package and the origin part it reaches.
struct SignatureOrigin {
  std::string relationship_id;
  std::string part_name;  // absolute, normalised
  friend bool operator==(const SignatureOrigin&, const SignatureOrigin&) = default;
};

// One signature relationship of the origin part and the signature part it reaches.
struct SignatureEntry {
  std::string origin_part;     // absolute, normalised
  std::string signature_part;  // absolute, normalised
  friend bool operator==(const SignatureEntry&, const SignatureEntry&) = default;
};

// The signature structure of a validly signed package.
struct SignatureInventory {
  std::vector<SignatureOrigin> origins;    // exactly one
  std::vector<SignatureEntry> signatures;  // in the origin's relationship order; at least one
  friend bool operator==(const SignatureInventory&, const SignatureInventory&) = default;
};

// Nothing for a package without signature structure (no origin, no marker, no
// signature relationship anywhere), the inventory for a valid one, else the first
// fault. Relationship types are compared byte for byte. The faults, in the order they
// are looked for ("/" is the package as source):
//   the package relationship ids repeat (check_unique_relationship_ids);
//   "/: digital-signature relationship is outside an origin part";
//   "/: found {n} digital-signature origins, expected at most one";
//   "/: found {n} package-signature invalidation markers, expected at most one";
//   "/: package-signature invalidation marker has no origin";
//   without origin and marker: "{part}: misplaced digital-signature relationship" for
//     the first part holding a signature or origin relationship;
//   the origin relationship's target (resolve_internal_target);
//   "/: package-signature invalidation marker does not target {origin part}";
//   per source part holding a signature or origin relationship: its ids repeat,
//     "{part}: misplaced digital-signature origin relationship",
//     "{part}: misplaced digital-signature relationship" (unless it is the origin part,
//     ASCII case ignored);
//   the origin part is missing (require_part) or has another content type;
//   "{origin}: digital-signature origin has no relationship set", its ids repeat,
//     "{origin}: digital-signature origin has unrelated relationship {id}",
//     "{origin}: digital-signature origin has no signature relationship";
//   per signature relationship of the origin: its target (resolve_internal_target),
//     "duplicate digital-signature target {part}", the part is missing, or has another
//     content type;
//   check_unrelated_signature_targets.
[[nodiscard]] Result<std::optional<SignatureInventory>, EmbeddedError> inspect_package_signature(
    const opc::Package& package);

// The first relationship whose type is not the signature type; null when there is none.
const opc::Relationship* first_non_signature_relationship(
    const std::vector<opc::Relationship>& relationships);

// The relationships of the signature type, in order.
std::vector<const opc::Relationship*> collect_signature_relationships(
    const std::vector<opc::Relationship>& relationships);

// Appends (origin part, signature part) to the inventory's signatures.
void push_signature_entry(SignatureInventory& inventory, std::string origin_part,
                          std::string signature_part);

// Fails when an internal relationship outside the signature structure targets the
// origin part or a signature part (resolved names compared byte for byte); relationships
// with any other target mode are not considered. From the package, only origin and
// marker relationships may target the origin part and nothing may target a signature
// part; from a part, nothing may target the origin part, and a signature part only the
// origin's own signature relationships. Faults:
//   a considered relationship's target (resolve_internal_target);
//   "{source}: unrelated relationship {id} targets package signature part {part}",
//   package relationships first, then parts in byte-wise order of their names.
[[nodiscard]] Result<void, EmbeddedError> check_unrelated_signature_targets(
    const opc::Package& package, const SignatureInventory& inventory);

namespace detail {

// The package-level signature relationships once the package relationships have
// passed their own checks (unique ids, no signature relationship, at most one origin,
// at most one marker); null where absent. Shared with the check at open, which must
// tell a marker without origin from a broken structure.
struct PackageSignatureRelationships {
  const opc::Relationship* origin = nullptr;
  const opc::Relationship* marker = nullptr;
};
[[nodiscard]] Result<PackageSignatureRelationships, EmbeddedError> read_package_signature_relationships(
    const opc::Package& package);

}  // namespace detail

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_INTEGRITY_PACKAGE_SIGNATURE_H_
