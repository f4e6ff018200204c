// Tested by tests/cpp/document/save/serialize_document_test.cpp.
#include "document/save/detail/ensure_bundle_part.h"

#include <utility>

#include "core/str_cat.h"
#include "document/parts/ensured_parts.h"

namespace tavro::document::detail {

// Runs ensure_main_related_part for one part and keeps the name it returns; a failure becomes an
// Other error opening with the caller's label, so a `what` of "styles" gives "styles relationship
// allocation failed: " and then the inner text.
DocumentError relationship_allocation_failed(std::string_view what, const DocumentError& inner) {
  return DocumentError::other(str_cat({what, " relationship allocation failed: ", error_text(inner)}));
}

Result<void, DocumentError> ensure_bundle_part(WordDocument& document, std::optional<std::string>& part_name,
                                               std::string_view preferred, std::string_view rel_type,
                                               std::string_view content_type, std::string_view what) {
  auto name = ensure_main_related_part(document, part_name, preferred, rel_type, content_type);
  if (!name) return Err(relationship_allocation_failed(what, name.error()));
  // Reached only on success, so a failed call returns before this assignment.
  part_name = std::move(*name);
  return Ok{};
}

}  // namespace tavro::document::detail
