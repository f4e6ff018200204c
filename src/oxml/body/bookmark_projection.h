// The run sequences of a paragraph and the bookmark records placed in them.
// Tested by tests/cpp/oxml/body/bookmark_projection_test.cpp.
//
// A paragraph's character content is not all in its own run list: tracked changes and
// run-level content controls are anchored beside the runs and hold runs of their own.
// The tracked run sequence takes every run in document order (inserted, deleted and
// moved text alike); the projected run sequence reads the paragraph with insertions
// and moves to taken in and everything else a change holds left out. Content controls
// count in both. Each bookmark marker records its index in both, and a projection
// gathers the markers of a structure with indexes counted from the structure's start.
//
// The walks recurse through changes, controls and tables as deep as the readers let
// them nest (each reader bounds its own nesting). Sequences are lists of pointers into
// the model: valid while it is not changed. Linear in the runs and markers visited.
//
//   for (const CT_R* run : paragraph_projected_runs(paragraph)) text += run_text(*run);
#ifndef TAVRO_OXML_BODY_BOOKMARK_PROJECTION_H_
#define TAVRO_OXML_BODY_BOOKMARK_PROJECTION_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "oxml/body/bookmark_marker.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/revision.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/content_control/content_control.h"
#include "oxml/table/table.h"

namespace tavro::oxml {

using RunSequence = std::vector<const CT_R*>;

RunSequence paragraph_tracked_runs(const CT_P& paragraph);
RunSequence paragraph_projected_runs(const CT_P& paragraph);
// What a tracked change, a content control or a table adds to the sequences.
RunSequence revision_tracked_runs(const CT_Revision& change);
RunSequence content_control_tracked_runs(const CT_Sdt& control);
RunSequence content_control_projected_runs(const CT_Sdt& control);
RunSequence table_tracked_runs(const CT_Tbl& table);
RunSequence table_projected_runs(const CT_Tbl& table);

// The bookmark records of one structure, indexes counted from its start.
struct BookmarkProjection {
  CompactVector<BookmarkMarker> markers;
  size_t projected_runs = 0;  // the length of its projected run sequence
  size_t tracked_runs = 0;    // the length of its tracked run sequence
  friend bool operator==(const BookmarkProjection&, const BookmarkProjection&) = default;
};

// The marker of one captured element, when it is a Word bookmarkStart or bookmarkEnd
// (leading white space allowed, nothing else before it); nothing otherwise, and on any
// XML error. Never fails.
std::optional<BookmarkMarker> read_bookmark_marker_fragment(std::string_view bytes, const WordPrefixScope& scope,
                                                            size_t run_index, size_t projected_index,
                                                            size_t tracked_index);

BookmarkProjection paragraph_bookmark_projection(const CT_P& paragraph);
BookmarkProjection revision_bookmark_projection(const CT_Revision& change);
BookmarkProjection content_control_bookmark_projection(const CT_Sdt& control);
// A hyperlink of `runs` runs with its tracked changes (run offsets) and fragments.
BookmarkProjection hyperlink_bookmark_projection(size_t runs, const std::vector<NestedRevision>& revisions,
                                                 const std::vector<HyperlinkFragment>& fragments,
                                                 const WordPrefixScope& scope);

// Appends the projection's markers moved by the accumulator's counts (run index
// unchanged, raw before 0), then adds the projection's counts to them.
void append_bookmark_projection(BookmarkProjection& accumulator, const BookmarkProjection& projection);
void append_table_bookmark_projection(BookmarkProjection& accumulator, const CT_Tbl& table);
void append_row_bookmark_projection(BookmarkProjection& accumulator, const CT_Row& row);

// Appends the projection's markers with run index + `run_index`, raw before
// `raw_before` and the counters added to their indexes, then advances the counters.
void append_projected_bookmarks(CompactVector<BookmarkMarker>& markers, size_t& projected, size_t& tracked,
                                const BookmarkProjection& projection, size_t run_index, size_t raw_before);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_BOOKMARK_PROJECTION_H_
