// A paired paragraph written with its differences as revisions, and the reassembly of
// marked runs into the base paragraph's XML so that everything the marking did not
// touch (start tag, hyperlink tags, bookmarks, comment markers, retained fragments)
// stays as the base has it. The paragraph's boundary structure cannot be revised:
// it must correspond on both sides, or the comparison fails.
// Tested by tests/cpp/document/compare/paragraph_marks_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string p,
//                          mark_paragraph_pair(base, edited, base_xml, "body/paragraph[3]", context, diags));
#ifndef TAVRO_DOCUMENT_COMPARE_PARAGRAPH_MARKS_H_
#define TAVRO_DOCUMENT_COMPARE_PARAGRAPH_MARKS_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "document/compare/comparison_unit.h"
#include "document/compare/comparison_xml_spans.h"
#include "document/compare/revision_markup.h"
#include "document/compare/signature_alignment.h"
#include "document/document_error.h"
#include "oxml/body/paragraph.h"

namespace tavro::document {

// The w:r and w:fldSimple elements whose parent is the w:p, and the w:r elements of its
// own w:hyperlink children, in order of start: the n-th stands for the n-th run of the
// model (what a hyperlink holds inside a hyperlink is no run of it). Error: "comparison XML scan
// failed: {}".
[[nodiscard]] Result<std::vector<XmlSpan>, DocumentError> paragraph_run_owner_spans(std::string_view paragraph_xml);

// The base paragraph's XML (or the base serialized) with `properties` in place of its
// w:pPr and its run owners replaced by `run_texts`. Errors: "paragraph XML has no
// start", "comparison expected {n} paragraph run owners, found {m}", the scans'.
[[nodiscard]] Result<std::string, DocumentError> reassemble_run_marked_paragraph(
    const oxml::CT_P& base, std::optional<std::string_view> base_xml, std::string_view properties,
    std::span<const std::string> run_texts);

// The same for unit segments: each segment's text goes where its first base unit's run
// stood, a segment of the edited side alone after the inline content controls that
// stand before its run; a run unchanged and unsplit on both sides is copied byte for
// byte; the inline content controls are then marked pairwise. Errors: "comparison could not correlate
// granular run owners at {}", "serialized paragraph has no end", "comparison could not
// correlate granular content controls at {}", the markers'.
[[nodiscard]] Result<std::string, DocumentError> reassemble_unit_marked_paragraph(
    const oxml::CT_P& base, const oxml::CT_P& edited, std::optional<std::string_view> base_xml,
    std::span<const ComparisonUnit> base_units, std::span<const ComparisonUnit> edited_units,
    std::span<const AlignmentEntry> first_entries, std::span<const std::string> segment_texts,
    std::string_view properties, std::string_view location, RevisionWriteContext& context,
    std::vector<ComparisonDiagnostic>& diagnostics);

std::vector<std::string> hyperlink_signatures(const oxml::CT_P& paragraph, const ComparisonOptions& options);
std::vector<std::string> run_signatures(std::span<const oxml::CT_R> runs, const ComparisonOptions& options);
// The place of each inline content control: its run position and its fragment index.
std::vector<std::pair<size_t, size_t>> content_control_anchors(const oxml::CT_P& paragraph);
// The properties without numbering and change records, for the formatting diagnostic.
std::optional<oxml::CT_PPr> paragraph_properties_for_diagnostics(const oxml::CT_PPr* properties);

// One text per run index below the smaller run count: the base run's XML when the two
// runs are identical, else mark_matched_run_pair's. Error: the pair marking's.
[[nodiscard]] Result<std::vector<std::string>, DocumentError> mark_parallel_runs(
    const oxml::CT_P& base, const oxml::CT_P& edited, std::optional<std::string_view> base_xml,
    std::span<const XmlSpan> owner_spans, std::string_view location, RevisionWriteContext& context,
    std::vector<ComparisonDiagnostic>& diagnostics);

// False exactly when mark_paragraph_pair would refuse the pair for its boundary
// structures (hyperlinks, comment ranges, bookmarks, retained fragments, inline
// control positions, and under plain options the paragraph properties, of a pair whose
// content changed) or for a field its run alignment leaves on one side or pairs with
// something unequal. Callers that can write such a pair as a deletion and an insertion
// instead ask this first.
bool paragraph_pair_revisable(const oxml::CT_P& base, const oxml::CT_P& edited, const ComparisonOptions& options);

// The paired paragraph's new XML. Inline content controls stay where the base has them:
// the runs (or units) between two controls are aligned with those the other side holds
// there, never across one. Errors: "comparison cannot revise paragraph boundary
// structures at {}", the correlation failures, the field guard's, the markers'.
[[nodiscard]] Result<std::string, DocumentError> mark_paragraph_pair(const oxml::CT_P& base,
                                                                    const oxml::CT_P& edited,
                                                                    std::optional<std::string_view> base_xml,
                                                                    std::string_view location,
                                                                    RevisionWriteContext& context,
                                                                    std::vector<ComparisonDiagnostic>& diagnostics);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_PARAGRAPH_MARKS_H_
