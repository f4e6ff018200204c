// CommentRangeMarker: a `w:commentRangeStart` or `w:commentRangeEnd` of a paragraph.
// Tested by tests/cpp/oxml/body/paragraph_test.cpp.
//
// Only the id and the place are kept: the element is written anew from the marker, so
// its other attributes and any content it held are not retained.
#ifndef TAVRO_OXML_BODY_COMMENT_RANGE_MARKER_H_
#define TAVRO_OXML_BODY_COMMENT_RANGE_MARKER_H_

#include <cstddef>
#include <cstdint>

namespace tavro::oxml {

struct CommentRangeMarker {
  enum class Kind : uint8_t { Start, End };

  Kind kind = Kind::Start;
  int32_t id = 0;                  // w:id
  size_t run_index = 0;            // runs of the paragraph read before it
  size_t raw_before = 0;           // it stands just before the fragment with this index
                                   // among those at `run_index`
  bool has_child_content = false;  // the element held a child, text or a reference

  friend bool operator==(const CommentRangeMarker&, const CommentRangeMarker&) = default;
};

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_COMMENT_RANGE_MARKER_H_
