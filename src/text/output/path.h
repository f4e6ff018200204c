// Path: an outline of page output, as drawing commands with a fill rule; and
// rect_to_path, a rectangle as a closed path.
// Tested by tests/cpp/text/output/path_test.cpp.
//
//   rect_to_path({0, 0, 10, 5}).commands ==
//     {MoveTo{{0, 0}}, LineTo{{10, 0}}, LineTo{{10, 5}}, LineTo{{0, 5}}, Close{}}
#ifndef TAVRO_TEXT_OUTPUT_PATH_H_
#define TAVRO_TEXT_OUTPUT_PATH_H_

#include <variant>
#include <vector>

#include "text/output/geometry.h"

namespace tavro::text {

enum class FillRule { NonZero, EvenOdd };

struct Path {
  struct MoveTo {
    Point to;
    friend bool operator==(const MoveTo&, const MoveTo&) = default;
  };
  struct LineTo {
    Point to;
    friend bool operator==(const LineTo&, const LineTo&) = default;
  };
  struct CurveTo {  // a cubic Bézier segment
    Point control1;
    Point control2;
    Point to;
    friend bool operator==(const CurveTo&, const CurveTo&) = default;
  };
  struct Close {
    friend bool operator==(const Close&, const Close&) = default;
  };
  using Command = std::variant<MoveTo, LineTo, CurveTo, Close>;

  std::vector<Command> commands;
  FillRule fill_rule = FillRule::NonZero;
  friend bool operator==(const Path&, const Path&) = default;
};

// The corners in the order origin, +width, +width+height, +height, then Close; fill
// rule NonZero. Nothing is normalised: a negative width runs the other way round.
Path rect_to_path(const Rect& rect);

}  // namespace tavro::text

#endif  // TAVRO_TEXT_OUTPUT_PATH_H_
