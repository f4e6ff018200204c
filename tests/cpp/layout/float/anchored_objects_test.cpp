// Drawing floating objects into their rectangles, and placing a paragraph's objects:
// floats of the page, the anchor map, behind-text and body items.
#include "layout/float/anchored_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "layout/paragraph/laid_out_paragraph.h"

namespace anchored_objects_test {

using namespace tavro;
using namespace tavro::layout;

// Checks the page items produced for one anchored object and the way a paragraph's objects are
// sorted into page lists. Each drawing test builds a record, draws it into a rectangle given as x,
// y, width and height, and opens the results with the helper below. That helper expects a group
// tagged with the given structure element and holding exactly one child, and returns a reference
// into the item, so the item vector must outlive it. The placement test instead inspects the
// shared float state and the page's item list after one call.
const text::PageItem& only_child(const text::PageItem& item, std::uint32_t element) {
  const auto* group = std::get_if<text::Group>(&item);
  EXPECT_NE(group, nullptr);
  EXPECT_EQ(group->structure_element, element);
  EXPECT_EQ(group->children.size(), 1u);
  return group->children.front();
}

// With an empty table, key 42 finds nothing, yet an image is still emitted: its rectangle and key
// survive while data and format hint stay empty. The record's object id, 7, becomes the group's
// structure element.
TEST(DrawAnchoredObject, PictureMissingFromTheTableDrawsEmpty) {
  const ImageTable images = build_image_table({});
  AnchorRecord record;
  record.content = AnchoredPicture{42};
  record.object_id = 7;
  const text::Rect rect{10, 20, 30, 40};
  const std::vector<text::PageItem> items = draw_anchored_object(record, rect, images);
  ASSERT_EQ(items.size(), 1u);
  const auto* image = std::get_if<text::Image>(&only_child(items[0], 7));
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->data.empty());
  EXPECT_EQ(image->format_hint, "");
  EXPECT_EQ(image->rect, rect);
  EXPECT_EQ(image->image_key, 42u);
}

