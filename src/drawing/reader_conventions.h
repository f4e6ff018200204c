// What every DrawingML reader shares: the guard on the prefix `a`, attribute lookup by
// local name, the local name of an element as text, text events, and the value
// grammars of the DrawingML text readers and writer. Attribute values are decoded once
// (references resolved), so that a value written back through the escaping event
// writer keeps its meaning; namespace declarations are never attribute values.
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

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "drawing/drawing_error.h"
#include "xml/event.h"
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

// True for a namespace declaration: `xmlns` or a name with the prefix `xmlns`.
bool is_namespace_declaration(std::string_view qname);

// The value of the first attribute whose local name is `name`, with its references
// resolved. Namespace declarations never match (`xmlns:val` is no `val`). The search
// stops, giving nothing, at an attribute that cannot be parsed and at a matching value
// that is not UTF-8 or holds a reference that cannot be resolved.
std::optional<std::string> find_attribute_by_local_name(std::string_view raw_tag, std::string_view name);

// The bytes of a Text (or CData) event as an owned text, references left as written;
// an empty text when they are not UTF-8.
std::string decoded_event_text(const xml::Event& ev);

// A signed 32-bit decimal (optional single sign, digits only) within [min, max].
// Errors: TextError InvalidAttribute (element, attribute, value as written).
[[nodiscard]] Result<int32_t, TextError> parse_int_attribute_in_range(std::string_view element,
                                                                     std::string_view attribute,
                                                                     std::string_view value, int32_t min,
                                                                     int32_t max);

// An optional "-", one or more digits, optionally "." and one or more digits.
bool is_plain_decimal(std::string_view text);

// A plain decimal followed by one of the units mm, cm, in, pt, pc, pi.
bool is_universal_measure(std::string_view text);

// TextError InvalidAttribute holding copies of the three texts.
TextError text_invalid_attribute(std::string_view element, std::string_view attribute, std::string_view value);

// The value of a:buSzPct @val: an integer in 25000..400000 (thousandths of a percent),
// or an unsigned decimal followed by "%" in 25..400.
// Errors: TextError InvalidAttribute for buSzPct/val; an integer out of range is shown
// as the parsed number, anything else as written.
[[nodiscard]] Result<void, TextError> check_bullet_size_percent(std::string_view value);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_READER_CONVENTIONS_H_
