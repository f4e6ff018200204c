// The main story as text: the content between the w:body start and end tags of a
// serialized main part, cut out and put back. Plain text searches over what the
// comparison writer produces (prefix w), no XML parsing.
// Tested by tests/cpp/document/compare/serialized_body_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string_view body, extract_serialized_body(part));
//   TAVRO_ASSIGN_OR_RETURN(std::string marked, splice_serialized_body(part, new_body));
#ifndef TAVRO_DOCUMENT_COMPARE_SERIALIZED_BODY_H_
#define TAVRO_DOCUMENT_COMPARE_SERIALIZED_BODY_H_

#include <string>
#include <string_view>

#include "core/result.h"
#include "document/document_error.h"

namespace tavro::document {

// Other "comparison XML is not UTF-8: {decoder's text}" for any text that is not UTF-8.
[[nodiscard]] Result<void, DocumentError> require_comparison_utf8(std::string_view bytes);

// The text between the '>' of the first "<w:body" and the last "</w:body>", borrowed
// from `part`. Errors: the UTF-8 one, "serialized document has no w:body start",
// "serialized document has no w:body end".
[[nodiscard]] Result<std::string_view, DocumentError> extract_serialized_body(std::string_view part);

// `part` with that content replaced by `content`; everything around it byte for byte.
// Errors: extract_serialized_body's.
[[nodiscard]] Result<std::string, DocumentError> splice_serialized_body(std::string_view part,
                                                                       std::string_view content);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_SERIALIZED_BODY_H_
