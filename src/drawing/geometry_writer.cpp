// Tested by tests/cpp/drawing/geometry_test.cpp.
#include "drawing/geometry_writer.h"

#include <span>

#include "core/number_format.h"
#include "drawing/detail/values.h"

namespace tavro::drawing {
namespace {

// Each retained child at position i before item i, then those after the last item.
template <class Item, class WriteItem>
void write_interleaved(const std::vector<Item>& items, const std::vector<RetainedChild>& retained,
                       xml::Writer& writer, WriteItem write_item) {
  // The loop runs one step past the last item to reach the children that follow it: two items give
  // slot 0, item 0, slot 1, item 1, slot 2. Positions must therefore lie in 0..items.size() to be
  // written.
  for (size_t i = 0; i <= items.size(); ++i) {
    write_retained_at_position(retained, static_cast<uint32_t>(i), writer);
    if (i < items.size()) write_item(i, items[i]);
  }
}

// The tag is left open after y, and finish_with_retained closes it together with any retained
// children.
void write_path_point(const PathPoint& p, xml::Writer& writer) {
  writer.begin_tag("a:pt");
  writer.attribute("x", geometry_value_text(p.x));
  writer.attribute("y", geometry_value_text(p.y));
  finish_with_retained("a:pt", p.retained, writer);
}

// The same interleaving as write_interleaved, but over a span, so that a single point and the
// three of a curve share it. There is no empty form, since read_points rejects a command without
// points.
void write_point_command(std::string_view name, std::span<const PathPoint> points,
                         const std::vector<RetainedChild>& retained, xml::Writer& writer) {
  writer.start(name);
  for (size_t i = 0; i <= points.size(); ++i) {
    write_retained_at_position(retained, static_cast<uint32_t>(i), writer);
    if (i < points.size()) write_path_point(points[i], writer);
  }
  writer.end(name);
}

void write_command(const PathCommand& c, xml::Writer& writer) {
  if (const auto* m = std::get_if<MoveTo>(&c)) {
    // The span of one views the point inside the command, so nothing is copied.
    write_point_command("a:moveTo", std::span(&m->point, 1), m->retained, writer);
  } else if (const auto* l = std::get_if<LnTo>(&c)) {
    write_point_command("a:lnTo", std::span(&l->point, 1), l->retained, writer);
  } else if (const auto* b = std::get_if<CubicBezTo>(&c)) {
    write_point_command("a:cubicBezTo", b->points, b->retained, writer);
  } else if (const auto* a = std::get_if<ArcTo>(&c)) {
    writer.begin_tag("a:arcTo");
    writer.attribute("wR", geometry_value_text(a->width_radius));
    writer.attribute("hR", geometry_value_text(a->height_radius));
    writer.attribute("stAng", geometry_value_text(a->start_angle));
    writer.attribute("swAng", geometry_value_text(a->swing_angle));
    finish_with_retained("a:arcTo", a->retained, writer);
  } else {
    // Close is the only alternative left here. A new PathCommand alternative needs its own branch
    // above, or std::get throws.
    writer.begin_tag("a:close");
    finish_with_retained("a:close", std::get<Close>(c).retained, writer);
  }
}

void write_path(const GeometryPath& p, xml::Writer& writer) {
  writer.begin_tag("a:path");
  // An attribute is written only when its optional is set, so a stroke of false is written while
  // an unset stroke leaves no trace.
  if (p.width) writer.attribute("w", format_double_shortest(*p.width));
  if (p.height) writer.attribute("h", format_double_shortest(*p.height));
  if (p.fill_mode) write_attribute(writer, "fill", *p.fill_mode);
  if (p.stroke) writer.attribute("stroke", detail::boolean_text(*p.stroke));
  if (p.extrusion_ok) writer.attribute("extrusionOk", detail::boolean_text(*p.extrusion_ok));
  // Both lists must be empty for the short form; testing the commands alone would lose the
  // retained children of a path without commands.
  if (p.commands.empty() && p.retained.empty()) {
    writer.finish_empty();
    return;
  }
  writer.finish_start();
  write_interleaved(p.commands, p.retained, writer, [&](size_t, const PathCommand& c) { write_command(c, writer); });
  writer.end("a:path");
}

}  // namespace

std::string geometry_value_text(const GeometryValue& v) {
  if (const auto* lit = std::get_if<GeometryLiteral>(&v)) return format_double_shortest(lit->value);
  // Any value that is not a literal must hold a guide name; std::get throws otherwise.
  return std::get<GeometryGuideName>(v).name;
}

void write_guide_list(std::string_view name, const GuideList& list, xml::Writer& writer) {
  // The short form reads back as a list that is present but empty, because guide_list_child
  // accepts an empty-element tag.
  if (list.guides.empty() && list.retained.empty()) {
    writer.empty(name);
    return;
  }
  writer.start(name);
  // A named empty list lets the conditional below yield a reference, so a guide's retained
  // children are not copied.
  static const std::vector<RetainedChild> kNone;
  write_interleaved(list.guides, list.retained, writer, [&](size_t i, const GuideFormula& g) {
    // The formula is rebuilt from its parts: the token val with the one argument 50000 gives "val
    // 50000". A guide without arguments gives the token alone.
    std::string fmla(guide_operation_token(g.operation));
    for (const GeometryValue& a : g.arguments) {
      fmla += ' ';
      fmla += geometry_value_text(a);
    }
    writer.begin_tag("a:gd");
    write_attribute(writer, "name", g.name);
    write_attribute(writer, "fmla", fmla);
    // guide_retained runs parallel to guides by index but may be shorter; a guide past its end is
    // written without children.
    finish_with_retained("a:gd", i < list.guide_retained.size() ? list.guide_retained[i] : kNone, writer);
  });
  writer.end(name);
}

void write_geometry_rect(const GeometryRect& rect, xml::Writer& writer) {
  writer.begin_tag("a:rect");
  writer.attribute("l", geometry_value_text(rect.left));
  writer.attribute("t", geometry_value_text(rect.top));
  writer.attribute("r", geometry_value_text(rect.right));
  writer.attribute("b", geometry_value_text(rect.bottom));
  finish_with_retained("a:rect", rect.retained, writer);
}

// An empty list is still written, since read_custom_geometry fails when a:pathLst is absent.
void write_path_list(const PathList& list, xml::Writer& writer) {
  writer.start("a:pathLst");
  write_interleaved(list.paths, list.retained, writer, [&](size_t, const GeometryPath& p) { write_path(p, writer); });
  writer.end("a:pathLst");
}

// Modelled children go out in schema order whatever order they were read in, and the slots are the
// ranks that read_custom_geometry assigns. Input in the order rect, unknown, avLst, pathLst comes
// back as avLst, rect, unknown, pathLst, with the unknown child at 5.
void write_custom_geometry(const CustomGeometry& g, xml::Writer& writer) {
  writer.start("a:custGeom");
  write_retained_at_position(g.retained, 0, writer);
  if (g.adjust_values) write_guide_list("a:avLst", *g.adjust_values, writer);
  write_retained_at_position(g.retained, 1, writer);
  if (g.guides) write_guide_list("a:gdLst", *g.guides, writer);
  // The reader assigns no rank of 3 or 4, so those slots hold something only in a geometry filled
  // in another way; they too belong before a:rect.
  for (uint32_t slot = 2; slot <= 4; ++slot) write_retained_at_position(g.retained, slot, writer);
  if (g.text_rect) write_geometry_rect(*g.text_rect, writer);
  write_retained_at_position(g.retained, 5, writer);
  write_path_list(g.path_list, writer);
  write_retained_at_position(g.retained, 6, writer);
  writer.end("a:custGeom");
}

void write_preset_geometry(const PresetGeometry& g, xml::Writer& writer) {
  writer.begin_tag("a:prstGeom");
  write_attribute(writer, "prst", g.preset);
  // An a:avLst that is present but empty does not count as nothing: it takes the long form and is
  // written as an empty element inside.
  if (!g.adjust_values && g.retained.empty()) {
    writer.finish_empty();
    return;
  }
  writer.finish_start();
  write_retained_at_position(g.retained, 0, writer);
  if (g.adjust_values) write_guide_list("a:avLst", *g.adjust_values, writer);
  // Slot 1 is written even without an a:avLst, so children placed there are kept.
  write_retained_at_position(g.retained, 1, writer);
  writer.end("a:prstGeom");
}

}  // namespace tavro::drawing
