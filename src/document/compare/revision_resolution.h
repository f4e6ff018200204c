// Accepting or rejecting tracked revisions in a whole document, by text: a copy is
// serialized to its package, the XML of the main part and of every related story part
// (headers, footers, comments, footnotes, endnotes) is transformed, the changed parts
// are put back, the copy is reloaded from its package and only then installed.
// Tested by tests/cpp/document/revision/revision_resolution_test.cpp.
//
// Comparison proves its marks with it: a copy with everything accepted must give the
// edited document and a copy with everything rejected the base.
//
//   TAVRO_ASSIGN_OR_RETURN(size_t n, resolve_document_revisions(doc, /*reject=*/false, RevisionSelection::all()));
#ifndef TAVRO_DOCUMENT_COMPARE_REVISION_RESOLUTION_H_
#define TAVRO_DOCUMENT_COMPARE_REVISION_RESOLUTION_H_

#include <cstddef>
#include <string>
#include <vector>

#include "core/result.h"
#include "document/compare/revision_selection.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document {

// The number of revision elements resolved over all parts. Above zero, `document` has
// been replaced by the resolved copy; at zero it is left as it was. Every failure
// leaves it untouched. Errors: serialization's; "missing revision story part {name}";
// the scan's and the transformation's (Other, with their messages); the Oxml variant
// when the resolved main part does not read or cannot be written back; "resolved
// revision count overflowed"; the reload's.
[[nodiscard]] Result<size_t, DocumentError> resolve_document_revisions(WordDocument& document, bool reject,
                                                                       const RevisionSelection& selection);

// The related story parts of a serialized copy (collect_related_story_parts with
// nothing ignored), part names only, in their order. Errors: the collection's.
[[nodiscard]] Result<std::vector<std::string>, DocumentError> list_revision_story_parts(const WordDocument& copy);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_REVISION_RESOLUTION_H_
