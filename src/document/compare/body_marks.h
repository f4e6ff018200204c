// One story body marked whole: the base and edited block items aligned by signature,
// unchanged items copied from the base XML, paired items handed to the marker of their
// kind, items on one side only inserted or deleted, and a deleted item that reappears
// elsewhere with the same signature written as a move.
// Tested by tests/cpp/document/compare/body_marks_test.cpp.
//
//   ComparisonSource source{body_xml, spans};
//   TAVRO_ASSIGN_OR_RETURN(std::string body,
//                          mark_body_revisions(base.body, edited.body, "body", source, context, diagnostics));
#ifndef TAVRO_DOCUMENT_COMPARE_BODY_MARKS_H_
#define TAVRO_DOCUMENT_COMPARE_BODY_MARKS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/compare/comparison_xml_spans.h"
#include "document/compare/revision_markup.h"
#include "document/document_error.h"
#include "oxml/body/document_part.h"

namespace tavro::document {

// The base XML of a story body (UTF-8) and one span per base block item, as
// top_level_element_spans gives them (a final w:sectPr has none).
struct ComparisonSource {
  std::string_view xml;
  std::vector<XmlSpan> spans;
};

// Whether a retained block is a range marker that holds no content: one empty
// w:bookmarkStart, w:bookmarkEnd, w:commentRangeStart, w:commentRangeEnd, w:permStart,
// w:permEnd or w:proofErr element (surrounding whitespace allowed), named with the w
// prefix as the body writer writes it. No revision can carry such a marker, so one on
// a single side is kept where it stands (see mark_body_revisions) and the round-trip
// check of the stories leaves these markers out.
bool is_body_range_marker(const oxml::RawXml& raw);

// The text that replaces the base story body's content: the items, then the final
// section properties. A paired paragraph that mark_paragraph_pair cannot revise
// (paragraph_pair_revisable), or of which one side ends a section and the other does
// not or names other headers and footers there or holds other retained section
// children (printer settings), is written as the deletion of the base
// paragraph followed by the insertion of the edited one. A range marker (is_body_range_marker) on one side only is copied
// as it is: a deleted one stays, an inserted one is added, unless the same marker is
// deleted elsewhere in the story, which then stays in its base place alone. Errors:
// "comparison cannot insert an unmatched content-control or opaque body node" (any
// other retained block, or a content control), "comparison cannot delete ...", "comparison cannot replace unlike
// body structures at {}", "comparison source span is invalid at {}[{}]", "comparison
// source spans do not match related-story owners", "comparison related-story owner
// order is not monotonic", "comparison section properties overlap body content",
// "comparison XML scan failed: {}", and the markers' and writers' failures.
[[nodiscard]] Result<std::string, DocumentError> mark_body_revisions(const oxml::CT_Body& base,
                                                                    const oxml::CT_Body& edited,
                                                                    std::string_view location,
                                                                    const std::optional<ComparisonSource>& source,
                                                                    RevisionWriteContext& context,
                                                                    std::vector<ComparisonDiagnostic>& diagnostics);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_BODY_MARKS_H_
