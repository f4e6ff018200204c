// Point and Rect: positions and boxes of page output, in points.
#ifndef TAVRO_TEXT_OUTPUT_GEOMETRY_H_
#define TAVRO_TEXT_OUTPUT_GEOMETRY_H_

namespace tavro::text {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A box with its origin at (x, y); width and height are not normalised and may be negative.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace tavro::text

#endif  // TAVRO_TEXT_OUTPUT_GEOMETRY_H_
