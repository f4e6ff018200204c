// Where text boxes sit in serialized story XML: the w:txbxContent elements that hold a
// text box's own story, the run that encloses an offset, and the hosts (the direct
// children of a run, a drawing, a VML picture or a markup-compatibility choice) that
// contain text-box content. Text and byte offsets only; no model is built.
// Tested by tests/cpp/document/revision/text_box_hosts_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> boxes, text_box_content_spans(story, "w"));
#ifndef TAVRO_DOCUMENT_COMPARE_TEXT_BOX_HOSTS_H_
#define TAVRO_DOCUMENT_COMPARE_TEXT_BOX_HOSTS_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"

namespace tavro::document {

// The start of an element's start tag (or empty-element tag) to the end of its end tag.
struct XmlSpan {
  size_t begin = 0;
  size_t end = 0;
  friend bool operator==(const XmlSpan&, const XmlSpan&) = default;
};

// The w:txbxContent elements of a fragment whose Word prefix is `prefix`, read inside a
// private wrapper that binds that prefix to the Word namespace, in the order of their
// ends (document order unless text boxes nest). Error: "comparison XML scan failed: {}".
[[nodiscard]] Result<std::vector<XmlSpan>, DocumentError> text_box_content_spans(std::string_view fragment,
                                                                                std::string_view prefix);

// The innermost run element (local part "r", any prefix, no namespace resolution) that
// encloses `offset`. Errors: "complex field XML is unbalanced", "complex field boundary
// has no owning run", "comparison XML scan failed: {}".
[[nodiscard]] Result<XmlSpan, DocumentError> enclosing_run_span(std::string_view fragment, size_t offset);

// One host per text box, or one for the text boxes of the same host in a row (a
// markup-compatibility choice and its fallback). Errors: enclosing_run_span's, "text-box
// subtree has no run-child host", "comparison XML scan failed: {}".
[[nodiscard]] Result<std::vector<XmlSpan>, DocumentError> text_box_host_spans(std::string_view fragment,
                                                                             const std::vector<XmlSpan>& content_spans);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_TEXT_BOX_HOSTS_H_
