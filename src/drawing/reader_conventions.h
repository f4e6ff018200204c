// What every DrawingML reader shares: the guard on the prefix `a` and the local name of
// an element as text. Attribute values are looked up by local name with
// xml::attribute_value_by_local_name, references resolved, so that a value written back
// through the escaping event writer keeps its meaning.
// Tested by tests/cpp/drawing/reader_conventions_test.cpp.
//
// DrawingML elements are recognised by local name; prefixes are not looked at. The one
// namespace test is the guard: the writers always write DrawingML under `a`, so a tag
// that binds `a` to anything but the DrawingML main namespace is refused.
// All functions are pure and linear in the tag.
//
//   TAVRO_TRY(check_fixed_drawingml_prefix(ev.content));
#ifndef TAVRO_DRAWING_READER_CONVENTIONS_H_
#define TAVRO_DRAWING_READER_CONVENTIONS_H_

#include <string>
#include <string_view>

#include "core/result.h"
#include "xml/oxml_error.h"

namespace tavro::drawing {

// The DrawingML main namespace of ECMA-376 (transitional), which the writers bind to `a`.
inline constexpr std::string_view kDrawingMlNamespace =
    "http://schemas.openxmlformats.org/drawingml/2006/main";
static_assert(kDrawingMlNamespace.size() == 53);

// The text of the guard's failure.
inline constexpr std::string_view kConflictingDrawingMlPrefix =
    "xmlns:a conflicts with the fixed DrawingML writer namespace";

// Passes unless the tag (raw content of a Start or Empty event) holds an `xmlns:a`
// whose value, references resolved, differs from kDrawingMlNamespace.
// Errors: XmlAttr for an attribute that cannot be parsed (met before the answer is
// known); Xml for an `xmlns:a` value that is not UTF-8 or holds a bad reference;
// InvalidValue with kConflictingDrawingMlPrefix for another namespace.
[[nodiscard]] Result<void, xml::OxmlError> check_fixed_drawingml_prefix(std::string_view raw_tag);

// The bytes after the first colon (all of them when there is none), invalid UTF-8
// replaced by U+FFFD.
std::string element_local_name(std::string_view qname);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_READER_CONVENTIONS_H_
