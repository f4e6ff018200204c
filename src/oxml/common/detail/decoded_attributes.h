// The attribute walks of the model readers: every attribute of a tag in order, its
// value raw (for_each_attribute) or decoded before anything looks at its name
// (for_each_decoded_attribute: one value that does not decode fails the read whatever
// the attribute is). Linear in the tag.
#ifndef TAVRO_OXML_COMMON_DETAIL_DECODED_ATTRIBUTES_H_
#define TAVRO_OXML_COMMON_DETAIL_DECODED_ATTRIBUTES_H_

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/result.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/tag_attribute_memo.h"
#include "oxml/common/property_reading.h"
#include "xml/attributes.h"
#include "xml/oxml_error.h"

namespace tavro::oxml::detail {

// What a `take` that can fail returns: Ok{} to go on, or the error that ends the walk.
using AttributeStep = Result<void, xml::OxmlError>;

// Calls `take(attribute)` for each attribute still to come in `attrs`, in order, with the
// value raw: a reader decodes only the values it looks at, so a value it passes over
// cannot fail the read. `take` returns void, bool, AttributeStep or Result<bool,
// xml::OxmlError>; false ends the walk before the later attributes are read, and the
// first error ends it too. Fails with XmlAttr (or Xml) for a malformed attribute, or
// with what `take` returns. The walk itself is xml::for_each_attribute's.
template <typename Take>
[[nodiscard]] Result<void, xml::OxmlError> for_each_attribute(xml::Attributes& attrs, Take&& take) {
  return xml::for_each_attribute(attrs, std::forward<Take>(take), from_xml_error);
}

// The same over the raw content of a tag (offsets count from the tag's start). A tag
// the thread's memo holds (most often the one whose scope was just read) read without
// fault then: its attributes are taken from the memo, as the iterator would give them.
template <typename Take>
[[nodiscard]] Result<void, xml::OxmlError> for_each_attribute(std::string_view tag, Take&& take) {
  if (const TagAttributeMemo::Hit* hit = TagAttributeMemo::for_thread().find(tag)) {
    using Returned = decltype(take(std::declval<const xml::Attribute&>()));
    for (size_t i = 0; i < hit->size(); ++i) {
      const xml::Attribute a = hit->attribute(tag, i);
      if constexpr (std::is_void_v<Returned>) {
        take(a);
      } else if constexpr (std::is_same_v<Returned, bool>) {
        if (!take(a)) return Ok{};
      } else {
        auto step = take(a);
        if (!step) return Err(std::move(step).error());
        if constexpr (!std::is_void_v<typename Returned::value_type>) {
          if (!*step) return Ok{};
        }
      }
    }
    return Ok{};
  }
  xml::Attributes attrs(tag);
  return detail::for_each_attribute(attrs, std::forward<Take>(take));
}

// Calls `take(attribute, decoded_value)` for each attribute of `tag` in order, every
// value decoded before `take` looks at its name; `take` returns Result<void,
// xml::OxmlError> and its first error ends the walk. Fails with XmlAttr for a
// malformed attribute, Xml/Utf8 for a value, or what `take` returns.
template <typename Take>
[[nodiscard]] Result<void, xml::OxmlError> for_each_decoded_attribute(std::string_view tag, Take&& take) {
  return detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
    return take(attr, std::move(value));
  });
}

// The decoded value of the first Word attribute named `local` (see is_word_attribute),
// or nothing. The walk stops there: a malformed attribute after it is not met. Fails
// with XmlAttr for a malformed attribute before it, and the decoding errors.
[[nodiscard]] inline Result<std::optional<std::string>, xml::OxmlError> read_first_word_attribute(
    std::string_view tag, std::string_view local, const WordPrefixScope& prefixes) {
  std::optional<std::string> found;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> Result<bool, xml::OxmlError> {
    if (!is_word_attribute(attr.name, local, prefixes)) return true;
    TAVRO_ASSIGN_OR_RETURN(found, decode_attribute_value(attr.value));
    return false;
  }));
  return found;
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_DECODED_ATTRIBUTES_H_
