// Points, rectangles and affine transforms of the page-item model, in points with the
// origin at the page's top-left corner and y growing downward.
#ifndef TAVRO_TEXT_GEOMETRY_H_
#define TAVRO_TEXT_GEOMETRY_H_

namespace tavro::text {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Transform {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  friend bool operator==(const Transform&, const Transform&) = default;

  Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
};

// The transform that applies `inner` first and `outer` after it: what the children of
// a transformed group are drawn with, `outer` being the current transform.
constexpr Transform compose(const Transform& outer, const Transform& inner) {
  return {outer.a * inner.a + outer.c * inner.b,
          outer.b * inner.a + outer.d * inner.b,
          outer.a * inner.c + outer.c * inner.d,
          outer.b * inner.c + outer.d * inner.d,
          outer.a * inner.e + outer.c * inner.f + outer.e,
          outer.b * inner.e + outer.d * inner.f + outer.f};
}

}  // namespace tavro::text

#endif  // TAVRO_TEXT_GEOMETRY_H_
