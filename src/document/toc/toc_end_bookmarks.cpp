// Tested by tests/cpp/document/toc/toc_end_bookmarks_test.cpp.
#include "document/toc/toc_end_bookmarks.h"

#include <algorithm>

#include "core/str_cat.h"
#include "document/toc/toc_page_resolution.h"
#include "xml/writer.h"

namespace tavro::document {
namespace {

// Finds bookmarks with one end inside a field result that is about to be replaced, builds the
// start tags the new result must carry, and later moves those tags behind the field's end marker.
// The crossing list feeds the start texts, one string per scope, and the repair step searches for
// exactly those strings, so they must appear unchanged in the XML it receives. Scope offsets are
// byte positions in that XML, so the repair needs scopes collected from it and in the same order
// as the strings. Each repair is gathered as a replacement of one byte range before the output is
// touched.
struct Move {
  size_t start = 0;
  size_t end = 0;
  std::string text;
};

}  // namespace

std::string toc_bookmark_start_text(int32_t id, std::string_view name) {
  std::string out = str_cat({"<w:bookmarkStart w:id=\"", std::to_string(id), "\" w:name=\""});
  xml::append_escaped_attribute(out, name);
  return out + "\"/>";
}

std::string toc_bookmark_end_text(int32_t id) { return str_cat({"<w:bookmarkEnd w:id=\"", std::to_string(id), "\"/>"}); }

std::vector<CrossingBookmark> find_crossing_bookmarks(const TocSourceBookmarks& bookmarks,
                                                      const std::vector<TocFieldScope>& scopes,
                                                      const std::vector<std::optional<TocOptions>>& options) {
  // Gives the first field with options whose result holds the offset. The range is half-open, so
  // an offset at the end marker's start counts as outside, as does one in a field without options.
  const auto range_of = [&](size_t offset) -> std::optional<size_t> {
    for (size_t i = 0; i < scopes.size() && i < options.size(); ++i)
      if (options[i] && scopes[i].result_start <= offset && offset < scopes[i].end_marker_start) return i;
    return std::nullopt;
  };
  std::vector<CrossingBookmark> out;
  for (const TocSourceBookmark& b : bookmarks.bookmarks) {
    const std::optional<size_t> start = range_of(b.start_offset);
    const std::optional<size_t> end = range_of(b.end_offset);
    // Both ends outside, or both inside, is no crossing; this also passes over a bookmark that
    // starts in one rebuilt result and ends in another.
    if (start.has_value() == end.has_value()) continue;
    out.push_back({b.name, start ? *start : *end, b.id, start.has_value()});
  }
  return out;
}

std::vector<std::string> build_end_bookmark_starts(const std::vector<TocFieldScope>& scopes,
                                                   const std::vector<std::optional<TocOptions>>& options,
                                                   const TocBookmarkPlan& plan,
                                                   const std::vector<CrossingBookmark>& crossing) {
  const auto rebuilt = [&](size_t i) { return i < options.size() && options[i].has_value(); };
  std::vector<std::string> out(scopes.size());
  for (size_t j = 0; j < scopes.size(); ++j) {
    for (const CrossingBookmark& c : crossing)
      if (c.field_index == j && c.start_inside) out[j] += toc_bookmark_start_text(c.id, c.name);
    if (!rebuilt(j)) continue;
    // When several rebuilt fields end in one paragraph, the one with the furthest end marker
    // carries the staged start; otherwise the same id and name would be written more than once.
    bool carried_later = false;
    for (size_t k = 0; k < scopes.size(); ++k)
      if (k != j && rebuilt(k) && scopes[k].end_paragraph == scopes[j].end_paragraph &&
          scopes[k].end_marker_end > scopes[j].end_marker_end)
        carried_later = true;
    if (carried_later) continue;
    // This is the start tag that stage_toc_bookmarks leaves out when a rebuilt field ends in the
    // paragraph; it writes just the matching end tag.
    const auto assigned = plan.find(scopes[j].end_paragraph);
    if (assigned != plan.end() && assigned->second.staged)
      out[j] += toc_bookmark_start_text(assigned->second.id, assigned->second.name);
  }
  return out;
}

Result<std::string, DocumentError> repair_toc_end_bookmarks(std::string_view xml,
                                                            const std::vector<TocFieldScope>& scopes,
                                                            const std::vector<std::string>& starts) {
  std::vector<Move> moves;
  for (size_t i = 0; i < scopes.size(); ++i) {
    if (i >= starts.size()) return Err(DocumentError::other("table of contents end bookmark owner was not retained"));
    const std::string& s = starts[i];
    if (s.empty()) continue;
    const TocFieldScope& scope = scopes[i];
    // When the end marker is wrapped, the search stops before the first wrapper, not at the marker
    // inside it.
    const size_t d = scope.end_marker_wrappers.empty() ? scope.end_marker_start : scope.end_marker_wrappers.front().first;
    const size_t r = scope.end_paragraph_content_start;
    // The checks come first because the unsigned subtraction d - r would wrap and substr needs a
    // start within the XML.
    if (d < r || scope.end_marker_end < d || scope.end_marker_end > xml.size())
      return Err(DocumentError::other("table of contents end bookmark boundaries are invalid"));
    // The whole string is matched at once, so several start tags for one field must stand side by
    // side in their built order.
    const std::vector<size_t> found = find_all_occurrences(xml.substr(r, d - r), s);
    if (found.size() != 1)
      return Err(DocumentError::other("table of contents end bookmark start was not uniquely staged"));
    const size_t m = r + found.front();
    const size_t a = m + s.size();
    if (scope.end_marker_end < a)
      return Err(DocumentError::other("table of contents end bookmark start crosses its field boundary"));
    // The tags trade places with what follows them: 60 bytes of tags at 500 and a marker ending at
    // 700 give bytes 560 to 700, then the tags. The length stays 200.
    moves.push_back({m, scope.end_marker_end, str_cat({xml.substr(a, scope.end_marker_end - a), s})});
  }
  std::stable_sort(moves.begin(), moves.end(), [](const Move& x, const Move& y) { return x.start < y.start; });
  // Ranges that merely touch are accepted; overlapping ones would each rewrite bytes the other had
  // copied from the input.
  for (size_t i = 1; i < moves.size(); ++i)
    if (moves[i].start < moves[i - 1].end) return Err(DocumentError::other("table of contents end bookmark repairs overlap"));
  std::string out(xml);
  for (size_t i = moves.size(); i-- > 0;) out.replace(moves[i].start, moves[i].end - moves[i].start, moves[i].text);
  return out;
}

}  // namespace tavro::document
