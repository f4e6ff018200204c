// stage_toc_bookmarks: the planned _Toc bookmarks written around their source
// paragraphs, outside the table-of-contents fields about to be rewritten, and the ends
// of bookmarks that end inside a rebuilt result closed just before its field.
// Tested by tests/cpp/document/toc/toc_bookmark_staging_test.cpp.
//
// One content-range pass over the XML, then one splice of every insertion.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string staged, stage_toc_bookmarks(xml, plan, crossing, scopes, rebuilt));
#ifndef TAVRO_DOCUMENT_TOC_TOC_BOOKMARK_STAGING_H_
#define TAVRO_DOCUMENT_TOC_TOC_BOOKMARK_STAGING_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/toc/toc_end_bookmarks.h"
#include "document/toc/toc_field_scope.h"
#include "document/toc/toc_result_paragraphs.h"

namespace tavro::document {

// Fails with Other "table of contents source paragraph was not found in package XML",
// "table of contents source bookmark has no unowned paragraph range", "table of
// contents bookmark repair owner was not found", and the content-range errors.
[[nodiscard]] Result<std::string, DocumentError> stage_toc_bookmarks(std::string_view xml, const TocBookmarkPlan& plan,
                                                                   const std::vector<CrossingBookmark>& crossing,
                                                                   const std::vector<TocFieldScope>& scopes,
                                                                   const std::vector<TocFieldScope>& rebuilt);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_TOC_TOC_BOOKMARK_STAGING_H_
