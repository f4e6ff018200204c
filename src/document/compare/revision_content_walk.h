// The content of an element with each child replaced by its transformation, and the
// joining of paragraphs whose paragraph mark a resolution removes.
// Tested by tests/cpp/document/revision/revision_content_walk_test.cpp.
//
// Text between the children (white space, comments, text) is copied. A paragraph whose
// w:pPr/w:rPr holds a selected marker of a removing kind (a deleted mark on accept, an
// inserted one on reject) is joined with the paragraphs after it, up to and including
// the first whose mark stays: the joined paragraph has the first one's start tag, the
// last one's properties and end tag, and the inline content of all of them in order;
// the text that stood between them moves before it. Empty range markers (bookmark,
// comment range, permission, proofing) between them are passed: starts go before the
// joined paragraph, the others after it. A run with no paragraph after it to join,
// whose whole content goes as well, and which stands in a body, follows a paragraph,
// table or content control (past range markers) or ends at a table or content control,
// goes whole (its markers stay). Joining is
// among siblings, so it works alike in a body, a cell, a content control, a header, a
// note or a comment.
#ifndef TAVRO_DOCUMENT_COMPARE_REVISION_CONTENT_WALK_H_
#define TAVRO_DOCUMENT_COMPARE_REVISION_CONTENT_WALK_H_

#include <cstdint>
#include <string>

#include "core/result.h"
#include "document/compare/detail/revision_plan.h"
#include "document/compare/revision_scan.h"
#include "document/compare/revision_selection.h"
#include "document/document_error.h"

namespace tavro::document {

// Errors (the Other variant): "cannot remove the final paragraph mark" (a paragraph
// whose mark goes is its parent's last child), "paragraph mark removal requires an
// adjacent paragraph" (the next sibling past any range markers is no paragraph), unless
// the run goes whole; the children's failures.
[[nodiscard]] Result<std::string, DocumentError> keep_element_content(const RevisionScan& scan, uint32_t element,
                                                                      RevisionResolutionContext& context,
                                                                      bool restoring,
                                                                      const InheritedDeclarations& extra);

// The paragraph's first w:pPr's first w:rPr holds a selected content revision of a
// removing kind for the mode.
bool paragraph_mark_removed(const RevisionScan& scan, uint32_t paragraph, const RevisionResolutionContext& context);

// Transforms every child for its resolutions and failures; the text is dropped.
[[nodiscard]] Result<void, DocumentError> transform_children_discarding(const RevisionScan& scan, uint32_t element,
                                                                        RevisionResolutionContext& context);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_REVISION_CONTENT_WALK_H_
