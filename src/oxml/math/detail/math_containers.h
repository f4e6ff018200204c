// Property-container reading over a parsed source: the node forms of the operations of
// oxml/math/retained_math_element.h, shared by the equation readers and those string
// forms. Internal to src/oxml/math.
#ifndef TAVRO_OXML_MATH_DETAIL_MATH_CONTAINERS_H_
#define TAVRO_OXML_MATH_DETAIL_MATH_CONTAINERS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"
#include "oxml/math/detail/math_source.h"
#include "oxml/math/math_preservation.h"
#include "xml/oxml_error.h"

namespace tavro::oxml::detail {

// Whether `child` of `container` can be held as a typed value (see
// check_math_property_child).
[[nodiscard]] Result<bool, xml::OxmlError> check_property_child(const MathSource& src, std::string_view container,
                                                              std::string_view child, int32_t node);

// The container's scan with its children split: the first child of each modelled name
// that `accept` takes (when given) is a modelled child, every other child gets its
// position code.
[[nodiscard]] Result<Preservation, xml::OxmlError> classify_property_container(
    const MathSource& src, int32_t container_node, std::string_view container,
    std::span<const std::string_view> modelled, bool check_values);

// m:val of the container's first child `child`, else its implied value; nothing when
// there is no such child (or it has neither).
[[nodiscard]] Result<std::optional<std::string>, xml::OxmlError> read_property_value(const MathSource& src,
                                                                                   int32_t container_node,
                                                                                   std::string_view container,
                                                                                   std::string_view child);

// The on/off value of the container's first child `child`.
[[nodiscard]] Result<std::optional<bool>, xml::OxmlError> read_on_off_child(const MathSource& src,
                                                                          int32_t container_node,
                                                                          std::string_view child);

// Whether a container can be modelled: its known children in order, none repeated, and
// each accepted by check_property_child.
[[nodiscard]] Result<bool, xml::OxmlError> container_is_modelable(const MathSource& src, int32_t container_node,
                                                                std::string_view container);

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_MATH_DETAIL_MATH_CONTAINERS_H_
