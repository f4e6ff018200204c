// Tested by tests/cpp/drawing/shape_properties_test.cpp.
#include "drawing/shape_properties.h"

#include <algorithm>
#include <string>

#include "core/utf8.h"
#include "drawing/detail/child_reading.h"
#include "drawing/detail/tag_attributes.h"
#include "drawing/detail/values.h"
#include "drawing/reader_conventions.h"
#include "xml/reader.h"

namespace tavro::drawing {
namespace {

using xml::Event;
using xml::local_name;

// Turns the captured XML of shape properties and their transform into records plus retained text.
// Both readers run the same loop: take the next child, capture its XML, try to fill a member from
// it, and otherwise push the raw text on the retained list. A running position, raised with
// std::max and so never lowered, is stored with each retained child. In a transform only modelled
// children raise it; in shape properties it follows the ranks given here, and retained children
// raise it too. Rank 0, for an unknown name, leaves it alone.
uint32_t shape_child_rank(std::string_view local) {
  if (local == "xfrm") return 1;
  if (local == "custGeom" || local == "prstGeom") return 2;
  if (is_fill_element_name(local) || local == "grpFill") return 3;
  if (local == "ln") return 4;
  if (local == "effectLst" || local == "effectDag") return 5;
  if (local == "scene3d") return 6;
  if (local == "sp3d") return 7;
  if (local == "extLst") return 8;
  return 0;
}

TransformError invalid_transform(const Event& tag, std::string_view attribute, std::string_view value) {
  return TransformError::invalid_attribute(element_local_name(tag.name), std::string(attribute), std::string(value));
}

// Keeps absence and bad text apart: no attribute found gives a missing-attribute error, and text
// that does not parse gives an invalid-attribute error holding that text.
Result<int64_t, TransformError> required_long(const Event& tag, std::string_view attribute) {
  const std::optional<std::string> text = find_attribute_by_local_name(tag.content, attribute);
  if (!text) return Err(TransformError::missing_attribute(element_local_name(tag.name), std::string(attribute)));
  const std::optional<int64_t> v = detail::parse_decimal_int64(*text);
  if (!v) return Err(invalid_transform(tag, attribute, *text));
  return *v;
}

// Absence is not an error and reads as false, so the record cannot tell a missing flag from one
// written as 0.
Result<bool, TransformError> optional_transform_flag(const Event& tag, std::string_view attribute) {
  const std::optional<std::string> text = find_attribute_by_local_name(tag.content, attribute);
  if (!text) return false;
  const std::optional<bool> v = detail::parse_xsd_boolean(*text);
  if (!v) return Err(invalid_transform(tag, attribute, *text));
  return *v;
}

// a:off, a:ext, a:chOff or a:chExt (kind 1 to 4) into its member.
Result<void, TransformError> read_point_offset(Transform2D& t, uint32_t kind, const Event& tag) {
  // Every kind but 1 and 3 is read as a size, so callers must pass 1 to 4. The member is set only
  // after both numbers are read, so a failure on the second leaves it empty.
  if (kind == 1 || kind == 3) {
    Point2D p;
    TAVRO_ASSIGN_OR_RETURN(p.x, required_long(tag, "x"));
    TAVRO_ASSIGN_OR_RETURN(p.y, required_long(tag, "y"));
    (kind == 1 ? t.offset : t.child_offset) = p;
    return Ok{};
  }
  Size2D s;
  TAVRO_ASSIGN_OR_RETURN(s.cx, required_long(tag, "cx"));
  TAVRO_ASSIGN_OR_RETURN(s.cy, required_long(tag, "cy"));
  // Zero is a valid extent. The error shows the parsed number, not the text of the attribute.
  if (s.cx < 0) return Err(invalid_transform(tag, "cx", std::to_string(s.cx)));
  if (s.cy < 0) return Err(invalid_transform(tag, "cy", std::to_string(s.cy)));
  (kind == 2 ? t.extent : t.child_extent) = s;
  return Ok{};
}

uint32_t transform_child_kind(std::string_view local) {
  if (local == "off") return 1;
  if (local == "ext") return 2;
  if (local == "chOff") return 3;
  if (local == "chExt") return 4;
  return 0;
}

bool has_member(const Transform2D& t, uint32_t kind) {
  switch (kind) {
    case 1: return t.offset.has_value();
    case 2: return t.extent.has_value();
    case 3: return t.child_offset.has_value();
    case 4: return t.child_extent.has_value();
    // Kind 0, an unknown name, counts as already taken, which sends the child to the retained list
    // and keeps it away from read_point_offset.
    default: return true;
  }
}

}  // namespace

Result<Transform2D, TransformError> read_transform(std::string_view bytes) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(Event start, detail::first_tag(reader));
  if (start.is_eof()) return Err(xml::OxmlError::missing_element("a:xfrm"));
  if (local_name(start.name) != "xfrm") return Err(TransformError::unexpected_element(utf8_lossy(start.name)));
  Transform2D t;
  if (const std::optional<std::string> rot = find_attribute_by_local_name(start.content, "rot")) {
    const std::optional<int32_t> v = detail::parse_decimal_int32(*rot);
    if (!v) return Err(invalid_transform(start, "rot", *rot));
    t.rotation = *v;
  }
  TAVRO_ASSIGN_OR_RETURN(t.flip_h, optional_transform_flag(start, "flipH"));
  TAVRO_ASSIGN_OR_RETURN(t.flip_v, optional_transform_flag(start, "flipV"));
  // An empty-element tag has no end tag, so the loop below would look for one that never comes.
  if (start.is_empty()) return t;
  uint32_t position = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, detail::next_child(reader, "xfrm"));
    if (ev.is_eof()) return Err(xml::OxmlError::missing_element("closing a:xfrm"));
    if (ev.is_end()) return t;
    const uint32_t kind = transform_child_kind(local_name(ev.name));
    TAVRO_ASSIGN_OR_RETURN(std::string raw, detail::child_xml(reader, ev));
    // Only the first child of a kind is modelled, and only when it is an empty tag or passes
    // is_plain_element. Everything else is kept whole as text.
    if (!has_member(t, kind) && (ev.is_empty() || detail::is_plain_element(raw))) {
      TAVRO_TRY(read_point_offset(t, kind, ev));
      // After a:off and a:ext the position is 2, so an unknown child that follows goes back behind
      // a:ext. An a:off that comes after a:ext leaves it at 2.
      position = std::max(position, kind);
      continue;
    }
    t.retained.push_back({std::move(raw), position});
  }
}

