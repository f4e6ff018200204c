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
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "document/compare/comparison_xml_spans.h"
#include "document/document_error.h"

namespace tavro::document {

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

// The namespace of the private index markers that stand in for cut-out hosts.
inline constexpr std::string_view kTextBoxMarkerNamespace = "urn:tavro:comparison:private";

// "<tavrocmp:{name} xmlns:tavrocmp=\"urn:tavro:comparison:private\" tavrocmp:index=\"{index}\"/>".
std::string text_box_index_marker(std::string_view marker_name, size_t index);

struct IndexMarkedFragment {
  std::string marked;              // the fragment with each host replaced by its marker
  std::vector<std::string> hosts;  // the cut-out host texts, in document order
};

// Every text-box host replaced by an index marker (0 for the first host). Errors: the
// span scans'.
[[nodiscard]] Result<IndexMarkedFragment, DocumentError> comparison_index_marker(std::string_view fragment,
                                                                                std::string_view prefix,
                                                                                std::string_view marker_name);

// Each host with its w:txbxContent elements (found with the prefix "w") replaced by
// "<owner/>": what must not change when only text-box content may.
[[nodiscard]] Result<std::vector<std::string>, DocumentError> text_box_host_shells(
    std::string_view fragment, const std::vector<XmlSpan>& content_spans);

// Whether the fragment holds an element of the private marker namespace with that
// local name. Error: "comparison XML scan failed: {}".
[[nodiscard]] Result<bool, DocumentError> private_marker_present(std::string_view fragment, std::string_view prefix,
                                                                 std::string_view local_name);

// "textBoxHost{n}" with the smallest n that neither fragment uses as a marker name.
[[nodiscard]] Result<std::string, DocumentError> fresh_text_box_marker_name(std::string_view first,
                                                                           std::string_view second,
                                                                           std::string_view prefix);

// Per content span: the ordinal of its run among the runs met so far and its index
// among the text boxes of that run, both from 0. Errors: enclosing_run_span's.
[[nodiscard]] Result<std::vector<std::pair<size_t, size_t>>, DocumentError> text_box_labels(
    std::string_view fragment, const std::vector<XmlSpan>& content_spans);

// Each host with its content spans replaced, in order, by the replacements (one per
// content span of the fragment). Error: "comparison could not correlate nested
// text-box owners" when the hosts' spans do not use up the replacements exactly.
[[nodiscard]] Result<std::vector<std::string>, DocumentError> rebuild_text_box_hosts(
    std::string_view fragment, const std::vector<XmlSpan>& content_spans, const std::vector<std::string>& replacements,
    std::string_view prefix);

// The markers named `marker_name` in `compared` replaced, in document order, by the host
// texts. Error: "comparison lost an ignored text-box subtree at {location}" when their
// numbers differ; "comparison XML scan failed: {}".
[[nodiscard]] Result<void, DocumentError> restore_text_box_hosts(std::string& compared,
                                                                 const std::vector<std::string>& hosts,
                                                                 std::string_view prefix, std::string_view marker_name,
                                                                 std::string_view location);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_TEXT_BOX_HOSTS_H_
