// Relationship ids across the two packages of a comparison. Content copied from the
// edited document into the result names the edited package's relationships; the ids
// mean other targets (or nothing) in the base. The edited relationships of a story part
// are matched with the base's by what they point to, the ones without a match are
// carried over (external targets, and pictures with their bytes) under new ids, and the
// result is the remap the marking applies to edited-side XML. The round-trip check
// shows ids as their targets for the same reason.
// Tested by tests/cpp/document/compare/relationship_carry_over_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(RelationshipRemap remap,
//       carry_edited_relationships(staged.package, "/word/document.xml", edited.package, "/word/document.xml"));
#ifndef TAVRO_DOCUMENT_COMPARE_RELATIONSHIP_CARRY_OVER_H_
#define TAVRO_DOCUMENT_COMPARE_RELATIONSHIP_CARRY_OVER_H_

#include <map>
#include <string>
#include <string_view>

#include "core/result.h"
#include "document/document_error.h"
#include "opc/package.h"

namespace tavro::document {

// Edited relationship id -> the id of the same target in the result's package.
using RelationshipRemap = std::map<std::string, std::string, std::less<>>;

// Every relationship of `edited_source` in `edited`, matched to one of `base_source` in
// `base` with the same type and the same target: the same external target text, the
// same bytes for a picture, the same part name for anything else. Pictures and
// external targets without a match are added to `base` (a picture under a fresh part
// name next to its edited name, with its content type); other internal targets
// without a match stay out of the remap, and content that names them fails the
// round-trip check. Errors: "comparison cannot carry over part {name}" for a picture
// whose bytes are missing or that has relationships of its own.
[[nodiscard]] Result<RelationshipRemap, DocumentError> carry_edited_relationships(opc::Package& base,
                                                                                std::string_view base_source,
                                                                                const opc::Package& edited,
                                                                                std::string_view edited_source);

// The header or footer `part_name` of `edited`, which the edited document names and
// the base does not, put into `base` under the same name with its content type, and
// named from `base_source` by a new relationship of `rel_type`; the result is the new
// relationship's id. Only a part that stands alone is carried: one the base holds no
// part of that name for, with no relationships of its own but to external targets
// (carried under new ids, the part's references renamed), and with no bookmark,
// drawing, comment or note ids that would have to be made unique against the base's
// parts. Error: "comparison cannot carry over {part}, a header or footer only the
// edited document names" for any other, "comparison XML scan failed: {}".
[[nodiscard]] Result<std::string, DocumentError> carry_story_part(opc::Package& base, std::string_view base_source,
                                                                 const opc::Package& edited,
                                                                 std::string_view part_name,
                                                                 std::string_view rel_type);

// The story text with the value of every attribute in the relationships namespace that
// names a relationship of `source` replaced by a description of the target: its type
// and either the external target or a digest and content type of the target part.
// Errors: "comparison XML scan failed: {}", an attribute's own error text.
[[nodiscard]] Result<std::string, DocumentError> describe_relationship_references(std::string_view story,
                                                                                const opc::Package& package,
                                                                                std::string_view source);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_RELATIONSHIP_CARRY_OVER_H_
