// Tested by tests/cpp/drawing/geometry_test.cpp.
#include "drawing/geometry.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <span>

#include "core/str_cat.h"
#include "core/utf8.h"
#include "drawing/detail/child_reading.h"
#include "drawing/detail/geometry_reading.h"
#include "drawing/detail/values.h"
#include "drawing/reader_conventions.h"
#include "xml/reader.h"

namespace tavro::drawing {
namespace {

using detail::next_geometry_child;
using detail::read_geometry_retained_children;
using detail::retain_geometry_child;
using xml::Event;
using xml::local_name;

// An absent attribute fails before any parsing, and text that does not parse as an operand fails
// in parse_geometry_value; both errors go straight to the caller.
Result<GeometryValue, GeometryError> required_value(const Event& tag, std::string_view attribute) {
  TAVRO_ASSIGN_OR_RETURN(std::string text, detail::required_geometry_attribute(tag, attribute));
  return parse_geometry_value(text);
}

// The first tag of the element bytes, which must be `local`.
Result<Event, GeometryError> open_element(xml::Reader& reader, std::string_view local) {
  auto ev = detail::first_tag(reader);
  if (!ev) return Err(GeometryError(ev.error()));
  // Bytes that hold no tag at all are reported as an unexpected element named EOF, so the caller
  // needs no separate error for empty input.
  if (ev->is_eof()) return Err(GeometryError::unexpected_element("EOF"));
  if (local_name(ev->name) != local) return Err(GeometryError::unexpected_element(utf8_lossy(ev->name)));
  return *ev;
}

// The list of an a:avLst or a:gdLst child (empty for an empty-element tag).
Result<GuideList, GeometryError> guide_list_child(xml::Reader& reader, const Event& ev) {
  // An empty-element tag has no end tag of its own, so read_guide_list would run on into the
  // parent's events. The empty list returned still sets the caller's optional, which keeps an
  // empty a:avLst distinct from an absent one.
  if (ev.is_empty()) return GuideList{};
  return read_guide_list(reader, local_name(ev.name));
}

// x and y come from the tag itself. Children are read only after a start tag, which also moves the
// reader past the end of the point; after an empty-element tag the reader already stands there.
Result<PathPoint, GeometryError> read_path_point(xml::Reader& reader, const Event& tag) {
  PathPoint p;
  TAVRO_ASSIGN_OR_RETURN(p.x, required_value(tag, "x"));
  TAVRO_ASSIGN_OR_RETURN(p.y, required_value(tag, "y"));
  if (tag.is_start()) {
    TAVRO_ASSIGN_OR_RETURN(p.retained, read_geometry_retained_children(reader, "pt"));
  }
  return p;
}

// The content of a:moveTo, a:lnTo (one point) or a:cubicBezTo (three points): the
// first points are modelled, later ones and other children retained.
Result<void, GeometryError> read_points(xml::Reader& reader, const Event& start, std::span<PathPoint> points,
                                        std::vector<RetainedChild>& retained) {
  const std::string_view local = local_name(start.name);
  // An empty-element command has no end tag to loop to, so it must fail here; its message gives no
  // required count, unlike the one after the loop.
  if (start.is_empty())
    return Err(GeometryError::xml_text(str_cat({"DrawingML ", utf8_lossy(local), " requires point children"})));
  size_t count = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_geometry_child(reader, local));
    if (ev.is_end()) break;
    // The size of the span sets how many points are modelled. With four a:pt in a cubicBezTo, the
    // first three fill the span and the fourth is retained at position 3; an unknown child ahead
    // of them all is retained at 0.
    if (count < points.size() && local_name(ev.name) == "pt") {
      TAVRO_ASSIGN_OR_RETURN(points[count], read_path_point(reader, ev));
      ++count;
      continue;
    }
    TAVRO_TRY(retain_geometry_child(reader, ev, retained, static_cast<uint32_t>(count)));
  }
  // Running short is known only at the end tag: a cubicBezTo with two points fails with "DrawingML
  // cubicBezTo requires 3 point children".
  if (count < points.size())
    return Err(GeometryError::xml_text(str_cat(
        {"DrawingML ", utf8_lossy(local), " requires ", std::to_string(points.size()), " point children"})));
  return Ok{};
}

