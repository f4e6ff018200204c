// position_anchored_object: where a floating object lands on its page, from what its
// position is relative to (page, margins, column, paragraph, line, character), its
// alignment or offset, and its size. Tested by
// tests/cpp/layout/float/anchor_position_test.cpp.
//
//   text::Rect r = position_anchored_object(record, geometry, paragraph.left_indent, used);
//
// The vertical origin of a paragraph- or line-relative object is the paragraph's top;
// a line-relative one is not placed on its own line. Constant time; never fails.
#ifndef TAVRO_LAYOUT_FLOAT_ANCHOR_POSITION_H_
#define TAVRO_LAYOUT_FLOAT_ANCHOR_POSITION_H_

#include "layout/flow/page_geometry.h"
#include "layout/float/float_rect.h"
#include "layout/paragraph/anchor_record.h"
#include "text/geometry.h"

namespace tavro::layout {

// `left_indent`: the paragraph's left indent, the origin of character-relative x;
// `paragraph_y`: the paragraph's top, measured from the top margin.
text::Rect position_anchored_object(const AnchorRecord& record, const PageGeometry& geometry, double left_indent,
                                    double paragraph_y);

// The float a positioned object leaves on its page.
FloatRect float_rect_of(const AnchorRecord& record, const text::Rect& rect);

// Whether its vertical place follows the paragraph it is anchored in.
bool is_paragraph_relative(const AnchorRecord& record);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOAT_ANCHOR_POSITION_H_
