// The attribute walk the property value readers share: every attribute of a tag, its
// value decoded before anything looks at its name, so that one value that does not
// decode fails the read whatever the attribute is. Linear in the tag.
#ifndef TAVRO_OXML_COMMON_DETAIL_DECODED_ATTRIBUTES_H_
#define TAVRO_OXML_COMMON_DETAIL_DECODED_ATTRIBUTES_H_

#include <string>
#include <string_view>
#include <utility>

#include "core/result.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/property_reading.h"
#include "xml/attributes.h"
#include "xml/oxml_error.h"

namespace tavro::oxml::detail {

// Calls `take(attribute, decoded_value)` for each attribute of `tag` in order; `take`
// returns Result<void, xml::OxmlError> and its first error ends the walk. Fails with
// XmlAttr for a malformed attribute, Xml/Utf8 for a value, or what `take` returns.
template <typename Take>
[[nodiscard]] Result<void, xml::OxmlError> for_each_decoded_attribute(std::string_view tag, Take&& take) {
  xml::Attributes attrs(tag);
  for (;;) {
    auto a = attrs.next();
    if (!a) return Err(from_xml_error(std::move(a).error()));
    if (!a->has_value()) return Ok{};
    const xml::Attribute& attr = **a;
    TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
    TAVRO_TRY(take(attr, std::move(value)));
  }
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_DECODED_ATTRIBUTES_H_