TEST(DrawAnchoredObject, ShapeBackgrounds) {
  const ImageTable images = build_image_table({});
  const text::Color blue{0, 0, 1, 1};
  const text::Rect rect{10, 20, 30, 40};
  struct Case {
    std::string name;
    ShapeKind kind;
    std::optional<text::Color> fill;
    std::vector<text::PageItem> drawn;  // inside their groups
  };
  // A straight line takes the fill as its colour and runs corner to corner: from (10, 20) to (10 +
  // 30, 20 + 40) = (40, 60).
  const Case cases[] = {
      {"filled rectangle", ShapeKind::Rectangle, blue, {text::FilledRect{rect, blue}}},
      {"straight line", ShapeKind::StraightLine, blue, {text::Line{std::nullopt, {10, 20}, {40, 60}, 1.0, blue}}},
      {"other shape draws no background", ShapeKind::OtherShape, blue, {}},
      {"rectangle without fill", ShapeKind::Rectangle, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    AnchorRecord record;
    record.content = AnchoredTextBox{c.kind, c.fill, {}};
    const std::vector<text::PageItem> items = draw_anchored_object(record, rect, images);
    // The fatal check comes first so that indexing the expected items below stays in range.
    ASSERT_EQ(items.size(), c.drawn.size()) << c.name;
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(only_child(items[i], 0), c.drawn[i]) << c.name;
  }
}

// A gradient or an outline turns the background into one path element, in place of the plain
// rectangle or line item.
TEST(DrawAnchoredObject, GradientsAndOutlinesDrawAPath) {
  const ImageTable images = build_image_table({});
  const text::Color blue{0, 0, 1, 1};
  const text::Rect rect{10, 20, 30, 40};
  ShapeGradient gradient;
  gradient.stops = {{0, {1, 0, 0, 1}}, {1, blue}};
  text::Stroke dashed;
  dashed.width = 2;
  dashed.dash = std::vector<double>{8, 6};
  // The comparison is exact, so the order matters: top left, top right, bottom right, bottom left,
  // then close.
  const std::vector<text::PathCommand> box_path = {
      text::MoveTo{{10, 20}}, text::LineTo{{40, 20}}, text::LineTo{{40, 60}}, text::LineTo{{10, 60}}, text::Close{}};
  const std::vector<text::PathCommand> line_path = {text::MoveTo{{10, 20}}, text::LineTo{{40, 60}}};
  struct Case {
    std::string name;
    ShapeKind kind;
    std::optional<text::Color> fill;
    std::optional<ShapeGradient> gradient;
    std::optional<text::Stroke> outline;
    std::optional<text::PageItem> drawn;  // inside its group
  };
  auto path = [](std::vector<text::PathCommand> commands, std::optional<text::Paint> fill,
                 std::optional<text::Stroke> stroke) {
    text::PathElement e;
    e.path.commands = std::move(commands);
    e.fill = std::move(fill);
    e.stroke = std::move(stroke);
    return text::PageItem(text::Shape{std::move(e)});
  };
  // The first case sets both a fill and a gradient, and the gradient wins. Its expected paint
  // comes from place_shape_gradient itself, so this checks that the paint is passed on, not its
  // geometry. A straight line has no interior, so a gradient without an outline leaves nothing to
  // draw.
  const Case cases[] = {
      {"gradient rectangle", ShapeKind::Rectangle, blue, gradient, std::nullopt,
       path(box_path, place_shape_gradient(gradient, rect), std::nullopt)},
      {"solid rectangle with a dashed outline", ShapeKind::Rectangle, blue, std::nullopt, dashed,
       path(box_path, text::SolidPaint{blue}, dashed)},
      {"outline alone", ShapeKind::Rectangle, std::nullopt, std::nullopt, dashed, path(box_path, std::nullopt, dashed)},
      {"dashed straight line", ShapeKind::StraightLine, std::nullopt, std::nullopt, dashed,
       path(line_path, std::nullopt, dashed)},
      {"gradient line without outline keeps nothing", ShapeKind::StraightLine, std::nullopt, gradient, std::nullopt,
       std::nullopt},
      {"other geometry draws no path", ShapeKind::OtherShape, blue, gradient, dashed, std::nullopt},
  };
  for (const Case& c : cases) {
    AnchoredTextBox box{c.kind, c.fill, {}};
    box.gradient = c.gradient;
    box.outline = c.outline;
    AnchorRecord record;
    record.content = std::move(box);
    const std::vector<text::PageItem> items = draw_anchored_object(record, rect, images);
    ASSERT_EQ(items.size(), c.drawn ? 1u : 0u) << c.name;
    if (c.drawn) {
      EXPECT_EQ(only_child(items[0], 0), *c.drawn) << c.name;
    }
  }
}

// The rectangle's origin is added to the group's own translation, 1 + 100 and 2 + 200, while the
// children keep their local coordinates.
TEST(DrawAnchoredObject, GroupMovesToTheRectangle) {
  const ImageTable images = build_image_table({});
  text::TransformedGroup group;
  group.transform.e = 1;
  group.transform.f = 2;
  group.children.push_back(text::FilledRect{{0, 0, 5, 5}, {}});
  AnchorRecord record;
  record.content = AnchoredGroup{group};
  const std::vector<text::PageItem> items = draw_anchored_object(record, {100, 200, 5, 5}, images);
  ASSERT_EQ(items.size(), 1u);
  const auto* moved = std::get_if<text::TransformedGroup>(&only_child(items[0], 0));
  ASSERT_NE(moved, nullptr);
  EXPECT_DOUBLE_EQ(moved->transform.e, 101);
  EXPECT_DOUBLE_EQ(moved->transform.f, 202);
  EXPECT_EQ(moved->children, group.children);
}

TEST(PlaceAnchoredObjects, FloatsMapAndPaintOrder) {
  const ImageTable images = build_image_table({});
  AnchorRecord behind;  // paragraph-relative, square: a float, in the map, behind
  behind.width = 50;
  behind.height = 20;
  behind.offset_y = 6;
  behind.relative_v = oxml::ST_RelFromV::Paragraph;
  behind.wrap = oxml::WrapType::Square;
  behind.behind_text = true;
  behind.content = AnchoredPicture{1};
  // Copying the first record keeps size and offset equal, so the results differ only through wrap,
  // reference frame and paint order.
  AnchorRecord front = behind;  // no wrap: drawn in front, no float
  front.wrap = oxml::WrapType::None;
  front.behind_text = false;
  AnchorRecord page = behind;  // page-relative: a float, not in the map
  page.relative_v = oxml::ST_RelFromV::Page;
  page.behind_text = false;
  const std::vector<AnchorRecord> anchors{behind, front, page};
  PageFloats floats;
  std::vector<text::PageItem> page_items;
  // The paragraph has index 4, is on page 2 and starts 100 below the body's top.
  place_anchored_objects(anchors, {4, 2, 100, 0}, PageGeometry{}, images, floats, page_items);
  // The top is 72 for the default top margin, plus 100 for the paragraph and 6 for the offset:
  // 178. The page-relative float below counts from the page's edge, so its top is just 6.
  const FloatRect in_paragraph{0, 178, 50, 20, 0, 0, 0, 0, oxml::WrapType::Square};
  const FloatRect on_page{0, 6, 50, 20, 0, 0, 0, 0, oxml::WrapType::Square};
  EXPECT_EQ(floats.floats, (std::vector<FloatRect>{in_paragraph, on_page}));
  ASSERT_EQ(floats.anchor_map.size(), 1u);
  // The key pairs the paragraph's index with the object's position among its anchors; the entry
  // holds the page and the placed rectangle, which a later pass can look up before reaching the
  // paragraph.
  EXPECT_EQ(floats.anchor_map.at(AnchorKey{4, 0}), (AnchorMapEntry{2, in_paragraph}));
  EXPECT_EQ(floats.behind_items.size(), 1u);
  // Wrapping and paint order are independent: the square float behind the text is kept apart,
  // while the unwrapped object and the page-relative float both go to the page's items.
  EXPECT_EQ(page_items.size(), 2u);
  floats.clear_page();
  EXPECT_TRUE(floats.floats.empty() && floats.behind_items.empty());
  EXPECT_EQ(floats.anchor_map.size(), 1u);  // the map lives for the pass
}

}  // namespace anchored_objects_test
