// Property changes under resolution: a w:rPrChange, w:pPrChange, w:tblPrChange or
// w:sectPrChange records the previous properties of its owner (w:rPr, w:pPr, w:tblPr,
// w:sectPr) inside the current ones. Accepting one drops the record; rejecting one
// replaces the whole owner by the prior element, into which the owner's children that
// bear revisions are carried over, so markers and unselected changes survive.
// Tested by tests/cpp/document/revision/revision_property_changes_test.cpp.
#ifndef TAVRO_DOCUMENT_COMPARE_REVISION_PROPERTY_CHANGES_H_
#define TAVRO_DOCUMENT_COMPARE_REVISION_PROPERTY_CHANGES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"
#include "document/compare/detail/revision_plan.h"
#include "document/compare/revision_scan.h"
#include "document/compare/revision_selection.h"
#include "document/document_error.h"

namespace tavro::document {

// A selected change of an owner and the prior element inside it.
struct PropertyChangePair {
  uint32_t change = 0;
  uint32_t prior = 0;
  friend bool operator==(const PropertyChangePair&, const PropertyChangePair&) = default;
};

// The one child of the change: the prior element named for its kind. Errors: "selected
// property revision requires exactly one prior w:{name} value" (no child or several),
// "selected property revision requires a prior w:{name} value" (one of another name or
// namespace).
[[nodiscard]] Result<uint32_t, DocumentError> find_prior_properties(const RevisionScan& scan, uint32_t change,
                                                                    RevisionElementKind kind);

// The owner's selected changes of its own kind with their prior elements, in order;
// empty for an element that owns no property changes. Errors: find_prior_properties'.
[[nodiscard]] Result<std::vector<PropertyChangePair>, DocumentError> selected_property_changes(
    const RevisionScan& scan, uint32_t owner, const RevisionResolutionContext& context);

// The owner's children that bear revisions (revision elements, foreign elements,
// malformed change or marker records, elements with a revision below), transformed,
// `skip` left out; the ordinary current properties are dropped.
[[nodiscard]] Result<std::string, DocumentError> kept_owner_children(const RevisionScan& scan, uint32_t owner,
                                                                     const std::vector<uint32_t>& skip,
                                                                     RevisionResolutionContext& context,
                                                                     const InheritedDeclarations& extra);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_REVISION_PROPERTY_CHANGES_H_