// An absent attribute gives an empty optional, while one that is present but malformed is an error
// and never falls back to absent.
Result<std::optional<double>, GeometryError> optional_float(const Event& tag, std::string_view attribute) {
  const std::optional<std::string> text = find_attribute_by_local_name(tag.content, attribute);
  if (!text) return std::optional<double>();
  std::string_view number = *text;
  // std::from_chars takes no leading plus, so one is dropped: "+5" reads as 5. The plus stays in
  // front of a second sign, which makes "+-0" and "++5" fail, and a lone "+" fails too.
  if (number.size() > 1 && number[0] == '+' && number[1] != '-' && number[1] != '+') number.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
  // The end check rejects trailing text such as "12pt". The finite check is needed because
  // from_chars accepts "inf" and "nan". "-0" passes, as negative zero is not below zero.
  if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(v) || v < 0)
    return Err(detail::geometry_invalid_attribute(tag, attribute, *text));
  return std::optional<double>(v);
}

// Three outcomes are kept apart: absent, a parsed true or false, and an error for other text.
Result<std::optional<bool>, GeometryError> optional_boolean(const Event& tag, std::string_view attribute) {
  const std::optional<std::string> text = find_attribute_by_local_name(tag.content, attribute);
  if (!text) return std::optional<bool>();
  const std::optional<bool> v = detail::parse_xsd_boolean(*text);
  if (!v) return Err(detail::geometry_invalid_attribute(tag, attribute, *text));
  return v;
}

// `name` must have passed is_command_name, because whatever is none of the first four names is
// read as a Close.
Result<PathCommand, GeometryError> read_command(xml::Reader& reader, const Event& ev, std::string_view name) {
  if (name == "moveTo" || name == "lnTo") {
    MoveTo m;
    // Both one-point commands are read through a MoveTo; for lnTo its point and retained children
    // are then moved into an LnTo.
    TAVRO_TRY(read_points(reader, ev, std::span<PathPoint>(&m.point, 1), m.retained));
    if (name == "lnTo") return PathCommand(LnTo{std::move(m.point), std::move(m.retained)});
    return PathCommand(std::move(m));
  }
  if (name == "cubicBezTo") {
    CubicBezTo c;
    TAVRO_TRY(read_points(reader, ev, c.points, c.retained));
    return PathCommand(std::move(c));
  }
  if (name == "arcTo") {
    ArcTo a;
    TAVRO_ASSIGN_OR_RETURN(a.width_radius, required_value(ev, "wR"));
    TAVRO_ASSIGN_OR_RETURN(a.height_radius, required_value(ev, "hR"));
    TAVRO_ASSIGN_OR_RETURN(a.start_angle, required_value(ev, "stAng"));
    TAVRO_ASSIGN_OR_RETURN(a.swing_angle, required_value(ev, "swAng"));
    if (ev.is_start()) {
      TAVRO_ASSIGN_OR_RETURN(a.retained, read_geometry_retained_children(reader, "arcTo"));
    }
    return PathCommand(std::move(a));
  }
  Close c;
  if (ev.is_start()) {
    TAVRO_ASSIGN_OR_RETURN(c.retained, read_geometry_retained_children(reader, "close"));
  }
  return PathCommand(std::move(c));
}

// Keep this in step with read_command: a name added only here would be read as a Close.
bool is_command_name(std::string_view name) {
  return name == "moveTo" || name == "lnTo" || name == "cubicBezTo" || name == "arcTo" || name == "close";
}

// Attributes are checked before any child is read, so a bad w or stroke fails the whole path. The
// fill text is taken without a check.
Result<GeometryPath, GeometryError> read_path(xml::Reader& reader, const Event& tag) {
  GeometryPath path;
  TAVRO_ASSIGN_OR_RETURN(path.width, optional_float(tag, "w"));
  TAVRO_ASSIGN_OR_RETURN(path.height, optional_float(tag, "h"));
  path.fill_mode = find_attribute_by_local_name(tag.content, "fill");
  TAVRO_ASSIGN_OR_RETURN(path.stroke, optional_boolean(tag, "stroke"));
  TAVRO_ASSIGN_OR_RETURN(path.extrusion_ok, optional_boolean(tag, "extrusionOk"));
  if (tag.is_empty()) return path;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_geometry_child(reader, "path"));
    if (ev.is_end()) return path;
    const std::string_view name = local_name(ev.name);
    if (is_command_name(name)) {
      TAVRO_ASSIGN_OR_RETURN(PathCommand c, read_command(reader, ev, name));
      path.commands.push_back(std::move(c));
      continue;
    }
    // The position is the number of commands read so far: an unknown child between a moveTo and a
    // close gets 1, and the writer puts it back between them.
    TAVRO_TRY(retain_geometry_child(reader, ev, path.retained, static_cast<uint32_t>(path.commands.size())));
  }
}

