// Making sure a part the save writes has a name, an Override content type and a
// relationship from its owner (the main part, or the package for the document
// properties), without taking a name or id already in use.
// Tested by tests/cpp/document/parts/ensured_parts_test.cpp.
//
// Each operation reuses the first relationship of the type that points at the part
// (internal, target resolved against its source equal byte for byte); otherwise it
// adds one. Relationships from the main part to the document bundle get a placeholder
// id that the main-part save replaces; the others a real "rId{n}" at once. Errors of
// the registries and allocators are passed on; what was recorded before a failure
// stays recorded.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string name, ensure_main_related_part(doc, doc.styles_part_name,
//       "/word/styles.xml", kStylesRelationshipType, kStylesContentType));
#ifndef TAVRO_DOCUMENT_PARTS_ENSURED_PARTS_H_
#define TAVRO_DOCUMENT_PARTS_ENSURED_PARTS_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document {

// A part related to the main part, with a placeholder id for a new relationship.
// Errors: collect_taken_package_names, allocate_part_name (when there is no existing
// name), allocate_deferred_relationship_id.
[[nodiscard]] Result<std::string, DocumentError> ensure_main_related_part(WordDocument& document,
                                                                         const std::optional<std::string>& existing,
                                                                         std::string_view preferred,
                                                                         std::string_view rel_type,
                                                                         std::string_view content_type);

// A relationship from the main part to a part whose name the caller has, with a real
// id when one is added (recorded as modelled for the six modelled types). Does not
// refresh the registries. Errors: allocate_relationship_id.
[[nodiscard]] Result<void, DocumentError> add_main_part_relationship(WordDocument& document,
                                                                    std::string_view part_name,
                                                                    std::string_view rel_type,
                                                                    std::string_view content_type);

// A part related to the package, with a real id and a target without the leading "/".
// Errors: collect_taken_package_names, allocate_part_name, allocate_relationship_id.
[[nodiscard]] Result<std::string, DocumentError> ensure_package_part_with_relationship(
    WordDocument& document, const std::optional<std::string>& existing, std::string_view preferred,
    std::string_view rel_type, std::string_view content_type);

// The document-property parts; the returned name also becomes the document's part name.
[[nodiscard]] Result<std::string, DocumentError> ensure_core_properties_part(WordDocument& document);
[[nodiscard]] Result<std::string, DocumentError> ensure_app_properties_part(WordDocument& document);
[[nodiscard]] Result<std::string, DocumentError> ensure_custom_properties_part(WordDocument& document);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_PARTS_ENSURED_PARTS_H_
