// Tested by tests/cpp/pdf/raster/page_painter_test.cpp.
//
// Curves are flattened here rather than by AGG's curve converters: their subdivision
// depth follows the curve's size, so a curve with coordinates of 1e30 would be cut
// into billions of pieces. Uniform steps whose count comes from the second differences
// of the control points bound the error and the work alike.
#include "pdf/raster/detail/raster_path.h"

#include <algorithm>
#include <cmath>

#include "core/overloaded.h"

namespace tavro::pdf::raster::detail {

namespace {

// Pieces that keep a curve within `tolerance`: for a polynomial whose second
// differences of control points are at most `dd` long, n pieces err by at most
// dd × degree × (degree − 1) / (8 n²).
int pieces_for(double dd, int degree, double tolerance) {
  // For a quadratic with dd = 8 and tolerance 0.25 this is sqrt(8 × 2 × 1 / 2) = 2.83, rounded up
  // to 3 pieces.
  const double n = std::ceil(std::sqrt(dd * degree * (degree - 1) / (8 * tolerance)));
  // Written as a negation so that NaN is caught along with 0, the result for evenly spaced control
  // points, which lie on a straight line.
  if (!(n >= 1)) return 1;
  // The limit is tested before the cast, since converting an infinite or too large double to int
  // is undefined.
  return n >= kMaxCurvePieces ? kMaxCurvePieces : static_cast<int>(n);
}

double length(double x, double y) { return std::sqrt(x * x + y * y); }

}  // namespace

// Counts coordinate pairs, control points included, for the check in build().
void RasterPathBuilder::push(float x, float y) {
  path_.coords.push_back(x);
  path_.coords.push_back(y);
  ++points_;
}

void RasterPathBuilder::move_to(float x, float y) {
  // A move straight after a move replaces it, so a subpath that draws nothing leaves no point
  // behind to widen the bounds.
  if (!path_.ops.empty() && path_.ops.back() == PathOp::Move) {
    path_.coords[path_.coords.size() - 2] = x;
    path_.coords.back() = y;
  } else {
    path_.ops.push_back(PathOp::Move);
    push(x, y);
  }
  start_x_ = x;
  start_y_ = y;
  open_ = true;
}

void RasterPathBuilder::begin_segment() {
  // After a close, the next segment starts a new subpath at the start point of the closed one. The
  // Move is written out, so flatten_path needs no such rule.
  if (!open_) move_to(start_x_, start_y_);
}

void RasterPathBuilder::line_to(float x, float y) {
  begin_segment();
  path_.ops.push_back(PathOp::Line);
  push(x, y);
}

void RasterPathBuilder::quad_to(float x1, float y1, float x, float y) {
  begin_segment();
  path_.ops.push_back(PathOp::Quad);
  push(x1, y1);
  push(x, y);
}

void RasterPathBuilder::cubic_to(float x1, float y1, float x2, float y2, float x, float y) {
  begin_segment();
  path_.ops.push_back(PathOp::Cubic);
  push(x1, y1);
  push(x2, y2);
  push(x, y);
}

void RasterPathBuilder::close() {
  // A close straight after a move adds no op. The bare Move stays last, where a later move
  // replaces it or build() removes it.
  if (open_ && path_.ops.back() != PathOp::Move) path_.ops.push_back(PathOp::Close);
  open_ = false;
}

// Callable on an rvalue only, because it moves the path out and leaves the builder spent.
std::optional<RasterPath> RasterPathBuilder::build(text::FillRule rule) && {
  // A trailing Move draws nothing, and its point would otherwise stretch the bounds.
  if (!path_.ops.empty() && path_.ops.back() == PathOp::Move) {
    path_.ops.pop_back();
    path_.coords.resize(path_.coords.size() - 2);
    --points_;
  }
  if (points_ < 2) return std::nullopt;
  path_.min_x = path_.max_x = path_.coords[0];
  path_.min_y = path_.max_y = path_.coords[1];
  // The bounds take in control points too. A Bézier curve lies inside the hull of its control
  // points, so the box contains the curve, though it may be larger than it.
  for (std::size_t i = 0; i < path_.coords.size(); i += 2) {
    const float x = path_.coords[i], y = path_.coords[i + 1];
    // One non-finite coordinate refuses the whole path, so the bounds of a returned path are
    // finite.
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    path_.min_x = std::min(path_.min_x, x);
    path_.max_x = std::max(path_.max_x, x);
    path_.min_y = std::min(path_.min_y, y);
    path_.max_y = std::max(path_.max_y, y);
  }
  path_.fill_rule = rule;
  return std::move(path_);
}

std::optional<RasterPath> build_raster_path(const text::Path& path) {
  RasterPathBuilder builder;
  // Points are narrowed to float here, before build() tests them, so the finiteness test applies
  // to the values actually stored.
  auto f = [](double v) { return static_cast<float>(v); };
  for (const text::PathCommand& command : path.commands) {
    std::visit(Overloaded{
                   [&](const text::MoveTo& c) { builder.move_to(f(c.to.x), f(c.to.y)); },
                   [&](const text::LineTo& c) { builder.line_to(f(c.to.x), f(c.to.y)); },
                   [&](const text::CurveTo& c) {
                     builder.cubic_to(f(c.control1.x), f(c.control1.y), f(c.control2.x), f(c.control2.y),
                                      f(c.to.x), f(c.to.y));
                   },
                   [&](const text::Close&) { builder.close(); },
               },
               command);
  }
  return std::move(builder).build(path.fill_rule);
}

// Points are transformed first and the curves cut afterwards, which makes `tolerance` a distance
// in the output space of `m`. An affine map of a Bézier curve is the curve of the mapped control
// points, so the shape is unchanged. `at` counts points, not floats: Move and Line use one, Quad
// two, Cubic three, Close none.
void flatten_path(const RasterPath& path, const agg::trans_affine& m, double tolerance, agg::path_storage& out) {
  std::size_t at = 0;
  double cx = 0, cy = 0;  // current point, transformed
  auto point = [&](std::size_t k, double& x, double& y) {
    x = path.coords[2 * k];
    y = path.coords[2 * k + 1];
    m.transform(&x, &y);
  };
  for (PathOp op : path.ops) {
    switch (op) {
      case PathOp::Move:
        point(at++, cx, cy);
        out.move_to(cx, cy);
        break;
      case PathOp::Line:
        point(at++, cx, cy);
        out.line_to(cx, cy);
        break;
      case PathOp::Quad: {
        double x1, y1, x2, y2;
        point(at, x1, y1);
        point(at + 1, x2, y2);
        at += 2;
        // Once the output holds more than kMaxFlattenedPoints vertices, a curve becomes one line
        // to its end point. The path stays connected while its further growth is limited to one
        // vertex a segment.
        const int n = out.total_vertices() > kMaxFlattenedPoints
                          ? 1
                          : pieces_for(length(cx - 2 * x1 + x2, cy - 2 * y1 + y2), 2, tolerance);
        // Starts at 1 because the current point is already in the output. At i = n, t is exactly 1
        // and u is 0, so the last vertex takes its position from the end point alone.
        for (int i = 1; i <= n; ++i) {
          const double t = static_cast<double>(i) / n, u = 1 - t;
          out.line_to(u * u * cx + 2 * u * t * x1 + t * t * x2, u * u * cy + 2 * u * t * y1 + t * t * y2);
        }
        cx = x2;
        cy = y2;
        break;
      }
      case PathOp::Cubic: {
        double x1, y1, x2, y2, x3, y3;
        point(at, x1, y1);
        point(at + 1, x2, y2);
        point(at + 2, x3, y3);
        at += 3;
        // A cubic has two second differences, and the longer one bounds the error along the whole
        // curve.
        const double dd = std::max(length(cx - 2 * x1 + x2, cy - 2 * y1 + y2), length(x1 - 2 * x2 + x3, y1 - 2 * y2 + y3));
        const int n = out.total_vertices() > kMaxFlattenedPoints ? 1 : pieces_for(dd, 3, tolerance);
        for (int i = 1; i <= n; ++i) {
          const double t = static_cast<double>(i) / n, u = 1 - t;
          // The Bernstein weights sum to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
          const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
          out.line_to(a * cx + b * x1 + c * x2 + d * x3, a * cy + b * y1 + c * y2 + d * y3);
        }
        cx = x3;
        cy = y3;
        break;
      }
      case PathOp::Close:
        // The current point is not reset to the subpath's start, because the builder puts a Move
        // before a segment that follows a Close.
        out.close_polygon();
        break;
    }
  }
}

// The mean length of the transformed unit x and y vectors: scaling by 3 and 1 gives 2, and a pure
// rotation gives 1.
double transform_scale(const agg::trans_affine& m) {
  return (std::sqrt(m.sx * m.sx + m.shy * m.shy) + std::sqrt(m.shx * m.shx + m.sy * m.sy)) / 2;
}

agg::trans_affine single_precision(agg::trans_affine m) {
  double* v[6] = {&m.sx, &m.shy, &m.shx, &m.sy, &m.tx, &m.ty};
  // `m` was passed by value, so rounding through these pointers changes the copy that is returned
  // and not the caller's matrix.
  for (double* p : v) *p = static_cast<float>(*p);
  return m;
}

bool transform_is_finite(const agg::trans_affine& m) {
  return std::isfinite(m.sx) && std::isfinite(m.shy) && std::isfinite(m.shx) && std::isfinite(m.sy) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}

// An affine map takes its extreme values over a box at the corners, so four finite corners mean
// that the points inside, control points included, stay finite too.
bool bounds_finite_under(const RasterPath& path, const agg::trans_affine& m) {
  const double xs[2] = {path.min_x, path.max_x}, ys[2] = {path.min_y, path.max_y};
  for (double x : xs) {
    for (double y : ys) {
      double tx = x, ty = y;
      m.transform(&tx, &ty);
      if (!std::isfinite(tx) || !std::isfinite(ty)) return false;
    }
  }
  return true;
}

}  // namespace tavro::pdf::raster::detail
