// RasterPath: a path in single precision as the painter fills and strokes it, with the
// path-builder rules of raster output, and its flattening into AGG's polylines.
// Tested by tests/cpp/pdf/raster/page_painter_test.cpp.
//
// Builder rules: a second move in a row replaces the first; a segment after a close
// (or before any move) starts at the last move point (the origin before any); a
// trailing move is dropped. The path is unusable (build() gives nothing) with fewer
// than two points or a coordinate that is not finite.
#ifndef TAVRO_PDF_RASTER_DETAIL_RASTER_PATH_H_
#define TAVRO_PDF_RASTER_DETAIL_RASTER_PATH_H_

#include <cstdint>
#include <optional>
#include <vector>

#include <agg_path_storage.h>
#include <agg_trans_affine.h>

#include "text/path.h"

namespace tavro::pdf::raster::detail {

enum class PathOp : std::uint8_t { Move, Line, Quad, Cubic, Close };

struct RasterPath {
  std::vector<PathOp> ops;
  std::vector<float> coords;  // x, y pairs: 1 for Move and Line, 2 for Quad, 3 for Cubic
  text::FillRule fill_rule = text::FillRule::NonZero;

  // Bounds of every point, control points included: a hull of the path.
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

class RasterPathBuilder {
 public:
  void move_to(float x, float y);
  void line_to(float x, float y);
  void quad_to(float x1, float y1, float x, float y);
  void cubic_to(float x1, float y1, float x2, float y2, float x, float y);
  void close();
  std::optional<RasterPath> build(text::FillRule rule) &&;

 private:
  void begin_segment();
  void push(float x, float y);
  RasterPath path_;
  std::size_t points_ = 0;
  float start_x_ = 0, start_y_ = 0;
  bool open_ = false;  // a subpath is running (a move was made and not closed)
};

// build_raster_path: the page model's path in the raster's terms, or nothing.
std::optional<RasterPath> build_raster_path(const text::Path& path);

// The path's lines after `transform`, curves cut into straight pieces that depart from
// the curve by at most `tolerance` in the target space. Each curve is cut into at most
// kMaxCurvePieces pieces, so that no coordinate, however large, multiplies the work,
// and once the output holds kMaxFlattenedPoints points the remaining curves become
// their chords, so that no number of curves does either.
inline constexpr int kMaxCurvePieces = 1024;
inline constexpr unsigned kMaxFlattenedPoints = 1u << 22;
void flatten_path(const RasterPath& path, const agg::trans_affine& transform, double tolerance,
                  agg::path_storage& out);

// The mean scale of the linear part of a transform: (√(a² + b²) + √(c² + d²)) / 2.
double transform_scale(const agg::trans_affine& m);

// The transform with each coefficient rounded to single precision, as the rasteriser
// holds transforms.
agg::trans_affine single_precision(agg::trans_affine m);

// Whether every coefficient is finite.
bool transform_is_finite(const agg::trans_affine& m);

// Whether the path's bounds stay finite under the transform (its hull cannot overflow).
bool bounds_finite_under(const RasterPath& path, const agg::trans_affine& m);

}  // namespace tavro::pdf::raster::detail

#endif  // TAVRO_PDF_RASTER_DETAIL_RASTER_PATH_H_
