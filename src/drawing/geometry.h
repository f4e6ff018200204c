// The geometry of a shape: a preset (a:prstGeom, a name and adjust values) or a custom
// geometry (a:custGeom: adjust values, guides, text rectangle and paths), each read
// from the captured bytes of its element. Written by drawing/geometry_writer.h.
// Tested by tests/cpp/drawing/geometry_test.cpp.
//
// Operands are kept as written (drawing/guide.h); nothing is evaluated on reading and
// no geometric check is made. The first of each modelled child is modelled; a repeat
// and every unknown child are retained with the position they stood at. Attributes
// not named here are dropped. Linear in the element.
//
//   TAVRO_ASSIGN_OR_RETURN(PresetGeometry g, read_preset_geometry(captured));
#ifndef TAVRO_DRAWING_GEOMETRY_H_
#define TAVRO_DRAWING_GEOMETRY_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"
#include "drawing/drawing_error.h"
#include "drawing/guide.h"
#include "drawing/retained_child.h"

namespace tavro::drawing {

struct PresetGeometry {
  std::string preset;                       // prst as read, not checked
  std::optional<GuideList> adjust_values;   // the first a:avLst
  std::vector<RetainedChild> retained;      // 0 before the modelled a:avLst, 1 after it
  friend bool operator==(const PresetGeometry&, const PresetGeometry&) = default;
};

struct PathPoint {
  GeometryValue x, y;
  std::vector<RetainedChild> retained;  // position 0
  friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

struct MoveTo {
  PathPoint point;
  std::vector<RetainedChild> retained;  // 0 before the point, 1 after it
  friend bool operator==(const MoveTo&, const MoveTo&) = default;
};
struct LnTo {
  PathPoint point;
  std::vector<RetainedChild> retained;
  friend bool operator==(const LnTo&, const LnTo&) = default;
};
struct ArcTo {
  GeometryValue width_radius, height_radius, start_angle, swing_angle;  // wR, hR, stAng, swAng
  std::vector<RetainedChild> retained;                                  // position 0
  friend bool operator==(const ArcTo&, const ArcTo&) = default;
};
struct Close {
  std::vector<RetainedChild> retained;  // position 0
  friend bool operator==(const Close&, const Close&) = default;
};
struct CubicBezTo {
  std::array<PathPoint, 3> points;
  std::vector<RetainedChild> retained;  // position = points before
  friend bool operator==(const CubicBezTo&, const CubicBezTo&) = default;
};

using PathCommand = std::variant<MoveTo, LnTo, ArcTo, Close, CubicBezTo>;

struct GeometryPath {
  std::optional<double> width, height;  // w, h: finite, not below zero
  std::optional<std::string> fill_mode;  // fill, as read
  std::optional<bool> stroke;
  std::optional<bool> extrusion_ok;
  std::vector<PathCommand> commands;
  std::vector<RetainedChild> retained;  // position = commands before
  friend bool operator==(const GeometryPath&, const GeometryPath&) = default;
};

struct PathList {
  std::vector<GeometryPath> paths;
  std::vector<RetainedChild> retained;  // position = paths before
  friend bool operator==(const PathList&, const PathList&) = default;
};

struct GeometryRect {
  GeometryValue left, top, right, bottom;  // l, t, r, b
  std::vector<RetainedChild> retained;     // position 0
  friend bool operator==(const GeometryRect&, const GeometryRect&) = default;
};

struct CustomGeometry {
  std::optional<GuideList> adjust_values;  // the first a:avLst
  std::optional<GuideList> guides;         // the first a:gdLst
  std::optional<GeometryRect> text_rect;   // the first a:rect
  PathList path_list;                      // the first a:pathLst; required
  // The highest rank of the modelled children before: 0 none, 1 a:avLst, 2 a:gdLst,
  // 5 a:rect, 6 a:pathLst.
  std::vector<RetainedChild> retained;
  friend bool operator==(const CustomGeometry&, const CustomGeometry&) = default;
};

// Reads the a:prstGeom of `bytes`.
// Errors: UnexpectedElement ("EOF" or the first element's name); MissingAttribute
// prstGeom/prst; guide errors; Xml "missing closing a:{local}" or the reader's text.
[[nodiscard]] Result<PresetGeometry, GeometryError> read_preset_geometry(std::string_view bytes);

// Reads the a:custGeom of `bytes`.
// Errors: as read_preset_geometry; MissingPathList when there is no a:pathLst (an
// empty-element a:custGeom included); MissingAttribute and operand errors for rect,
// arcTo and pt; InvalidAttribute for w, h, stroke, extrusionOk of a path; Xml "DrawingML
// {} requires {} point children" for a point command short of points.
[[nodiscard]] Result<CustomGeometry, GeometryError> read_custom_geometry(std::string_view bytes);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_GEOMETRY_H_
