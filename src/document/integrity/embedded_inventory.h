// Checks on references into the package before the document layer follows them:
// internal relationship targets that stay inside the package, unique relationship
// ids, required parts, and named attributes of embedded XML start tags.
// Tested by tests/cpp/document/integrity/embedded_inventory_test.cpp.
//
// Every failure is an EmbeddedError whose operation is "resolve embedded content"
// (ids, targets, required parts) or "scan embedded XML" (attributes); nothing is
// repaired or skipped. Whether a URI is safe at all is part_uri_safety.h.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string name, resolve_internal_target("/word/document.xml", rel));
//   TAVRO_ASSIGN_OR_RETURN(std::string_view bytes, require_part(package, name));
#ifndef TAVRO_DOCUMENT_INTEGRITY_EMBEDDED_INVENTORY_H_
#define TAVRO_DOCUMENT_INTEGRITY_EMBEDDED_INVENTORY_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/integrity/embedded_error.h"
#include "opc/package.h"
#include "opc/relationship_set.h"
#include "xml/event.h"

namespace tavro::document {

// The source name that stands for the package itself (the source of _rels/.rels).
inline constexpr std::string_view kPackageSource = "/";

// The target mode that marks a relationship as internal; compared case-sensitively,
// so "internal" counts as external.
inline constexpr std::string_view kInternalTargetMode = "Internal";

// True when the relationship has no target mode or exactly "Internal".
bool is_internal_relationship(const opc::Relationship& relationship);

// The absolute, normalised part name that an internal relationship of `source` ("/"
// for the package) designates. Linear in the two names.
// Fails ("resolve embedded content") with
//   "{source}: relationship {id} is external" when the target mode is not "Internal";
//   "{source}: relationship {id} has an unsafe internal target {target}" when the
//   target is not a safe part URI or its ".." segments climb above the package root,
//   counted from the source's directory (from the root for an absolute target).
[[nodiscard]] Result<std::string, EmbeddedError> resolve_internal_target(
    std::string_view source, const opc::Relationship& relationship);

// Fails ("resolve embedded content") with "{source}: duplicate relationship id {id}"
// at the first id that repeats an earlier one (exact bytes). Linear in the list.
[[nodiscard]] Result<void, EmbeddedError> check_unique_relationship_ids(
    std::string_view source, const std::vector<opc::Relationship>& relationships);

// The bytes of the part (found by part-name key); a view into the package, valid until
// the part changes. Fails ("resolve embedded content") with
// "{name}: required part is missing".
[[nodiscard]] Result<std::string_view, EmbeddedError> require_part(const opc::Package& package,
                                                                   std::string_view part_name);

// The decoded value (entity and character references resolved) of the first attribute
// of a Start or Empty tag whose raw name, prefix included, is exactly `name`; nothing
// when there is none. Every attribute of the tag is read, in order with the duplicate
// check on, so a repeated or malformed attribute fails wherever it stands. Fails ("scan embedded XML", the XML reader's text as message) for a
// malformed or repeated attribute and for a value that cannot be decoded.
[[nodiscard]] Result<std::optional<std::string>, EmbeddedError> find_embedded_xml_attribute(
    const xml::Event& tag, std::string_view name);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_INTEGRITY_EMBEDDED_INVENTORY_H_
