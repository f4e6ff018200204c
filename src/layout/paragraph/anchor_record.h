// AnchorRecord: one anchored (floating) object of a laid-out paragraph, in points, as
// the paginator positions, draws and wraps text around it. Made by
// collect_anchored_drawings (layout/float/anchored_drawings.h) at the end of paragraph
// layout; positioned and drawn by layout/float/anchored_objects.h.
#ifndef TAVRO_LAYOUT_PARAGRAPH_ANCHOR_RECORD_H_
#define TAVRO_LAYOUT_PARAGRAPH_ANCHOR_RECORD_H_

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "core/box.h"
#include "layout/float/shape_paint.h"
#include "oxml/drawing/drawing.h"
#include "text/page_item.h"
#include "text/paint.h"

namespace tavro::layout {

struct AnchoredPicture {
  std::uint64_t image_key = 0;  // of the run's image table
  friend bool operator==(const AnchoredPicture&, const AnchoredPicture&) = default;
};
struct AnchoredGroup {          // a drawing prepared as page items (a chart), at (0, 0)
  text::TransformedGroup group;
  friend bool operator==(const AnchoredGroup&, const AnchoredGroup&) = default;
};

struct LaidOutParagraph;  // laid_out_paragraph.h: a text box holds laid-out paragraphs

// The class of a shape's preset geometry, from its exact name: "rect" a rectangle,
// "line" and "straightConnector1" a straight line, anything else (or none) other.
enum class ShapeKind : std::uint8_t { Rectangle, StraightLine, OtherShape };

// A shape with or without text: its class, its fill and its paragraphs laid out at the
// box's width; a gradient fill or an outline, when its shape properties give them,
// draw the box as a path instead of a plain rectangle or line.
struct AnchoredTextBox {
  ShapeKind kind = ShapeKind::OtherShape;
  std::optional<text::Color> fill;
  std::vector<Box<LaidOutParagraph>> paragraphs;
  std::optional<ShapeGradient> gradient;
  std::optional<text::Stroke> outline;
  friend bool operator==(const AnchoredTextBox&, const AnchoredTextBox&) = default;
};

struct AnchorRecord {
  double offset_x = 0;          // wp:posOffset of wp:positionH
  double offset_y = 0;          // of wp:positionV
  double width = 0;
  double height = 0;
  double dist_top = 0;
  double dist_bottom = 0;
  double dist_left = 0;
  double dist_right = 0;
  bool behind_text = false;
  oxml::WrapType wrap = oxml::WrapType::None;
  std::optional<oxml::ST_AlignH> align_h;   // absent: the offset applies
  std::optional<oxml::ST_AlignV> align_v;
  oxml::ST_RelFromH relative_h = oxml::ST_RelFromH::Page;
  oxml::ST_RelFromV relative_v = oxml::ST_RelFromV::Page;
  std::variant<AnchoredPicture, AnchoredGroup, AnchoredTextBox> content;
  std::uint32_t object_id = 0;  // structure element (1-based, 0 = none), set by the tree
  bool described = false;       // a drawing of the run's own content with alternative
                                // text: the structure tree gives it a figure node
  friend bool operator==(const AnchorRecord&, const AnchorRecord&) = default;
};

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_ANCHOR_RECORD_H_
