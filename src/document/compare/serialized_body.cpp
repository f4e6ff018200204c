// Tested by tests/cpp/document/compare/serialized_body_test.cpp.
#include "document/compare/serialized_body.h"

#include "core/str_cat.h"
#include "core/utf8.h"

namespace tavro::document {

namespace {

struct SerializedBodyBounds {
  size_t begin = 0;  // just after the start tag's '>'
  size_t end = 0;    // the start of the last "</w:body>"
};

Result<SerializedBodyBounds, DocumentError> serialized_body_bounds(std::string_view part) {
  TAVRO_TRY(require_comparison_utf8(part));
  const size_t open = part.find("<w:body");
  if (open == std::string_view::npos) return Err(DocumentError::other("serialized document has no w:body start"));
  const size_t gt = part.find('>', open);
  if (gt == std::string_view::npos) return Err(DocumentError::other("serialized document has no w:body start"));
  const size_t close = part.rfind("</w:body>");
  // A close before the start tag's end (or an empty-element body, whose only
  // "</w:body>" could sit nowhere sensible) has no content to address.
  if (close == std::string_view::npos || close < gt + 1) {
    return Err(DocumentError::other("serialized document has no w:body end"));
  }
  return SerializedBodyBounds{gt + 1, close};
}

}  // namespace

Result<void, DocumentError> require_comparison_utf8(std::string_view bytes) {
  auto valid = validate_utf8(bytes);
  if (!valid) return Err(DocumentError::other("comparison XML is not UTF-8: " + error_text(valid.error())));
  return {};
}

Result<std::string_view, DocumentError> extract_serialized_body(std::string_view part) {
  TAVRO_ASSIGN_OR_RETURN(SerializedBodyBounds bounds, serialized_body_bounds(part));
  return part.substr(bounds.begin, bounds.end - bounds.begin);
}

Result<std::string, DocumentError> splice_serialized_body(std::string_view part, std::string_view content) {
  TAVRO_ASSIGN_OR_RETURN(SerializedBodyBounds bounds, serialized_body_bounds(part));
  return str_cat({part.substr(0, bounds.begin), content, part.substr(bounds.end)});
}

}  // namespace tavro::document
