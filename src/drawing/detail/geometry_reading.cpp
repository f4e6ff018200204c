// Tested through tests/cpp/drawing/guide_test.cpp and geometry_test.cpp.
#include "drawing/detail/geometry_reading.h"

#include "core/str_cat.h"
#include "core/utf8.h"
#include "drawing/detail/child_reading.h"
#include "drawing/reader_conventions.h"

namespace tavro::drawing::detail {

// Puts the shared child loop and attribute lookup behind GeometryError, so that geometry readers
// pass on a single error type. Reader errors are wrapped, and an end of input, which next_child
// returns as an ordinary event, becomes an error. A caller of next_geometry_child therefore has
// only a child tag or the element's end tag to handle.
Result<std::string, GeometryError> required_geometry_attribute(const xml::Event& tag, std::string_view attribute) {
  std::optional<std::string> v = find_attribute_by_local_name(tag.content, attribute);
  if (!v) return Err(GeometryError::missing_attribute(element_local_name(tag.name), std::string(attribute)));
  return std::move(*v);
}

GeometryError geometry_invalid_attribute(const xml::Event& tag, std::string_view attribute, std::string_view value) {
  return GeometryError::invalid_attribute(element_local_name(tag.name), std::string(attribute), std::string(value));
}

Result<xml::Event, GeometryError> next_geometry_child(xml::Reader& reader, std::string_view local) {
  auto ev = next_child(reader, local);
  if (!ev) return Err(GeometryError(ev.error()));
  // With `local` "pathLst" the text is "missing closing a:pathLst".
  if (ev->is_eof()) return Err(GeometryError::xml_text(str_cat({"missing closing a:", utf8_lossy(local)})));
  return *ev;
}

Result<void, GeometryError> retain_geometry_child(xml::Reader& reader, const xml::Event& child,
                                                  std::vector<RetainedChild>& list, uint32_t position) {
  auto kept = retain_child(reader, child, list, position);
  if (!kept) return Err(GeometryError(kept.error()));
  return Ok{};
}

Result<std::vector<RetainedChild>, GeometryError> read_geometry_retained_children(xml::Reader& reader,
                                                                                  std::string_view local) {
  std::vector<RetainedChild> out;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, next_geometry_child(reader, local));
    if (ev.is_end()) return out;
    // Retaining a start tag consumes its subtree, so the next event belongs to a sibling or to the
    // end tag. Position is 0 throughout; list order alone keeps the sequence.
    TAVRO_TRY(retain_geometry_child(reader, ev, out, 0));
  }
}

}  // namespace tavro::drawing::detail
