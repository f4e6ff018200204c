// The ids of a story that only pair elements or tell them apart, renamed by order of
// first appearance, so that the round-trip check of a comparison compares what they
// pair rather than which number was picked. A changed paragraph written as a deleted
// and an inserted copy gives the inserted copy's bookmarks and drawings fresh ids (the
// format wants them unique), so accepting every revision gives the edited story with
// other numbers in those places.
// Tested by tests/cpp/document/compare/comparison_driver_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string text, canonical_pairing_ids(part_text));
#ifndef TAVRO_DOCUMENT_COMPARE_SNAPSHOT_IDS_H_
#define TAVRO_DOCUMENT_COMPARE_SNAPSHOT_IDS_H_

#include <string>
#include <string_view>

#include "core/result.h"
#include "document/document_error.h"

namespace tavro::document {

// The story with the w:id of every w:bookmarkStart and w:bookmarkEnd, and the id of
// every wp:docPr, replaced by the ordinal of its value among the values met so far of
// its kind (a start and its end keep sharing one; duplicates stay duplicates). Bookmark
// ids met only on markers that stand among a story's own items (children of w:body,
// w:hdr, w:ftr, w:footnote, w:endnote, w:comment) are numbered after all others: the
// check leaves those markers out, so one kept on a single side must not renumber the
// rest. Linear in the text, with a map of the ids. Errors: "comparison XML scan failed: {}", an attribute's own error text.
[[nodiscard]] Result<std::string, DocumentError> canonical_pairing_ids(std::string_view story);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_SNAPSHOT_IDS_H_
