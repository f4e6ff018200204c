// Tested by tests/cpp/layout/float/anchored_objects_test.cpp.
//
// A text box's paragraphs are drawn through the rich-text output like a body
// paragraph's, at the rectangle's left edge and one below the other from its top; the
// items come out in page coordinates, so nothing is moved afterwards. Their anchored
// objects (a text box in a text box) are not drawn: only the box's own lines are.
#include "layout/float/anchored_objects.h"

#include <iterator>
#include <string_view>
#include <utility>
#include <variant>

#include "layout/flow/rich_text_output.h"
#include "layout/float/anchor_position.h"
#include "layout/float/shape_paint.h"
#include "layout/paragraph/laid_out_paragraph.h"

namespace tavro::layout {
namespace {

// A rectangle or straight line with a gradient or an outline, as a path; false when
// the box has neither or another geometry, which keeps the plain background.
bool draw_shape_path(const AnchoredTextBox& box, const text::Rect& rect, std::vector<text::PageItem>& out) {
  // A box with just a solid fill stops here and gets the simpler item from draw_anchored_text_box.
  if (!box.gradient && !box.outline) return false;
  text::PathElement e;
  if (box.kind == ShapeKind::Rectangle) {
    // The corners run from the top left to the top right, bottom right and bottom left, and Close
    // draws the left side.
    e.path.commands = {text::MoveTo{{rect.x, rect.y}}, text::LineTo{{rect.x + rect.width, rect.y}},
                       text::LineTo{{rect.x + rect.width, rect.y + rect.height}},
                       text::LineTo{{rect.x, rect.y + rect.height}}, text::Close{}};
    // A gradient takes precedence over the solid fill. With neither, the path is left with its
    // outline alone.
    if (box.gradient) {
      e.fill = place_shape_gradient(*box.gradient, rect);
    } else if (box.fill) {
      e.fill = text::SolidPaint{*box.fill};
    }
    e.stroke = box.outline;
  } else if (box.kind == ShapeKind::StraightLine && box.outline) {
    e.path.commands = {text::MoveTo{{rect.x, rect.y}}, text::LineTo{{rect.x + rect.width, rect.y + rect.height}}};
    e.stroke = box.outline;
  } else {
    // Reached by OtherShape and by a straight line that has a gradient but no outline; the caller
    // can still draw such a line from its solid fill. Nothing has been pushed yet, so the fallback
    // adds no second background.
    return false;
  }
  out.push_back(text::Shape{std::move(e)});
  return true;
}

// The background goes into `out` before the paragraphs, so the text follows it in the item list.
// At most one background item is made, whichever branch is taken.
void draw_anchored_text_box(const AnchoredTextBox& box, const text::Rect& rect, const ImageTable& images,
                            std::vector<text::PageItem>& out) {
  if (draw_shape_path(box, rect, out)) {
    // drawn as a path
  } else if (box.fill && box.kind == ShapeKind::Rectangle) {
    out.push_back(text::FilledRect{rect, *box.fill});
  } else if (box.fill && box.kind == ShapeKind::StraightLine) {
    out.push_back(text::Line{std::nullopt, {rect.x, rect.y}, {rect.x + rect.width, rect.y + rect.height}, 1.0,
                             *box.fill});
  }
  // Already a page coordinate, like the rectangle, and carried from one paragraph to the next.
  double y = rect.y;
  for (const Box<LaidOutParagraph>& paragraph : box.paragraphs) {
    emit_rich_text_lines(paragraph->lines, *paragraph, images, rect.x, y, 0, out);
    // Extra height and line heights make up the step to the next paragraph: from 100, an extra
    // height of 6 and two lines of 12 lead to 130.
    y += paragraph->extra_height;
    for (const text::LayoutLine& line : paragraph->lines) y += line.height;
  }
}

}  // namespace

std::vector<text::PageItem> draw_anchored_object(const AnchorRecord& record, const text::Rect& rect,
                                                 const ImageTable& images) {
  std::vector<text::PageItem> drawn;
  if (const auto* picture = std::get_if<AnchoredPicture>(&record.content)) {
    const ImageTableEntry& entry = images.entry(picture->image_key);
    const std::string_view bytes = entry.data.view();
    // The bytes are copied, so the item does not depend on the image table staying alive.
    drawn.push_back(text::Image{std::vector<unsigned char>(bytes.begin(), bytes.end()), entry.format_hint, rect,
                                picture->image_key});
  } else if (const auto* group = std::get_if<AnchoredGroup>(&record.content)) {
    // The record is const and keeps its group at the origin, so a copy is moved.
    text::TransformedGroup moved = group->group;
    // e and f are the translation of the transform. Adding to them shifts the group without
    // scaling it and keeps a shift it already has: 5 with a rectangle at 72 becomes 77.
    moved.transform.e += rect.x;
    moved.transform.f += rect.y;
    drawn.push_back(std::move(moved));
  } else {
    // std::get throws if the content is of yet another kind, so a new alternative in the record
    // needs its own branch above.
    draw_anchored_text_box(std::get<AnchoredTextBox>(record.content), rect, images, drawn);
  }
  std::vector<text::PageItem> grouped;
  grouped.reserve(drawn.size());
  // Each item gets a group of its own, so a box with a background and several text items yields
  // several groups with the same object_id.
  for (text::PageItem& item : drawn) grouped.push_back(text::Group{{std::move(item)}, record.object_id});
  return grouped;
}

void place_anchored_objects(std::span<const AnchorRecord> anchors, const AnchorPlacement& at,
                            const PageGeometry& geometry, const ImageTable& images, PageFloats& floats,
                            std::vector<text::PageItem>& page_items) {
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    const AnchorRecord& record = anchors[i];
    const text::Rect rect = position_anchored_object(record, geometry, at.left_indent, at.paragraph_y);
    if (record.wrap != oxml::WrapType::None) {
      const FloatRect placed = float_rect_of(record, rect);
      // The key holds the index in the whole anchored list, non-wrapping objects counted, because
      // collect_following_floats looks it up that way. Callers must therefore pass the full list,
      // not a filtered one. The entry outlives clear_page, which leaves the map alone for the next
      // pass.
      if (is_paragraph_relative(record)) floats.anchor_map[AnchorKey{at.item, i}] = {at.page_index, placed};
      floats.floats.push_back(placed);
    }
    std::vector<text::PageItem> drawn = draw_anchored_object(record, rect, images);
    std::vector<text::PageItem>& target = record.behind_text ? floats.behind_items : page_items;
    target.insert(target.end(), std::make_move_iterator(drawn.begin()), std::make_move_iterator(drawn.end()));
  }
}

void draw_story_anchored_objects(std::span<const AnchorRecord> anchors, const PageGeometry& geometry,
                                 double left_indent, double paragraph_y, const ImageTable& images,
                                 std::vector<text::PageItem>& front, std::vector<text::PageItem>& behind) {
  for (const AnchorRecord& record : anchors) {
    // The same positioning and drawing as in place_anchored_objects, but `wrap` is not consulted.
    const text::Rect rect = position_anchored_object(record, geometry, left_indent, paragraph_y);
    std::vector<text::PageItem> drawn = draw_anchored_object(record, rect, images);
    std::vector<text::PageItem>& target = record.behind_text ? behind : front;
    target.insert(target.end(), std::make_move_iterator(drawn.begin()), std::make_move_iterator(drawn.end()));
  }
}

}  // namespace tavro::layout
