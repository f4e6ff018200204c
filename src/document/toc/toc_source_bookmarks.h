// validate_toc_source_bookmarks: the main story's bookmarks checked before a
// table-of-contents rebuild relies on them (none incomplete, duplicated or reversed),
// with where each marker lies in the XML and which bookmark owns a whole paragraph.
// Tested by tests/cpp/document/toc/toc_source_bookmarks_test.cpp.
//
// Two passes over the XML and one over the body model; nothing is changed.
//
//   TAVRO_ASSIGN_OR_RETURN(TocSourceBookmarks b, validate_toc_source_bookmarks(items, xml));
//   if (auto o = b.paragraph_owners.find(7); o != b.paragraph_owners.end()) reuse(o->second.name);
#ifndef TAVRO_DOCUMENT_TOC_TOC_SOURCE_BOOKMARKS_H_
#define TAVRO_DOCUMENT_TOC_TOC_SOURCE_BOOKMARKS_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/toc/story_element_tracking.h"
#include "oxml/body/document_part.h"
#include "xml/event.h"

namespace tavro::document {

struct TocSourceBookmark {
  std::string name;
  size_t start_offset = 0;  // the '<' of its w:bookmarkStart
  size_t end_offset = 0;    // the '<' of its w:bookmarkEnd
  int32_t id = 0;
  friend bool operator==(const TocSourceBookmark&, const TocSourceBookmark&) = default;
};

struct TocBookmarkRange {
  size_t start_paragraph = 0;
  size_t start_run = 0;  // projected run index of the start marker
  size_t end_paragraph = 0;
  size_t end_run = 0;
  friend bool operator==(const TocBookmarkRange&, const TocBookmarkRange&) = default;
};

struct TocParagraphOwner {
  int32_t id = 0;
  std::string name;
  friend bool operator==(const TocParagraphOwner&, const TocParagraphOwner&) = default;
};

struct TocSourceBookmarks {
  std::vector<TocSourceBookmark> bookmarks;  // in the order of their starts in the model
  std::set<std::string, std::less<>> names;
  std::map<std::string, TocBookmarkRange, std::less<>> ranges;
  std::map<size_t, TocParagraphOwner> paragraph_owners;  // by paragraph index
  int32_t max_id = 0;  // the largest id of any marker; 0 when none is positive
  // Where the markers of bookmarks with a marker between blocks (a bookmarkStart
  // before a paragraph, say) lie: such a bookmark is no source bookmark, its name is
  // among `names`, and no rebuilt result may hold one of its markers.
  std::vector<size_t> split_marker_offsets;
};

// Fails with Other "invalid table of contents XML: {}", "table of contents source has
// ambiguous duplicate bookmarks", "... has a bookmark without an ID", "... has a bookmark
// without a name", "... has an unmatched bookmark", "table of contents bookmark start
// (end) offset was not retained", "table of contents source has a reversed bookmark",
// and the errors of the element tracking and attribute reads.
[[nodiscard]] Result<TocSourceBookmarks, DocumentError> validate_toc_source_bookmarks(
    const std::vector<oxml::BodyItem>& items, std::string_view xml);

enum class TocBookmarkMarkerKind : uint8_t { Start, End };

struct TocBookmarkMarkerElement {
  TocBookmarkMarkerKind kind = TocBookmarkMarkerKind::Start;
  int32_t id = 0;
};

// A w:bookmarkStart or w:bookmarkEnd with a readable signed 32-bit w:id; nothing for
// another element or an absent or unreadable id.
[[nodiscard]] Result<std::optional<TocBookmarkMarkerElement>, DocumentError> read_bookmark_marker_element(
    const xml::Event& tag, const StoryNamespaceScope& scope, bool in_w_namespace, std::string_view local);

// Whether the innermost open element is the element's numbered paragraph, or a counted
// ins, moveTo, hyperlink or sdtContent of it.
bool is_paragraph_level_parent(const OpenStoryStack& stack, bool in_paragraph, uint64_t paragraph);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_TOC_TOC_SOURCE_BOOKMARKS_H_