// Each test pairs a name with a still empty member, so a second a:ln falls through to false. An
// error from a child reader is passed on and not turned into false: a bad first a:ln fails the
// whole read and is not retained.
Result<bool, ShapePropertiesError> read_shape_properties_body(ShapeProperties& record, std::string_view local,
                                                              std::string_view bytes) {
  if (local == "xfrm" && !record.transform) {
    TAVRO_ASSIGN_OR_RETURN(record.transform, read_transform(bytes));
  } else if (local == "custGeom" && !record.custom_geometry) {
    TAVRO_ASSIGN_OR_RETURN(record.custom_geometry, read_custom_geometry(bytes));
  } else if (local == "prstGeom" && !record.preset_geometry) {
    TAVRO_ASSIGN_OR_RETURN(record.preset_geometry, read_preset_geometry(bytes));
  } else if (is_fill_element_name(local) && !record.fill) {
    TAVRO_ASSIGN_OR_RETURN(record.fill, read_fill_fragment(bytes));
  } else if (local == "ln" && !record.line) {
    TAVRO_ASSIGN_OR_RETURN(record.line, read_line_properties(bytes));
  } else if (local == "effectLst" && !record.effects) {
    TAVRO_ASSIGN_OR_RETURN(record.effects, read_effect_list(bytes));
  } else {
    return false;
  }
  return true;
}

Result<ShapeProperties, ShapePropertiesError> read_shape_properties(std::string_view bytes) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(Event start, detail::first_tag(reader));
  if (start.is_eof()) return Err(xml::OxmlError::missing_element("DrawingML shape properties"));
  if (local_name(start.name) != "spPr") return Err(ShapePropertiesError::unexpected_element(utf8_lossy(start.name)));
  ShapeProperties sp;
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs,
                         detail::split_attributes(start.content, {"", ""}, detail::MatchBy::QualifiedName));
  sp.extra_attributes = std::move(attrs.extra);
  // The attributes are stored before this return, so an element without children still keeps them.
  if (start.is_empty()) return sp;
  uint32_t position = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, detail::next_child(reader, "spPr"));
    if (ev.is_eof()) return Err(xml::OxmlError::missing_element("closing DrawingML shape properties"));
    if (ev.is_end()) return sp;
    const std::string_view local = local_name(ev.name);
    TAVRO_ASSIGN_OR_RETURN(std::string raw, detail::child_xml(reader, ev));
    TAVRO_ASSIGN_OR_RETURN(bool consumed, read_shape_properties_body(sp, local, raw));
    // Uses the position from before this child's own rank is added: after a:xfrm and a:ln, an
    // a:scene3d is kept at 4 and an a:sp3d behind it at 6.
    if (!consumed) sp.retained.push_back({std::move(raw), position});
    // Raised for retained children as well, since a:scene3d, a:sp3d and a:extLst fill no member
    // but still hold a place in the order.
    position = std::max(position, shape_child_rank(local));
  }
}

}  // namespace tavro::drawing
