// Tested through tests/cpp/layout/chart/chart_drawing_test.cpp.
#include "layout/chart/detail/chart_items.h"

#include <utility>
#include <vector>

#include "layout/chart/chart_drawing.h"

namespace tavro::layout::detail {

// The path is taken by value and moved on into the element, so a caller that passes std::move
// hands over its commands without a copy. The trailing nullopt fills the stroke position, which
// leaves the outline undrawn.
text::PageItem chart_filled_item(text::Path path, const text::Color& colour) {
  return text::Shape{text::PathElement{std::move(path), text::Paint{text::SolidPaint{colour}}, std::nullopt}};
}

text::PageItem chart_stroked_item(text::Path path, const text::Color& colour, double width,
                                  std::optional<text::Color> fill) {
  text::Stroke stroke;
  stroke.paint = text::SolidPaint{colour};
  stroke.width = width;
  // Two constructions rather than an optional paint built up first: GCC 12 takes the
  // moved-from optional's unused gradient alternatives for uninitialised.
  if (fill) return text::Shape{text::PathElement{std::move(path), text::Paint{text::SolidPaint{*fill}}, stroke}};
  // Here the empty optional stands in the fill position, so an open line does not paint the area
  // between its ends.
  return text::Shape{text::PathElement{std::move(path), std::nullopt, stroke}};
}

text::PageItem chart_mark_line(chart::PlotPoint from, chart::PlotPoint to, const text::Color& colour, double width) {
  text::Path path;
  // MoveTo has to come first, since LineTo draws from the current point.
  path.commands = {text::MoveTo{chart_page_point(from)}, text::LineTo{chart_page_point(to)}};
  return chart_stroked_item(std::move(path), colour, width);
}

text::Path chart_rect_path(double x, double y, double w, double h) {
  // For x 10, y 20, w 30, h 5 the corners are (10,20), (40,20), (40,25), (10,25). The first is not
  // repeated, because the closing flag joins the last back to it.
  const std::vector<chart::PlotPoint> corners = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  return polyline_path(corners, true);
}

}  // namespace tavro::layout::detail
