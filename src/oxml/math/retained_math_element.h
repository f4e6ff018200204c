// Retained OfficeMath elements taken apart again: an element's attributes, the
// bindings for its children and its content as raw fragments; qualified names resolved
// against binding lists; property containers split into modelled children and
// position-coded retained children; and the value reading of container children.
// Tested by tests/cpp/oxml/math/retained_math_element_test.cpp.
//
// Every function takes the complete XML of one element (start tag to end tag, or one
// empty-element tag) and the bindings in scope where it stood, and reads it once. The
// equation readers do not use these per level: they read a whole equation once
// (oxml/math/detail/math_source.h) and walk it. These serve single elements: the
// writer's re-reading of recorded sources, the settings part, and callers that hold one
// fragment.
//
//   TAVRO_ASSIGN_OR_RETURN(ScannedMathElement s, scan_retained_math_element(raw, {}));
//   for (const std::string& child : s.children) ...
#ifndef TAVRO_OXML_MATH_RETAINED_MATH_ELEMENT_H_
#define TAVRO_OXML_MATH_RETAINED_MATH_ELEMENT_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/math/math_preservation.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

struct ScannedMathElement {
  Preservation preservation;        // attributes and inherited_bindings filled
  MathBindings child_bindings;      // with the element's own declarations applied
  std::vector<std::string> children;  // content in order; blank text left out
};

// Errors (of every function here that reads XML): Xml (reader errors, mismatched end
// tags, bad escapes), XmlAttr (a malformed or repeated attribute), Utf8 (an attribute
// name that is not UTF-8), InvalidValue for more than kMaxMathNesting nested start
// tags, MissingElement "OfficeMath closing element" for an element left open.

// The element's parts. Character data directly inside it (not only white space) is a
// fragment too, references and CDATA sections included, so nothing is lost.
// Errors: as above; MissingElement "OfficeMath element" when `raw` holds no element.
[[nodiscard]] Result<ScannedMathElement, xml::OxmlError> scan_retained_math_element(std::string_view raw,
                                                                                  const MathBindings& bindings);

// (namespace, local name) of a qualified name; nothing for an unbound prefix.
std::optional<std::pair<std::string, std::string>> resolve_prefix_namespace(std::string_view qname,
                                                                          const MathBindings& bindings);

// (namespace, local name) of the first element of `raw`, with its own declarations
// applied; nothing when `raw` holds no element or the prefix is unbound. Reads up to
// that element only.
[[nodiscard]] Result<std::optional<std::pair<std::string, std::string>>, xml::OxmlError> resolve_first_element_name(
    std::string_view raw, const MathBindings& bindings);

// The local name of the first element when it lies in the OfficeMath namespace.
[[nodiscard]] Result<std::optional<std::string>, xml::OxmlError> resolve_math_element_name(
    std::string_view raw, const MathBindings& bindings);

// Whether the first element of `raw` is `local` in the OfficeMath namespace, whatever
// prefix names it there.
[[nodiscard]] Result<bool, xml::OxmlError> is_math_element_named(std::string_view raw, const MathBindings& bindings,
                                                                std::string_view local);

// Ok when the first element of `raw` is `local` in the OfficeMath namespace (the check
// a part makes before taking an element such as m:mathPr as its own), else
// MissingElement "m:{local}".
[[nodiscard]] Result<void, xml::OxmlError> check_canonical_math_prefix(std::string_view raw,
                                                                     const MathBindings& bindings,
                                                                     std::string_view local);

// The container's attributes and inherited bindings, its first child of each name in
// `modelled` as a modelled child, and every other child in `property_raw_children`
// with its position code among the container's schema children. With `check_values`
// a child whose value check_math_property_child refuses is position-coded instead.
[[nodiscard]] Result<Preservation, xml::OxmlError> read_retained_property_container(
    std::string_view raw, const MathBindings& bindings, std::string_view container,
    std::span<const std::string_view> modelled, bool check_values = false);

// The unescaped value of the first element's attribute `local` whose prefix is bound
// to the OfficeMath namespace (an unprefixed attribute never counts), or nothing.
[[nodiscard]] Result<std::optional<std::string>, xml::OxmlError> math_attribute_value(std::string_view raw,
                                                                                    SharedMathBindings bindings,
                                                                                    std::string_view local);

// The on/off value of the container's first child named `child`: true without m:val,
// else the ST_OnOff token; nothing for no such child or an invalid token.
[[nodiscard]] Result<std::optional<bool>, xml::OxmlError> read_on_off_property_child(std::string_view raw,
                                                                                   const MathBindings& bindings,
                                                                                   std::string_view child);

// Whether the child `raw` of `container` can be held as a typed value without loss:
// exactly one value attribute, in the OfficeMath namespace, with a value (or implied
// value) that the container accepts.
[[nodiscard]] Result<bool, xml::OxmlError> check_math_property_child(std::string_view container,
                                                                   std::string_view child, std::string_view raw,
                                                                   const MathBindings& bindings);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_MATH_RETAINED_MATH_ELEMENT_H_
