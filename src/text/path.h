// Paths of the page-item model: move, line, cubic curve and close commands with a
// fill rule.
#ifndef TAVRO_TEXT_PATH_H_
#define TAVRO_TEXT_PATH_H_

#include <optional>
#include <variant>
#include <vector>

#include "text/geometry.h"
#include "text/paint.h"

namespace tavro::text {

struct MoveTo {
  Point to;
  friend bool operator==(const MoveTo&, const MoveTo&) = default;
};
struct LineTo {
  Point to;
  friend bool operator==(const LineTo&, const LineTo&) = default;
};
struct CurveTo {
  Point control1;
  Point control2;
  Point to;
  friend bool operator==(const CurveTo&, const CurveTo&) = default;
};
struct Close {
  friend bool operator==(const Close&, const Close&) = default;
};

using PathCommand = std::variant<MoveTo, LineTo, CurveTo, Close>;

enum class FillRule : unsigned char { NonZero, EvenOdd };

struct Path {
  std::vector<PathCommand> commands;
  FillRule fill_rule = FillRule::NonZero;
  friend bool operator==(const Path&, const Path&) = default;
};

// A path with what paints it; no fill and no stroke draws nothing.
struct PathElement {
  Path path;
  std::optional<Paint> fill;
  std::optional<Stroke> stroke;
  friend bool operator==(const PathElement&, const PathElement&) = default;
};

}  // namespace tavro::text

#endif  // TAVRO_TEXT_PATH_H_
