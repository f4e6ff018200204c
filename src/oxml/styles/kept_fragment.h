// Putting a new value into a kept scalar child of a style: reading the value of the
// fragment, rebuilding its first tag with the new value, and choosing the prefix of a
// value attribute that has to be added. Everything else in the fragment survives.
// Tested by tests/cpp/oxml/styles/kept_fragment_test.cpp.
//
// A fragment is one self-contained element read with a default pull reader. Its Word
// prefixes are those of extend_namespace_scope starting from {"w"}: the styles writer
// binds w on the part's root.
//
//   rebuild_start_tag_with_val("w:name w:val=\"Old\" w:custom=\"x\"", "New")
//       -> "w:name w:val=\"New\" w:custom=\"x\""
//
// Each routine is linear in the fragment.
#ifndef TAVRO_OXML_STYLES_KEPT_FRAGMENT_H_
#define TAVRO_OXML_STYLES_KEPT_FRAGMENT_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// The prefix declared for the Word namespace when a rebuilt tag has no usable Word
// prefix: "tavroStyle", then "tavroStyle1", "tavroStyle2", ...
inline constexpr std::string_view kFallbackStylePrefix = "tavroStyle";

// The decoded value of the first Word val attribute of the fragment's first tag; none
// when there is none or no element at all. Errors: Xml, XmlAttr, Utf8.
[[nodiscard]] Result<std::optional<std::string>, xml::OxmlError> read_fragment_val(std::string_view fragment);

// The first tag of `fragment` rebuilt with `value`, every other event written through
// `writer` as read. Errors: Xml, XmlAttr, Utf8; what was written stays.
[[nodiscard]] Result<void, xml::OxmlError> rewrite_fragment_with_val(xml::Writer& writer, std::string_view fragment,
                                                                   std::string_view value);

// The raw content of a start tag (name and attributes) with the first Word val set to
// `value` (further Word vals dropped), or one appended when there is none: under the
// element's own prefix, else the first non-empty Word prefix, else a fallback prefix
// declared on the tag. Other values are written decoded and escaped again.
// Errors: XmlAttr, Xml, Utf8.
[[nodiscard]] Result<std::string, xml::OxmlError> rebuild_start_tag_with_val(std::string_view tag,
                                                                           std::string_view value);

// Appends to `new_tag` a declaration of the first fallback prefix that `source_tag`
// does not declare, bound to the Word namespace, and returns that prefix.
[[nodiscard]] Result<std::string, xml::OxmlError> declare_fallback_word_prefix(std::string_view source_tag,
                                                                             std::string& new_tag);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_STYLES_KEPT_FRAGMENT_H_
