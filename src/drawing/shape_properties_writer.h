// Writing ShapeProperties (drawing/shape_properties.h) back: the element under the name
// the caller gives (c:spPr in charts, pic:spPr or wps:spPr in drawings), its children
// under the prefix `a` in schema order, retained children at their positions.
// Tested by tests/cpp/drawing/shape_properties_test.cpp.
//
//   TAVRO_TRY(write_shape_properties(picture.shape_properties, "pic:spPr", writer));
#ifndef TAVRO_DRAWING_SHAPE_PROPERTIES_WRITER_H_
#define TAVRO_DRAWING_SHAPE_PROPERTIES_WRITER_H_

#include <string_view>

#include "core/result.h"
#include "drawing/shape_properties.h"
#include "xml/writer.h"

namespace tavro::drawing {

// a:xfrm: rot when not 0, flipH and flipV when true, then a:off, a:ext, a:chOff,
// a:chExt. Never fails.
void write_transform(const Transform2D& transform, xml::Writer& writer);

// `name` with the extra attributes; empty when it holds nothing. Both geometries are
// written when both were read, the custom one first, so nothing read is dropped.
// Errors: Fill, Line, Effect from their writers; the output is then unusable.
[[nodiscard]] Result<void, ShapePropertiesError> write_shape_properties(const ShapeProperties& sp,
                                                                        std::string_view name, xml::Writer& writer);

// write_shape_properties as c:spPr.
[[nodiscard]] Result<void, ShapePropertiesError> write_chart_shape_properties(const ShapeProperties& sp,
                                                                              xml::Writer& writer);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_SHAPE_PROPERTIES_WRITER_H_
