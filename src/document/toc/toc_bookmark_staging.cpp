// Tested by tests/cpp/document/toc/toc_bookmark_staging_test.cpp.
#include "document/toc/toc_bookmark_staging.h"

#include <map>

#include "document/toc/paragraph_content_ranges.h"

namespace tavro::document {

// Splices bookmark tags into a copy of the package XML. Insertion texts are first gathered in a
// map keyed by byte offset into the input, planned bookmarks before the ends of crossing ones, and
// then written in a single pass. Plan keys index the paragraph content ranges and are checked
// before anything is gathered. The offsets in both scope lists must belong to this same XML.
Result<std::string, DocumentError> stage_toc_bookmarks(std::string_view xml, const TocBookmarkPlan& plan,
                                                       const std::vector<CrossingBookmark>& crossing,
                                                       const std::vector<TocFieldScope>& scopes,
                                                       const std::vector<TocFieldScope>& rebuilt) {
  TAVRO_ASSIGN_OR_RETURN(const auto ranges, collect_paragraph_content_ranges(xml));
  for (const auto& [paragraph, assignment] : plan)
    if (paragraph >= ranges.size())
      return Err(DocumentError::other("table of contents source paragraph was not found in package XML"));
  std::map<size_t, std::string> insertions;
  for (const auto& [i, assignment] : plan) {
    if (!assignment.staged) continue;
    std::optional<size_t> last_end;
    std::optional<size_t> first_begin;
    for (const TocFieldScope& s : rebuilt) {
      if (s.end_paragraph == i && (!last_end || s.end_marker_end > *last_end)) last_end = s.end_marker_end;
      if (s.begin_paragraph == i && (!first_begin || s.begin_run_offset < *first_begin)) first_begin = s.begin_run_offset;
    }
    // With content from 100 to 400, one rebuilt field ending at 180 and another beginning at 300,
    // the bookmark covers 180 to 300. A rebuilt field lying wholly in the paragraph makes start
    // exceed end, which is refused.
    const size_t start = last_end ? *last_end : ranges[i].start;
    const size_t end = first_begin ? *first_begin : ranges[i].end;
    if (start > end)
      return Err(DocumentError::other("table of contents source bookmark has no unowned paragraph range"));
    // Behind a rebuilt field's end marker the start is written with its new result.
    if (!last_end) insertions[start] += toc_bookmark_start_text(assignment.id, assignment.name);
    insertions[end] += toc_bookmark_end_text(assignment.id);
  }
  std::map<size_t, std::vector<int32_t>> repairs;
  for (const CrossingBookmark& c : crossing) {
    if (c.start_inside) continue;
    if (c.field_index >= scopes.size())
      return Err(DocumentError::other("table of contents bookmark repair owner was not found"));
    repairs[scopes[c.field_index].begin_run_offset].push_back(c.id);
  }
  // Ids were gathered in the order of their starts, so closing them backwards nests the tags: 4
  // and 7 are closed as 7, then 4.
  for (const auto& [offset, ids] : repairs)
    for (size_t k = ids.size(); k-- > 0;) insertions[offset] += toc_bookmark_end_text(ids[k]);
  std::string out(xml);
  // Working from the highest offset down keeps the lower offsets valid while the string grows.
  for (auto it = insertions.rbegin(); it != insertions.rend(); ++it) out.insert(it->first, it->second);
  return out;
}

}  // namespace tavro::document
