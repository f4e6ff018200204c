// Small story texts for the revision tests: a Word document root around a body
// fragment, and the resolution of one part's text under a selection.
#ifndef TAVRO_TESTS_CPP_DOCUMENT_REVISION_REVISION_TEST_XML_H_
#define TAVRO_TESTS_CPP_DOCUMENT_REVISION_REVISION_TEST_XML_H_

#include <string>
#include <string_view>

#include "core/result.h"
#include "core/str_cat.h"
#include "document/compare/revision_scan.h"
#include "document/compare/revision_selection.h"
#include "document/compare/revision_transform.h"
#include "document/document_error.h"

namespace tavro::document::revision_test {

inline constexpr std::string_view kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// "<w:document xmlns:w=...><w:body>{content}</w:body></w:document>".
inline std::string body_xml(std::string_view content) {
  return str_cat({"<w:document xmlns:w=\"", kWordNs, "\"><w:body>", content, "</w:body></w:document>"});
}

// The body content of a text that body_xml made, or the whole text otherwise.
inline std::string body_content(const std::string& xml) {
  const size_t open = xml.find("<w:body>");
  const size_t close = xml.rfind("</w:body>");
  if (open == std::string::npos || close == std::string::npos) return xml;
  return xml.substr(open + 8, close - open - 8);
}

struct ResolvedText {
  std::string text;  // the whole part, or the error's text
  size_t resolved = 0;
  bool ok = false;
};

inline ResolvedText resolve_text(std::string_view xml, bool reject,
                                 const RevisionSelection& selection = RevisionSelection::all()) {
  auto scan = scan_revision_elements(xml);
  if (!scan) return {error_text(scan.error()), 0, false};
  RevisionResolutionContext context{selection, reject, {}};
  auto out = resolve_part_revisions(*scan, context);
  if (!out) return {error_text(out.error()), 0, false};
  return {std::move(*out), context.resolved.size(), true};
}

// The body content after resolving a body fragment, or the error's text.
inline std::string resolve_body(std::string_view content, bool reject,
                                const RevisionSelection& selection = RevisionSelection::all()) {
  ResolvedText r = resolve_text(body_xml(content), reject, selection);
  return r.ok ? body_content(r.text) : r.text;
}

// A run of text, and a run of deleted text; `preserve` marks the text's spaces as kept.
inline std::string text_run(std::string_view text, bool preserve = false) {
  return str_cat({"<w:r><w:t", preserve ? " xml:space=\"preserve\">" : ">", text, "</w:t></w:r>"});
}
inline std::string deleted_run(std::string_view text, bool preserve = false) {
  return str_cat({"<w:r><w:delText", preserve ? " xml:space=\"preserve\">" : ">", text, "</w:delText></w:r>"});
}

// A revision element's opening tag with the three attributes.
inline std::string rev_open(std::string_view name, int id, std::string_view author = "A") {
  return str_cat({"<w:", name, " w:id=\"", std::to_string(id), "\" w:author=\"", author,
                  "\" w:date=\"2024-01-01T00:00:00Z\">"});
}
inline std::string rev_empty(std::string_view name, int id, std::string_view author = "A") {
  return str_cat({"<w:", name, " w:id=\"", std::to_string(id), "\" w:author=\"", author,
                  "\" w:date=\"2024-01-01T00:00:00Z\"/>"});
}

}  // namespace tavro::document::revision_test

#endif  // TAVRO_TESTS_CPP_DOCUMENT_REVISION_REVISION_TEST_XML_H_
