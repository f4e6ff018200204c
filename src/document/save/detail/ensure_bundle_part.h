// The ensure of a part related to the main part as both ends of the save run it: the
// name returned becomes the document's part name, and a failure names the part.
#ifndef TAVRO_DOCUMENT_SAVE_DETAIL_ENSURE_BUNDLE_PART_H_
#define TAVRO_DOCUMENT_SAVE_DETAIL_ENSURE_BUNDLE_PART_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document::detail {

// ensure_main_related_part with `part_name` as the existing name; on success the name
// is stored in `part_name`. Error: Other "{what} relationship allocation failed: {}"
// with the inner error's text.
[[nodiscard]] Result<void, DocumentError> ensure_bundle_part(WordDocument& document,
                                                            std::optional<std::string>& part_name,
                                                            std::string_view preferred, std::string_view rel_type,
                                                            std::string_view content_type, std::string_view what);

// The Other error "{what} relationship allocation failed: {inner's text}".
DocumentError relationship_allocation_failed(std::string_view what, const DocumentError& inner);

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_SAVE_DETAIL_ENSURE_BUNDLE_PART_H_
