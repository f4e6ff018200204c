// The reading steps the geometry readers share (drawing/guide.h, drawing/geometry.h):
// required attributes, the child loop with its end-of-input text, retained children.
// Tested through tests/cpp/drawing/guide_test.cpp and geometry_test.cpp.
#ifndef TAVRO_DRAWING_DETAIL_GEOMETRY_READING_H_
#define TAVRO_DRAWING_DETAIL_GEOMETRY_READING_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "drawing/drawing_error.h"
#include "drawing/retained_child.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::drawing::detail {

// The value of the attribute whose local name is `attribute`, references resolved.
// Errors: MissingAttribute (the tag's local name, `attribute`).
[[nodiscard]] Result<std::string, GeometryError> required_geometry_attribute(const xml::Event& tag,
                                                                             std::string_view attribute);

// InvalidAttribute (the tag's local name, attribute, value).
GeometryError geometry_invalid_attribute(const xml::Event& tag, std::string_view attribute, std::string_view value);

// The next child tag of the element `local`, or its end tag.
// Errors: Xml "missing closing a:{local}" at the end of input; Xml with the reader's
// error text.
[[nodiscard]] Result<xml::Event, GeometryError> next_geometry_child(xml::Reader& reader, std::string_view local);

// `child` kept in `list` at `position`. Errors: Xml with the capture's error text.
[[nodiscard]] Result<void, GeometryError> retain_geometry_child(xml::Reader& reader, const xml::Event& child,
                                                                std::vector<RetainedChild>& list,
                                                                uint32_t position);

// Every child of the element `local` at position 0, up to its end tag.
[[nodiscard]] Result<std::vector<RetainedChild>, GeometryError> read_geometry_retained_children(
    xml::Reader& reader, std::string_view local);

}  // namespace tavro::drawing::detail

#endif  // TAVRO_DRAWING_DETAIL_GEOMETRY_READING_H_
