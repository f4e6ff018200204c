// Colours, paints and strokes of the page-item model.
#ifndef TAVRO_TEXT_PAINT_H_
#define TAVRO_TEXT_PAINT_H_

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "text/geometry.h"

namespace tavro::text {

// Components are meant in 0..1; the painters clamp them, nothing here does.
struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

struct GradientStop {
  double offset = 0;
  Color color;
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct SolidPaint {
  Color color;
  friend bool operator==(const SolidPaint&, const SolidPaint&) = default;
};

// Whether a gradient continues beyond its start (before) and beyond its end (after);
// a gradient that does not leaves the area there unpainted.
struct GradientExtend {
  bool before = true;
  bool after = true;
  friend bool operator==(const GradientExtend&, const GradientExtend&) = default;
};

struct LinearPaint {
  Point start;
  Point end;
  std::vector<GradientStop> stops;
  GradientExtend extend;
  friend bool operator==(const LinearPaint&, const LinearPaint&) = default;
};

// Grows from `focal` (a circle of radius 0) to the circle of `radius` about `center`;
// without a focal point, from the centre.
struct RadialPaint {
  Point center;
  double radius = 0;
  std::vector<GradientStop> stops;
  GradientExtend extend;
  std::optional<Point> focal;
  friend bool operator==(const RadialPaint&, const RadialPaint&) = default;
};

// An image repeated over the painted area.
struct TilePaint {
  std::vector<unsigned char> data;  // the encoded image
  Rect tile;                        // one tile in the painted item's coordinates
  friend bool operator==(const TilePaint&, const TilePaint&) = default;
};

using Paint = std::variant<SolidPaint, LinearPaint, RadialPaint, TilePaint>;

enum class LineJoin : unsigned char { Miter, Round, Bevel };
enum class LineCap : unsigned char { Butt, Round, Square };

struct Stroke {
  Paint paint = SolidPaint{};
  double width = 1;
  std::optional<std::vector<double>> dash;  // lengths, on and off in turn, from phase 0
  LineJoin join = LineJoin::Miter;
  LineCap cap = LineCap::Butt;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

struct OuterShadow {
  double dx = 0;
  double dy = 0;
  double blur = 0;
  Color color;
  friend bool operator==(const OuterShadow&, const OuterShadow&) = default;
};

}  // namespace tavro::text

#endif  // TAVRO_TEXT_PAINT_H_
