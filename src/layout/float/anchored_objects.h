// The floating objects of a page: place_anchored_objects positions a paragraph's
// anchored objects, keeps the wrapping ones as floats of the page (and those that
// follow their paragraph in the anchor map), and draws them behind or in front of the
// text; draw_anchored_object draws one object into its rectangle.
// Tested by tests/cpp/layout/float/anchored_objects_test.cpp.
//
//   place_anchored_objects(p.anchored, {index, page_index, used, p.left_indent},
//                          geometry, images, page_floats, page_items);
//
// Never fails: a picture the image table lacks draws an Image item with no data.
// Linear in the objects and the lines of their text boxes.
#ifndef TAVRO_LAYOUT_FLOAT_ANCHORED_OBJECTS_H_
#define TAVRO_LAYOUT_FLOAT_ANCHORED_OBJECTS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "layout/flow/image_table.h"
#include "layout/flow/page_geometry.h"
#include "layout/float/float_rect.h"
#include "layout/paragraph/anchor_record.h"
#include "text/page_item.h"

namespace tavro::layout {

// What the floats of one pagination pass leave on the current page and for the next
// pass.
struct PageFloats {
  std::vector<FloatRect> floats;             // wrapping objects placed on the current page
  std::vector<text::PageItem> behind_items;  // objects drawn behind the text of the page
  AnchorMap anchor_map;                      // paragraph-relative objects of this pass
  void clear_page() {
    floats.clear();
    behind_items.clear();
  }
};

// Where a paragraph's objects are placed: its flow item, the current page and the
// paragraph's top (from the top margin) and left indent.
struct AnchorPlacement {
  std::size_t item = 0;
  std::uint64_t page_index = 1;
  double paragraph_y = 0;
  double left_indent = 0;
};

// The items of one object over `rect`: a picture's Image item; a text box's
// background (a filled rectangle, or a one-point line corner to corner for a straight
// line with a fill) and its paragraphs from the rectangle's top left; another drawing's
// group moved to the rectangle. Each item is wrapped in a group of the object's
// structure element.
std::vector<text::PageItem> draw_anchored_object(const AnchorRecord& record, const text::Rect& rect,
                                                 const ImageTable& images);

// Behind-text objects go to the page's behind items, which the page paints before its
// header and body; the others to `page_items`, the body's, where the paragraph's lines
// follow them, so that their text reads with the paragraph they are anchored in.
void place_anchored_objects(std::span<const AnchorRecord> anchors, const AnchorPlacement& at,
                            const PageGeometry& geometry, const ImageTable& images, PageFloats& floats,
                            std::vector<text::PageItem>& page_items);

// The objects of a header or footer paragraph whose top stands `paragraph_y` below the
// top margin (negative above it): positioned like a body paragraph's and drawn, the
// behind-text ones into `behind`, the others into `front`. A story's objects wrap no
// text and are not kept as floats: the story is drawn once the page's body is set.
void draw_story_anchored_objects(std::span<const AnchorRecord> anchors, const PageGeometry& geometry,
                                 double left_indent, double paragraph_y, const ImageTable& images,
                                 std::vector<text::PageItem>& front, std::vector<text::PageItem>& behind);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOAT_ANCHORED_OBJECTS_H_
