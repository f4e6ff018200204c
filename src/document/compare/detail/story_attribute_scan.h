// Every attribute of every start and empty-element tag of a story text, read under
// namespace resolution: what the id collection and the relationship descriptions of a
// comparison scan for. Tested through comparison_driver_test.cpp.
#ifndef TAVRO_DOCUMENT_COMPARE_DETAIL_STORY_ATTRIBUTE_SCAN_H_
#define TAVRO_DOCUMENT_COMPARE_DETAIL_STORY_ATTRIBUTE_SCAN_H_

#include <optional>
#include <string_view>
#include <utility>

#include "core/result.h"
#include "document/document_error.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"

namespace tavro::document::detail {

// `visit(reader, attribute)` returns nothing or a DocumentError, which stops the scan.
// Errors: "comparison XML scan failed: {}", an attribute's own error text, visit's.
template <class Visit>
[[nodiscard]] Result<void, DocumentError> scan_story_attributes(std::string_view story, Visit&& visit) {
  xml::NsReader reader(story);
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(DocumentError::other("comparison XML scan failed: " + xml::error_text(ev.error())));
    if (ev->is_eof()) return {};
    if (!ev->is_tag()) continue;
    xml::Attributes attributes(*ev);
    std::optional<DocumentError> failure;
    auto walked = xml::for_each_attribute(attributes, [&](const xml::Attribute& a) {
      if (failure) return;
      std::optional<DocumentError> visited = visit(std::as_const(reader), a);
      if (visited) failure = std::move(visited);
    });
    if (!walked) return Err(DocumentError::other(xml::error_text(walked.error())));
    if (failure) return Err(std::move(*failure));
  }
}

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_COMPARE_DETAIL_STORY_ATTRIBUTE_SCAN_H_
