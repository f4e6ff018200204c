// Tested by tests/cpp/drawing/shape_properties_test.cpp.
#include "drawing/shape_properties_writer.h"

#include <string>

#include "drawing/effect_list_writer.h"
#include "drawing/fill_writer.h"
#include "drawing/geometry_writer.h"
#include "drawing/line_properties_writer.h"

namespace tavro::drawing {
namespace {

// Writes the transform and shape properties records in a fixed order, with the retained children
// woven in between. Slot 0 goes out before the first modelled child, and each later slot right
// after the child of that rank, which matches the positions the readers store. A slot is written
// even when its member is absent, because a retained a:grpFill raises the position to 3 without
// filling the fill member.
void write_point(std::string_view name, const Point2D& p, xml::Writer& writer) {
  writer.empty(name, {{"x", std::to_string(p.x)}, {"y", std::to_string(p.y)}});
}

void write_size(std::string_view name, const Size2D& s, xml::Writer& writer) {
  writer.empty(name, {{"cx", std::to_string(s.cx)}, {"cy", std::to_string(s.cy)}});
}

}  // namespace

void write_transform(const Transform2D& t, xml::Writer& writer) {
  writer.begin_tag("a:xfrm");
  // The reader gives 0 and false for absent attributes, so leaving these values out reads back as
  // the same record.
  if (t.rotation != 0) writer.attribute("rot", std::to_string(t.rotation));
  if (t.flip_h) writer.attribute("flipH", "1");
  if (t.flip_v) writer.attribute("flipV", "1");
  // Retained children count as content, so a single one is enough to need a start and an end tag.
  if (!t.offset && !t.extent && !t.child_offset && !t.child_extent && t.retained.empty()) {
    writer.finish_empty();
    return;
  }
  writer.finish_start();
  write_retained_at_position(t.retained, 0, writer);
  if (t.offset) write_point("a:off", *t.offset, writer);
  write_retained_at_position(t.retained, 1, writer);
  if (t.extent) write_size("a:ext", *t.extent, writer);
  write_retained_at_position(t.retained, 2, writer);
  if (t.child_offset) write_point("a:chOff", *t.child_offset, writer);
  write_retained_at_position(t.retained, 3, writer);
  if (t.child_extent) write_size("a:chExt", *t.child_extent, writer);
  write_retained_at_position(t.retained, 4, writer);
  writer.end("a:xfrm");
}

Result<void, ShapePropertiesError> write_shape_properties(const ShapeProperties& sp, std::string_view name,
                                                          xml::Writer& writer) {
  writer.begin_tag(name);
  write_extra_attributes(writer, sp.extra_attributes);
  if (!sp.transform && !sp.custom_geometry && !sp.preset_geometry && !sp.fill && !sp.line && !sp.effects &&
      sp.retained.empty()) {
    writer.finish_empty();
    return Ok{};
  }
  writer.finish_start();
  write_retained_at_position(sp.retained, 0, writer);
  if (sp.transform) write_transform(*sp.transform, writer);
  write_retained_at_position(sp.retained, 1, writer);
  if (sp.custom_geometry) write_custom_geometry(*sp.custom_geometry, writer);
  if (sp.preset_geometry) write_preset_geometry(*sp.preset_geometry, writer);
  // Both geometries share rank 2, so a child that stood between them comes out after the second.
  write_retained_at_position(sp.retained, 2, writer);
  if (sp.fill) TAVRO_TRY(write_fill(*sp.fill, writer));
  write_retained_at_position(sp.retained, 3, writer);
  if (sp.line) TAVRO_TRY(write_line_properties(*sp.line, writer));
  write_retained_at_position(sp.retained, 4, writer);
  if (sp.effects) TAVRO_TRY(write_effect_list(*sp.effects, writer));
  // No modelled child follows the effects, so the last slots run together. Ascending order
  // matters: an a:scene3d kept at 5 must precede an a:sp3d kept at 6.
  for (uint32_t slot = 5; slot <= 8; ++slot) write_retained_at_position(sp.retained, slot, writer);
  writer.end(name);
  return Ok{};
}

Result<void, ShapePropertiesError> write_chart_shape_properties(const ShapeProperties& sp, xml::Writer& writer) {
  return write_shape_properties(sp, "c:spPr", writer);
}

}  // namespace tavro::drawing
