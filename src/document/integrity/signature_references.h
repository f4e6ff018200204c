// What a package read from a file says about its own signature: whether it already
// carries the invalidation marker, and whether its XML signatures refer to parts or
// relationships that the package no longer has. The document loader sets the
// document's `signature_invalidated` from detect_invalidated_package_signature.
// Tested by tests/cpp/document/integrity/signature_references_test.cpp.
//
// Signature values and digests are not verified: only the references are followed.
//
//   document.signature_invalidated = detect_invalidated_package_signature(package);
#ifndef TAVRO_DOCUMENT_INTEGRITY_SIGNATURE_REFERENCES_H_
#define TAVRO_DOCUMENT_INTEGRITY_SIGNATURE_REFERENCES_H_

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/integrity/embedded_error.h"
#include "opc/package.h"

namespace tavro::document {

inline constexpr std::string_view kXmlDsigNamespace = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr std::string_view kOpcDigitalSignatureNamespace =
    "http://schemas.openxmlformats.org/package/2006/digital-signature";

// The scan counts open elements itself; the XML reader's own nesting limit
// (xml/limits.h) is far lower, so in practice that one is met first.
inline constexpr uint64_t kMaxSignatureXmlDepth = std::numeric_limits<uint64_t>::max();

// One package reference of an XML signature: a dsig Reference whose URI names a part.
struct SignedReference {
  std::string part_name;                // the URI up to its first "?", percent-decoded
  std::vector<std::string> source_ids;  // SourceId of each RelationshipReference inside, in order
  friend bool operator==(const SignedReference&, const SignedReference&) = default;
};

// The package references of one XML signature part, in document order. A Reference
// whose URI is absent or does not begin with "/" (an object inside the signature) is
// ignored. Elements are recognised by resolved namespace and by the text after the
// last ":" of their name. A RelationshipReference counts inside an open Reference,
// whether written as an empty-element tag or with its own end tag. End-tag names are
// not compared: the scan only counts depth. Linear in the bytes.
// Fails (operation "inspect package signature") with
//   "invalid package reference URI {uri}" when the part name cannot be decoded;
//   "signature XML nesting is too deep" at kMaxSignatureXmlDepth;
//   "signature XML has an unmatched closing element" for an end tag at depth 0;
//   "signature XML ended before its root closed";
//   the XML reader's text for a reader or attribute error (a repeated attribute on a
//   Reference or RelationshipReference included).
[[nodiscard]] Result<std::vector<SignedReference>, EmbeddedError> scan_signature_references(
    std::string_view bytes);

// Whether the package still holds what the reference names: "/[Content_Types].xml" and
// "/_rels/.rels" always; a relationship part ("/_rels/" then a name ending in ".rels",
// ASCII case ignored) when its source has a non-empty relationship set in which each
// of the reference's source ids occurs exactly once; any other part when the package
// has it (part-name key).
bool is_signed_reference_covered(const opc::Package& package, const SignedReference& reference);

// True when the package carries the invalidation marker (with a valid signature
// structure, or with no origin at all) or when a reference of one of its XML
// signatures is not covered. Never fails: an invalid signature structure counts as no
// marker and no reference, and a signature part that is missing or cannot be scanned
// contributes nothing. Stops at the first dangling reference.
bool detect_invalidated_package_signature(const opc::Package& package);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_INTEGRITY_SIGNATURE_REFERENCES_H_
