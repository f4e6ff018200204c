// The new result of a table-of-contents field as WordprocessingML: one paragraph per
// entry with its TOC style, a right-aligned dot-leader tab at the text width, the text
// (in an internal hyperlink under \h) and a PAGEREF field showing a unique placeholder
// until pages are known; the replacement of the old result; and the ids and _Toc names
// of the bookmarks the rebuild inserts.
// Tested by tests/cpp/document/toc/toc_result_paragraphs_test.cpp.
//
// Linear in the entries written, but for the placeholder search, which looks for each
// candidate in the main part and in the text written so far.
//
//   TocBookmarkAllocator names = new_toc_bookmark_allocator(bookmarks, renamed_away);
//   TAVRO_ASSIGN_OR_RETURN(std::string name, allocate_toc_bookmark_name(names));
#ifndef TAVRO_DOCUMENT_TOC_TOC_RESULT_PARAGRAPHS_H_
#define TAVRO_DOCUMENT_TOC_TOC_RESULT_PARAGRAPHS_H_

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
#include "document/field/toc_switches.h"
#include "document/ids/identifier_inventory.h"
#include "document/toc/toc_entry.h"
#include "document/toc/toc_field_scope.h"
#include "document/toc/toc_source_bookmarks.h"
#include "oxml/section/section_properties.h"

namespace tavro::document {

// Where the page numbers stand when a section says nothing of its page: the text width
// of a US Letter page with one-inch margins.
inline constexpr int32_t kDefaultTocTabPosition = 9350;
inline constexpr std::string_view kTocBookmarkPrefix = "_Toc";

struct TocPagePlaceholder {
  std::string placeholder;
  std::string bookmark;
  size_t field_index = 0;
  friend bool operator==(const TocPagePlaceholder&, const TocPagePlaceholder&) = default;
};

struct TocBookmarkAllocator {
  bool has_next_id = true;
  int32_t next_id = 1;
  bool has_next_name = true;
  uint32_t name_counter = 1;
  std::set<std::string, std::less<>> taken_names;
};

// The bookmark the entries of one source paragraph point to.
struct TocBookmarkAssignment {
  std::string name;
  int32_t id = 0;
  bool staged = false;      // to be inserted around the source paragraph
  bool registered = false;  // to join the document's staged bookmarks after the rebuild
  friend bool operator==(const TocBookmarkAssignment&, const TocBookmarkAssignment&) = default;
};

using TocBookmarkPlan = std::map<size_t, TocBookmarkAssignment>;  // by source paragraph

// Every name of the source is taken but those in `released`: the names that this
// rebuild's plan has renamed away, which no bookmark of the document carries any more.
// A name an earlier rebuild staged and that still exists stays taken, so that no
// document ever gets two bookmarks of one name.
TocBookmarkAllocator new_toc_bookmark_allocator(const TocSourceBookmarks& source,
                                                const std::set<std::string, std::less<>>& released);

// The next free "_Toc{n}". Fails with Other "table of contents exhausted the bookmark
// name range".
[[nodiscard]] Result<std::string, DocumentError> allocate_toc_bookmark_name(TocBookmarkAllocator& allocator);

struct TocNewBookmark {
  int32_t id = 0;
  std::string name;
};

// The next id (recorded in `used`; the smallest free one when it is negative or used)
// and a new name. Fails with Other "table of contents exhausted the bookmark ID range",
// the errors of allocate_bookmark_id and of allocate_toc_bookmark_name.
[[nodiscard]] Result<TocNewBookmark, DocumentError> allocate_toc_bookmark_id(TocBookmarkAllocator& allocator,
                                                                           IdSet32& used);

// The right tab stop of the entries: the section's page width less its margins, or
// kDefaultTocTabPosition when the section gives none of them or they leave no room.
int32_t toc_tab_position(const std::optional<oxml::CT_SectPr>& section);

// The entry paragraphs of field `field_index`, appending its placeholders. Fails with
// Other "table of contents source bookmark was not allocated".
[[nodiscard]] Result<std::string, DocumentError> write_toc_result_paragraphs(
    size_t field_index, const TocOptions& options, const std::vector<TocEntry>& entries, const TocBookmarkPlan& plan,
    std::string_view xml, int32_t tab_position, std::vector<TocPagePlaceholder>& placeholders);

// What replaces [result_start, end_marker_start): the begin paragraph closed, the entry
// paragraphs, the end paragraph re-opened with its properties, `bookmark_starts` and its
// containers. Fails with Other "table of contents result paragraph boundaries are
// invalid" and "table of contents end-marker wrappers are invalid".
[[nodiscard]] Result<std::string, DocumentError> build_toc_result_replacement(std::string_view xml,
                                                                            const TocFieldScope& scope,
                                                                            std::string_view paragraphs,
                                                                            std::string_view bookmark_starts);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_TOC_TOC_RESULT_PARAGRAPHS_H_
