// Tested by tests/cpp/layout/table/table_row_drawing_test.cpp.
#include "layout/table/border_line.h"

#include <cmath>
#include <optional>
#include <utility>

#include "text/output/color.h"

namespace tavro::layout {

namespace {

// An `sz` of 12 gives 1.5 pt. The default applies only when `sz` is absent: a stored 0 gives width
// 0.
double line_width(const oxml::CT_BorderEdge& edge) { return edge.sz ? *edge.sz / 8.0 : 0.5; }

}  // namespace

// The result points into `cell` or `table`, so it is valid only as long as that argument is.
const oxml::CT_BorderEdge* cell_edge(const std::optional<oxml::CT_TblBorders>& cell,
                                     const std::optional<oxml::CT_TblBorders>& table, CellSide side, bool outer) {
  using Edge = std::optional<oxml::CT_BorderEdge>;
  // Returns a reference, not a copy, because the addresses taken below must outlive the call. A
  // cell's own set is read only through its four outer edges; the inside ones count only in the
  // table's set.
  const auto pick = [side, outer](const oxml::CT_TblBorders& set, bool own) -> const Edge& {
    switch (side) {
      case CellSide::Top: return own || outer ? set.top : set.inside_h;
      case CellSide::Bottom: return own || outer ? set.bottom : set.inside_h;
      case CellSide::Left: return own || outer ? set.left : set.inside_v;
      case CellSide::Right: return own || outer ? set.right : set.inside_v;
    }
    return set.top;
  };
  const Edge* own = cell ? &pick(*cell, true) : nullptr;
  if (own && *own && (*own)->val != oxml::ST_Border::None) return &**own;
  if (!table) return nullptr;
  const Edge& from_table = pick(*table, false);
  if (!from_table) return nullptr;
  // An own edge that gets here has style none, since any other returned above.
  if (own && *own && !outer) return nullptr;  // style none hides an inner edge
  // This edge may itself have style none: it then has extent 0 and draws nothing.
  return &*from_table;
}

double border_line_extent(const oxml::CT_BorderEdge& edge) {
  if (edge.val == oxml::ST_Border::None) return 0;
  return edge.val == oxml::ST_Border::Double ? 3 * line_width(edge) : line_width(edge);
}

void draw_border_line(const oxml::CT_BorderEdge& edge, text::Point a, text::Point b,
                      std::vector<text::PageItem>& items) {
  if (edge.val == oxml::ST_Border::None) return;
  const double w = line_width(edge);
  text::Color colour{0, 0, 0, 1};
  if (edge.color && *edge.color != "auto") colour = text::color_from_hex(*edge.color);
  std::optional<std::pair<double, double>> dash;
  switch (edge.val) {
    case oxml::ST_Border::Double: {
      double dx = b.x - a.x;
      double dy = b.y - a.y;
      double length = std::hypot(dx, dy);
      // Unit normal of the line: from (0,0) to (10,0) it is (0,1), so the two lines lie at y = w
      // and y = -w. A zero-length line takes (0,1) to avoid dividing by zero.
      double nx = length > 0 ? -dy / length : 0;
      double ny = length > 0 ? dx / length : 1;
      for (double sign : {1.0, -1.0}) {
        text::Point from{a.x + sign * w * nx, a.y + sign * w * ny};
        text::Point to{b.x + sign * w * nx, b.y + sign * w * ny};
        items.push_back(text::Line{std::nullopt, from, to, w, colour});
      }
      // Falling through would add a third line in the gap.
      return;
    }
    case oxml::ST_Border::Dotted: dash = std::pair{w, w}; break;
    case oxml::ST_Border::Dashed: dash = std::pair{3 * w, 2 * w}; break;
    case oxml::ST_Border::DotDash:
    case oxml::ST_Border::DotDotDash: dash = std::pair{3 * w, w}; break;
    // Other styles leave `dash` empty and come out as one undashed line.
    default: break;
  }
  items.push_back(text::Line{dash, a, b, w, colour});
}

}  // namespace tavro::layout
