// Reading attribute values out of a tag by local name, and the namespace declarations
// of a properties root. Tested by tests/cpp/xml/attribute_lookup_test.cpp.
//
// The prefix-agnostic name test itself, `local_name_matches`, lives in xml/event.h:
// "w:val" and "val" both match "val"; "a:b:c" has the local part "b:c".
//
// Tags are given as their raw content (Event::content of a Start or Empty event, or
// the text between '<' and '>' of a fragment's tag). Linear in the tag.
//
//   TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> id,
//                          attribute_value_by_local_name(ev.content, "id"));
#ifndef TAVRO_XML_ATTRIBUTE_LOOKUP_H_
#define TAVRO_XML_ATTRIBUTE_LOOKUP_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "xml/oxml_error.h"

namespace tavro::xml {

// The value of the first attribute whose local part equals `local` (prefix ignored, so
// a declaration "xmlns:pid" answers for "pid"), after attribute-value normalisation:
// references resolved, each literal tab, line feed and carriage return (CR LF as one)
// a space. Attributes after the match are not examined. Nothing when none matches.
// Errors: XmlAttr for a malformed or repeated attribute met before the match; Xml for
// a value that is not UTF-8 (Encoding) or holds an unknown entity or a malformed
// reference (the decoder's escape error).
[[nodiscard]] Result<std::optional<std::string>, OxmlError> attribute_value_by_local_name(
    std::string_view raw_tag, std::string_view local);

// The "xmlns:p" declarations of a properties root other than "xmlns:vt", as (name,
// value) pairs in attribute order, values normalised as above; the default
// declaration and ordinary attributes are dropped.
// Errors: XmlAttr for a malformed or repeated attribute; Utf8 for a kept name that is
// not UTF-8; Xml for a value as in `attribute_value_by_local_name`.
[[nodiscard]] Result<std::vector<std::pair<std::string, std::string>>, OxmlError>
collect_root_namespace_declarations(std::string_view raw_tag);

}  // namespace tavro::xml

#endif  // TAVRO_XML_ATTRIBUTE_LOOKUP_H_
