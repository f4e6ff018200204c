// Byte spans in serialized story XML: the top-level elements of a fragment, the prefix
// of a story's root, the inner range of an owner element, an element's direct
// children of one name, and a content control's content swapped for another.
// Tested by tests/cpp/document/compare/comparison_xml_spans_test.cpp.
//
// A fragment is read inside a private scan root that binds the story's prefix to the
// Word namespace; offsets are into the fragment itself. Errors are the Other variant of
// DocumentError.
//
//   TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> items, top_level_element_spans(body, "w"));
#ifndef TAVRO_DOCUMENT_COMPARE_COMPARISON_XML_SPANS_H_
#define TAVRO_DOCUMENT_COMPARE_COMPARISON_XML_SPANS_H_

#include <cstddef>
#include <string>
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

// A text to put in place of the bytes a span covers.
struct SpanReplacement {
  XmlSpan span;
  std::string text;
};

// `text` with each span replaced by its replacement's text, in one pass. The spans must
// stand in increasing order without overlapping (equal empty spans insert in order).
// Linear in the text and the replacements.
std::string splice_span_replacements(std::string_view text, const std::vector<SpanReplacement>& replacements);

// The scan root's start tag with `prefix` bound to the Word namespace (an empty prefix
// makes it the default namespace, since "xmlns:" with no name is not XML).
std::string comparison_scan_root(std::string_view prefix);

// A fragment's offset in the wrapped text shifted back by the start tag's length,
// floored at 0.
inline size_t comparison_scan_unshift(size_t offset, size_t start_tag_length) {
  return offset > start_tag_length ? offset - start_tag_length : 0;
}

// The fragment's top-level elements in document order, except w:sectPr. Error:
// "comparison XML scan failed: {reader's text}".
[[nodiscard]] Result<std::vector<XmlSpan>, DocumentError> top_level_element_spans(std::string_view fragment,
                                                                                 std::string_view prefix);

// The prefix before ":{root_name}" at its first occurrence (possibly empty). Errors:
// "comparison {root} root has no prefix", "comparison {root} root has no start".
[[nodiscard]] Result<std::string, DocumentError> story_root_prefix(std::string_view xml, std::string_view root_name);

// From after the first '>' to the last "</{qualified name}>". Errors: "{name} source
// has no start tag", "... has no owner name", "... has no owner start", "... has no end
// tag".
[[nodiscard]] Result<XmlSpan, DocumentError> owner_inner_range(std::string_view xml, std::string_view name);

// The root element's direct children named exactly "w:{local_name}", read without
// namespaces. Error: "comparison XML scan failed: {reader's text}".
[[nodiscard]] Result<std::vector<XmlSpan>, DocumentError> find_child_element_spans(std::string_view xml,
                                                                                  std::string_view local_name);

// One direct child of an element: its span and its qualified name as written.
struct NamedXmlSpan {
  XmlSpan span;
  std::string name;
  friend bool operator==(const NamedXmlSpan&, const NamedXmlSpan&) = default;
};

// Every direct child of the root element, whatever its name, in document order, read
// without namespaces. Error: "comparison XML scan failed: {reader's text}".
[[nodiscard]] Result<std::vector<NamedXmlSpan>, DocumentError> direct_child_element_spans(std::string_view xml);

// The control with the content of its outermost w:sdtContent replaced. Errors:
// "serialized XML has no w:sdtContent start", "serialized XML has no w:sdtContent end".
[[nodiscard]] Result<std::string, DocumentError> replace_content_control_content(std::string_view control_xml,
                                                                                std::string_view content);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_COMPARISON_XML_SPANS_H_
