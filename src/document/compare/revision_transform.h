// The new text of one element of a scanned story part with the selected revisions
// accepted or rejected, and the small rules on tags that it applies.
// Tested by tests/cpp/document/revision/revision_transform_test.cpp.
//
// Text in, text out: an element that needs no change is copied from the source through
// its byte spans, so attribute order, quoting, white space and markup the system does
// not model survive exactly. Only what a selected revision touches is dropped (removed
// content, markers, property containers emptied by the resolution, tables that lose
// every row), unwrapped (kept content of an insertion or of a restored deletion, whose
// w:delText becomes w:t), replaced (rejected property changes) or rebuilt (paragraphs
// joined where a paragraph mark goes, revision_content_walk.h). Declarations of a
// dropped tag move onto the start tags of the content it held.
//
// Every step is one of the tasks of detail/revision_plan.h, run on an explicit stack:
// depth of the part costs heap, never C++ stack. Each element's text is produced once
// per call; untouched subtrees are copied whole.
//
//   RevisionResolutionContext context{RevisionSelection::all(), /*reject=*/false, {}};
//   TAVRO_ASSIGN_OR_RETURN(std::string root, transform_revision_element(scan, scan.root(), context, false, {}));
#ifndef TAVRO_DOCUMENT_COMPARE_REVISION_TRANSFORM_H_
#define TAVRO_DOCUMENT_COMPARE_REVISION_TRANSFORM_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/compare/detail/revision_plan.h"
#include "document/compare/revision_scan.h"
#include "document/compare/revision_selection.h"
#include "document/document_error.h"

namespace tavro::document {

// Errors (the Other variant): "property owner XML has no start element", "revision XML
// transformation failed: {}", "paragraph mark removal requires an adjacent paragraph",
// "cannot remove the final paragraph mark", and those of revision_property_changes.h.
// The first failure anywhere in the element ends the call.
[[nodiscard]] Result<std::string, DocumentError> transform_revision_element(const RevisionScan& scan, uint32_t element,
                                                                            RevisionResolutionContext& context,
                                                                            bool restoring,
                                                                            const InheritedDeclarations& extra);

// The part's text with its root transformed: the bytes before and after the root are
// kept as they are. The context's resolved set tells what was resolved.
[[nodiscard]] Result<std::string, DocumentError> resolve_part_revisions(const RevisionScan& scan,
                                                                        RevisionResolutionContext& context);

// `list` with each of `own` replacing the entry of the same prefix in place, or
// appended when its prefix is new.
std::vector<RevisionNamespaceDeclaration> merge_namespace_declarations(std::span<const RevisionNamespaceDeclaration> list,
                                                               std::span<const RevisionNamespaceDeclaration> own);
// The shared form: `list` itself when `own` is empty.
InheritedDeclarations merge_inherited_declarations(const InheritedDeclarations& list,
                                                   std::span<const RevisionNamespaceDeclaration> own);

// The tag with the entries of `extra` whose prefix `own` does not declare, inserted
// before its closing "/>" or ">" (at its end when it has no '>').
std::string redeclare_namespaces(std::string_view tag, std::span<const RevisionNamespaceDeclaration> own,
                                 std::span<const RevisionNamespaceDeclaration> extra);

// A w:delText start or end tag renamed to w:t (the first occurrence of `qualified_name`
// replaced by the prefix, a colon and "t"; by "t" alone without a prefix).
std::string rename_deleted_text_tag(std::string_view tag, std::string_view qualified_name);

// Errors: "property owner XML has no start element", "revision XML transformation
// failed: {}". Namespace declarations count as attributes.
[[nodiscard]] Result<bool, DocumentError> start_tag_has_attributes(std::string_view start_tag);

// The selected content revisions that govern an element: among the children of a run's
// first w:rPr, a row's first w:trPr, or a w:numPr's own children; none for others.
std::vector<uint32_t> selected_markers(const RevisionScan& scan, uint32_t element, const RevisionResolutionContext& context);
// The element or one of its descendants is a selected content revision.
bool contains_selected_marker(const RevisionScan& scan, uint32_t element, const RevisionResolutionContext& context);

// Whether the selection takes away content somewhere in `element`'s subtree: a selected
// deletion or move source when accepting, insertion or move destination when rejecting.
bool contains_selected_removal(const RevisionScan& scan, uint32_t element, const RevisionResolutionContext& context);
// The table has rows (also inside row-level content controls, not in nested tables) and
// each of them carries a selected marker of a removing kind in its w:trPr.
bool table_loses_all_rows(const RevisionScan& scan, uint32_t table, const RevisionResolutionContext& context);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_REVISION_TRANSFORM_H_
