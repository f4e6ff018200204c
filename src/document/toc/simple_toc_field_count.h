// count_simple_toc_fields: the TOC fields of the serialized main part written as simple
// fields, which the rebuild leaves as they are and only reports. Only the simple fields
// the body reader models as fields of a numbered paragraph count.
// Tested by tests/cpp/document/toc/simple_toc_field_count_test.cpp.
//
// One pass over the XML (plus the content-control checks of story_element_tracking.h).
//
//   TAVRO_ASSIGN_OR_RETURN(uint64_t kept, count_simple_toc_fields(main_xml));
#ifndef TAVRO_DOCUMENT_TOC_SIMPLE_TOC_FIELD_COUNT_H_
#define TAVRO_DOCUMENT_TOC_SIMPLE_TOC_FIELD_COUNT_H_

#include <cstdint>
#include <string_view>

#include "core/result.h"
#include "document/document_error.h"

namespace tavro::document {

// Fails with Other "invalid table of contents XML: {}", the errors of the namespace
// declarations, content-control checks and attribute reads.
[[nodiscard]] Result<uint64_t, DocumentError> count_simple_toc_fields(std::string_view xml);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_TOC_SIMPLE_TOC_FIELD_COUNT_H_
