// The paints of a floating shape from its DrawingML shape properties: a gradient fill
// (a:gradFill) made ready to place on the shape's box, and the outline (a:ln) with its
// width, cap, colour and dash list (a:prstDash, a:custDash). Collected when a
// paragraph's anchored drawings are, placed when they are drawn. Tested by
// tests/cpp/layout/float/shape_paint_test.cpp.
//
//   box.gradient = shape_gradient(*fill, input.colour_map, palette);
//   ...
//   element.fill = place_shape_gradient(*box.gradient, rect);
//
// A colour that does not resolve (a scheme name the theme lacks) drops the paint it
// belongs to, as an unreadable fill would: the shape is drawn without it.
#ifndef TAVRO_LAYOUT_FLOAT_SHAPE_PAINT_H_
#define TAVRO_LAYOUT_FLOAT_SHAPE_PAINT_H_

#include <optional>
#include <vector>

#include "drawing/colour_resolution.h"
#include "drawing/fill.h"
#include "drawing/line_properties.h"
#include "text/geometry.h"
#include "text/paint.h"

namespace tavro::layout {

// A gradient independent of the box it fills: linear along `angle` (radians, turning
// clockwise from the positive x axis, y down), or radial from the focus, a point given
// as fractions of the box's width and height, out to the box's farthest corner.
struct ShapeGradient {
  bool radial = false;
  double angle = 0;
  double focus_x = 0.5, focus_y = 0.5;
  std::vector<text::GradientStop> stops;  // offsets 0..1, ascending
  friend bool operator==(const ShapeGradient&, const ShapeGradient&) = default;
};

// The gradient of a fill; nothing for another fill kind, a gradient without stops or
// one with a colour that does not resolve.
std::optional<ShapeGradient> shape_gradient(const drawing::Fill& fill, const drawing::ColourMap& map,
                                            const drawing::ThemePalette& palette);

// The gradient laid over `box`: a linear one runs through the box's centre from the
// side its angle leaves to the opposite one, so that both end stops touch the box.
text::Paint place_shape_gradient(const ShapeGradient& gradient, const text::Rect& box);

// Dash lengths in points of a line `width` points wide, on and off in turn; nothing
// for a solid line. Preset patterns are multiples of the width; custom stops are
// 1000ths of a percent of it.
std::optional<std::vector<double>> shape_dash_lengths(const drawing::LineDash& dash, double width);

// The outline of a line-properties element: drawn only with a solid or gradient line
// fill whose colours resolve (an a:ln without a fill takes its colour from the shape's
// style, which is not read, so it draws nothing). The width defaults to 0.75 pt.
// A gradient line is stroked in the first stop's colour.
std::optional<text::Stroke> shape_outline(const drawing::LineProperties& line, const drawing::ColourMap& map,
                                          const drawing::ThemePalette& palette);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOAT_SHAPE_PAINT_H_
