// BookmarkMarker: where a `w:bookmarkStart` or `w:bookmarkEnd` stands in a paragraph.
// Tested by tests/cpp/oxml/body/paragraph_test.cpp.
//
// The bookmark element itself stays among the paragraph's retained fragments and is
// written back from there; the marker is an index beside it, with the element's id and
// name and its place in the paragraph's run list and in its run sequences.
#ifndef TAVRO_OXML_BODY_BOOKMARK_MARKER_H_
#define TAVRO_OXML_BODY_BOOKMARK_MARKER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "oxml/common/word_prefix_scope.h"

namespace tavro::oxml {

struct BookmarkMarker {
  bool start = false;               // w:bookmarkStart; false for w:bookmarkEnd
  std::optional<int32_t> id;        // w:id; absent when absent or not a signed 32-bit number
  std::optional<std::string> name;  // w:name, references resolved
  size_t run_index = 0;             // runs of the paragraph read before it
  size_t raw_before = 0;            // index of its own source among the paragraph's
                                    // fragments at `run_index`
  size_t projected_run_index = 0;   // runs of the projected run sequence before it
  size_t tracked_run_index = 0;     // runs of the tracked run sequence before it
  bool has_child_content = false;   // written with content (a child, text, a reference)
  WordPrefixScope word_prefixes;    // the element's namespace scope (the reading's list,
                                    // shared, not copied per bookmark)

  friend bool operator==(const BookmarkMarker&, const BookmarkMarker&) = default;
};

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_BOOKMARK_MARKER_H_
