// Writing geometries (drawing/geometry.h) and guide lists (drawing/guide.h) back under
// the prefix `a`, retained children at their positions. None of it fails.
// Tested by tests/cpp/drawing/geometry_test.cpp.
//
//   write_preset_geometry(*sp.preset_geometry, writer);
#ifndef TAVRO_DRAWING_GEOMETRY_WRITER_H_
#define TAVRO_DRAWING_GEOMETRY_WRITER_H_

#include <string>
#include <string_view>

#include "drawing/geometry.h"
#include "drawing/guide.h"
#include "xml/writer.h"

namespace tavro::drawing {

// A literal in the shortest decimal form that reads back the same, no exponent; a
// name as stored.
std::string geometry_value_text(const GeometryValue& v);

// `name` ("a:avLst" or "a:gdLst"): each a:gd with name and fmla (token, then a space
// and each operand).
void write_guide_list(std::string_view name, const GuideList& list, xml::Writer& writer);

void write_geometry_rect(const GeometryRect& rect, xml::Writer& writer);

// a:pathLst, always a start and an end tag.
void write_path_list(const PathList& list, xml::Writer& writer);

// a:custGeom, always a start and an end tag (it always holds a path list).
void write_custom_geometry(const CustomGeometry& geometry, xml::Writer& writer);

// a:prstGeom with prst; empty when it holds nothing.
void write_preset_geometry(const PresetGeometry& geometry, xml::Writer& writer);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_GEOMETRY_WRITER_H_