// An empty-element a:pathLst gives an empty list rather than an error, and read_custom_geometry
// counts it as present.
Result<PathList, GeometryError> read_path_list(xml::Reader& reader, const Event& start) {
  PathList list;
  if (start.is_empty()) return list;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_geometry_child(reader, "pathLst"));
    if (ev.is_end()) return list;
    if (local_name(ev.name) == "path") {
      TAVRO_ASSIGN_OR_RETURN(GeometryPath p, read_path(reader, ev));
      list.paths.push_back(std::move(p));
      continue;
    }
    TAVRO_TRY(retain_geometry_child(reader, ev, list.retained, static_cast<uint32_t>(list.paths.size())));
  }
}

// All four edges are required; a missing one fails the whole custom geometry.
Result<GeometryRect, GeometryError> read_geometry_rect(xml::Reader& reader, const Event& tag) {
  GeometryRect r;
  TAVRO_ASSIGN_OR_RETURN(r.left, required_value(tag, "l"));
  TAVRO_ASSIGN_OR_RETURN(r.top, required_value(tag, "t"));
  TAVRO_ASSIGN_OR_RETURN(r.right, required_value(tag, "r"));
  TAVRO_ASSIGN_OR_RETURN(r.bottom, required_value(tag, "b"));
  if (tag.is_start()) {
    TAVRO_ASSIGN_OR_RETURN(r.retained, read_geometry_retained_children(reader, "rect"));
  }
  return r;
}

}  // namespace

Result<PresetGeometry, GeometryError> read_preset_geometry(std::string_view bytes) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(Event start, open_element(reader, "prstGeom"));
  PresetGeometry g;
  TAVRO_ASSIGN_OR_RETURN(g.preset, detail::required_geometry_attribute(start, "prst"));
  if (start.is_empty()) return g;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_geometry_child(reader, "prstGeom"));
    if (ev.is_end()) return g;
    // Only the first a:avLst is modelled. A second one falls through and is retained at 1, since
    // adjust_values is set by then.
    if (!g.adjust_values && local_name(ev.name) == "avLst") {
      TAVRO_ASSIGN_OR_RETURN(g.adjust_values, guide_list_child(reader, ev));
      continue;
    }
    TAVRO_TRY(retain_geometry_child(reader, ev, g.retained, g.adjust_values ? 1 : 0));
  }
}

Result<CustomGeometry, GeometryError> read_custom_geometry(std::string_view bytes) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(Event start, open_element(reader, "custGeom"));
  // An empty element cannot hold the required a:pathLst, and it has no end tag for the loop to
  // stop at.
  if (start.is_empty()) return Err(GeometryError::missing_path_list());
  CustomGeometry g;
  // path_list is not optional, so this flag is what tells an a:pathLst that was read but empty
  // from one that never came.
  bool have_paths = false;
  uint32_t rank = 0;
  // The rank never falls, even when children come out of schema order. With a:rect before a:avLst,
  // the rank stays 5 after the a:avLst, and an unknown child that follows is retained at 5.
  const auto raise = [&](uint32_t r) { rank = std::max(rank, r); };
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_geometry_child(reader, "custGeom"));
    if (ev.is_end()) break;
    const std::string_view name = local_name(ev.name);
    if (name == "avLst" && !g.adjust_values) {
      TAVRO_ASSIGN_OR_RETURN(g.adjust_values, guide_list_child(reader, ev));
      raise(1);
    } else if (name == "gdLst" && !g.guides) {
      TAVRO_ASSIGN_OR_RETURN(g.guides, guide_list_child(reader, ev));
      raise(2);
    } else if (name == "rect" && !g.text_rect) {
      TAVRO_ASSIGN_OR_RETURN(g.text_rect, read_geometry_rect(reader, ev));
      raise(5);
    } else if (name == "pathLst" && !have_paths) {
      TAVRO_ASSIGN_OR_RETURN(g.path_list, read_path_list(reader, ev));
      have_paths = true;
      raise(6);
    } else {
      // Repeats of modelled children land here as well. In the order avLst, gdLst, ahLst, rect,
      // pathLst, the ahLst is retained at 2, which the writer puts between a:gdLst and a:rect.
      TAVRO_TRY(retain_geometry_child(reader, ev, g.retained, rank));
    }
  }
  if (!have_paths) return Err(GeometryError::missing_path_list());
  return g;
}

}  // namespace tavro::drawing
