// Splitting a tag's attributes into the few a reader models and the rest, which it keeps.
// Tested through the readers (tests/cpp/drawing/colour_test.cpp, theme_test.cpp).
#ifndef TAVRO_DRAWING_DETAIL_TAG_ATTRIBUTES_H_
#define TAVRO_DRAWING_DETAIL_TAG_ATTRIBUTES_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "drawing/retained_child.h"
#include "xml/oxml_error.h"

namespace tavro::drawing::detail {

inline constexpr size_t kMaxKnownAttributes = 2;

// How a known attribute is matched: by its whole qualified name, or by local name.
enum class MatchBy { QualifiedName, LocalName };

struct SplitAttributes {
  std::array<std::optional<std::string>, kMaxKnownAttributes> known;  // first match of each
  ExtraAttributes extra;  // every other attribute, document order
};

// One pass over the attributes of `raw_tag`. The first attribute matching known[i]
// fills known[i] (by local name, an attribute whose qualified name is exactly known[i]
// is preferred when there is one; a namespace declaration never matches by local
// name); every other attribute goes to `extra`, except `xmlns:a` when
// `skip_xmlns_a`. Values have their references resolved (attribute-value normalisation).
// Errors: XmlAttr for a malformed or repeated attribute; those of
// check_kept_attribute_name; Xml for a value that is not UTF-8 or holds a bad reference.
[[nodiscard]] Result<SplitAttributes, xml::OxmlError> split_attributes(
    std::string_view raw_tag, std::array<std::string_view, kMaxKnownAttributes> known, MatchBy match,
    bool skip_xmlns_a = false);

// The name of an attribute a reader keeps to write back verbatim. The pull reader
// takes any bytes up to "=" as a name, and a name with "<" or a quote in it would make
// the written element unreadable, so a kept name must be a qualified XML name.
// Errors: Utf8 for a name that is not UTF-8; InvalidValue "attribute name {name} is
// not a qualified XML name".
[[nodiscard]] Result<void, xml::OxmlError> check_kept_attribute_name(std::string_view name);

}  // namespace tavro::drawing::detail

#endif  // TAVRO_DRAWING_DETAIL_TAG_ATTRIBUTES_H_
