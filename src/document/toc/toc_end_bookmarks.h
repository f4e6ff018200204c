// Bookmarks that cross a rebuilt table-of-contents result: found before the result is
// replaced, their starts re-emitted behind the new entries, and moved after the page
// numbers are in from in front of the end marker's run to just behind it, outside the
// result, so that a later rebuild does not delete them.
// Tested by tests/cpp/document/toc/toc_end_bookmarks_test.cpp.
//
// Linear in the bookmarks and scopes, plus one search per repaired field.
//
//   auto crossing = find_crossing_bookmarks(bookmarks, scopes, options);
//   auto starts = build_end_bookmark_starts(scopes, options, plan, crossing);
#ifndef TAVRO_DOCUMENT_TOC_TOC_END_BOOKMARKS_H_
#define TAVRO_DOCUMENT_TOC_TOC_END_BOOKMARKS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/field/toc_switches.h"
#include "document/toc/toc_field_scope.h"
#include "document/toc/toc_result_paragraphs.h"
#include "document/toc/toc_source_bookmarks.h"

namespace tavro::document {

struct CrossingBookmark {
  std::string name;
  size_t field_index = 0;  // the scope holding its inside end
  int32_t id = 0;
  bool start_inside = false;  // the start inside the result, the end beyond it
  friend bool operator==(const CrossingBookmark&, const CrossingBookmark&) = default;
};

// "<w:bookmarkStart w:id=\"{id}\" w:name=\"{name}\"/>", the name escaped.
std::string toc_bookmark_start_text(int32_t id, std::string_view name);
// "<w:bookmarkEnd w:id=\"{id}\"/>".
std::string toc_bookmark_end_text(int32_t id);

// The bookmarks with exactly one end inside the result of a field being rebuilt, in
// the order of their starts.
std::vector<CrossingBookmark> find_crossing_bookmarks(const TocSourceBookmarks& bookmarks,
                                                      const std::vector<TocFieldScope>& scopes,
                                                      const std::vector<std::optional<TocOptions>>& options);

// For each scope, the starts its new result re-emits in front of its end marker: the
// crossing bookmarks that start inside it, then the staged bookmark of its end
// paragraph (carried by the field whose end marker comes last in that paragraph).
std::vector<std::string> build_end_bookmark_starts(const std::vector<TocFieldScope>& scopes,
                                                   const std::vector<std::optional<TocOptions>>& options,
                                                   const TocBookmarkPlan& plan,
                                                   const std::vector<CrossingBookmark>& crossing);

// Moves each scope's re-emitted starts to just behind its end marker's run. Fails with
// Other "table of contents end bookmark owner was not retained", "... boundaries are
// invalid", "... start was not uniquely staged", "... start crosses its field boundary"
// and "table of contents end bookmark repairs overlap".
[[nodiscard]] Result<std::string, DocumentError> repair_toc_end_bookmarks(std::string_view xml,
                                                                        const std::vector<TocFieldScope>& scopes,
                                                                        const std::vector<std::string>& starts);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_TOC_TOC_END_BOOKMARKS_H_
