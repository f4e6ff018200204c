// CommentRangeMarker: a `w:commentRangeStart` or `w:commentRangeEnd` of a paragraph.
// Tested by tests/cpp/oxml/body/paragraph_test.cpp.
//
// The element is written anew from the marker: its id, its other attributes and its
// place are kept; any content it held is not.
#ifndef TAVRO_OXML_BODY_COMMENT_RANGE_MARKER_H_
#define TAVRO_OXML_BODY_COMMENT_RANGE_MARKER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "oxml/common/retained_child.h"

namespace tavro::oxml {

struct CommentRangeMarker {
  enum class Kind : uint8_t { Start, End };

  Kind kind = Kind::Start;
  int32_t id = 0;                  // w:id
  size_t run_index = 0;            // runs of the paragraph read before it
  size_t raw_before = 0;           // it stands just before the fragment with this index
                                   // among those at `run_index`
  bool has_child_content = false;  // the element held a child, text or a reference
  std::vector<ExtraAttribute> extra_attributes;  // every attribute but the Word id, in order

  friend bool operator==(const CommentRangeMarker&, const CommentRangeMarker&) = default;
};

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_COMMENT_RANGE_MARKER_H_
