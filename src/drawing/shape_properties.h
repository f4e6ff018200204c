// The shape properties of a DrawingML shape, picture or chart element (a:spPr,
// pic:spPr, wps:spPr, c:spPr; any prefix): transform, geometry, fill, line and effects,
// with every attribute of the element and every other child kept. Written by
// drawing/shape_properties_writer.h. Tested by tests/cpp/drawing/shape_properties_test.cpp.
//
// Each child is captured and handed to its own reader (drawing/geometry.h, fill.h,
// line_properties.h, effect_list.h); the first of each kind is modelled, and a repeat,
// a:grpFill, a:effectDag, a:scene3d, a:sp3d and a:extLst are kept verbatim with the
// schema rank of the last child seen before them. No relation between offsets and
// extents is checked. Linear in the element.
//
//   TAVRO_ASSIGN_OR_RETURN(ShapeProperties sp, read_shape_properties(captured));
#ifndef TAVRO_DRAWING_SHAPE_PROPERTIES_H_
#define TAVRO_DRAWING_SHAPE_PROPERTIES_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "drawing/drawing_error.h"
#include "drawing/effect_list.h"
#include "drawing/fill.h"
#include "drawing/geometry.h"
#include "drawing/line_properties.h"
#include "drawing/retained_child.h"

namespace tavro::drawing {

struct Point2D {
  int64_t x = 0, y = 0;  // EMU
  friend bool operator==(const Point2D&, const Point2D&) = default;
};
struct Size2D {
  int64_t cx = 0, cy = 0;  // EMU, each at least 0
  friend bool operator==(const Size2D&, const Size2D&) = default;
};

// a:xfrm. Other attributes of a:xfrm and of its four children are dropped.
struct Transform2D {
  int32_t rotation = 0;  // rot, 60000ths of a degree; 0 when absent
  bool flip_h = false;
  bool flip_v = false;
  std::optional<Point2D> offset;        // a:off
  std::optional<Size2D> extent;         // a:ext
  std::optional<Point2D> child_offset;  // a:chOff
  std::optional<Size2D> child_extent;   // a:chExt
  // The highest kind read before: 0 none, 1 a:off, 2 a:ext, 3 a:chOff, 4 a:chExt.
  std::vector<RetainedChild> retained;
  friend bool operator==(const Transform2D&, const Transform2D&) = default;
};

struct ShapeProperties {
  ExtraAttributes extra_attributes;  // every attribute of the element, declarations included
  std::optional<Transform2D> transform;
  std::optional<CustomGeometry> custom_geometry;  // both geometries may be present
  std::optional<PresetGeometry> preset_geometry;
  std::optional<Fill> fill;
  std::optional<LineProperties> line;
  std::optional<EffectList> effects;
  // Position: the schema rank of the last child before it: 1 xfrm, 2 geometry, 3 fill,
  // 4 ln, 5 effects, 6 scene3d, 7 sp3d, 8 extLst, 0 none.
  std::vector<RetainedChild> retained;
  friend bool operator==(const ShapeProperties&, const ShapeProperties&) = default;
};

// Reads the a:xfrm of `bytes` (a captured element).
// Errors: Xml (MissingElement "a:xfrm" or "closing a:xfrm", reader errors);
// UnexpectedElement; MissingAttribute for x, y, cx, cy; InvalidAttribute for a value
// out of its grammar or a negative extent.
[[nodiscard]] Result<Transform2D, TransformError> read_transform(std::string_view bytes);

// Reads the shape properties of `bytes` (one captured element whose local name is spPr).
// Errors: Xml (MissingElement "DrawingML shape properties" or "closing DrawingML shape
// properties", attribute and reader errors); UnexpectedElement; Transform, Geometry,
// Fill, Line, Effect from the child readers.
[[nodiscard]] Result<ShapeProperties, ShapePropertiesError> read_shape_properties(std::string_view bytes);

// One child of the shape properties by its local name and captured bytes: true when
// it filled its member, false when the caller keeps it verbatim.
// Errors: those of the child's reader, wrapped.
[[nodiscard]] Result<bool, ShapePropertiesError> read_shape_properties_body(ShapeProperties& record,
                                                                           std::string_view local,
                                                                           std::string_view bytes);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_SHAPE_PROPERTIES_H_
