// The attributes of a part's root element that the part writers keep: its namespace
// declarations (other than those of the prefixes the writer declares itself) and its
// other attributes (mc:Ignorable above all, which tells consumers what they may skip).
// Tested by tests/cpp/oxml/common/root_attributes_test.cpp.
//
// A default declaration is kept like any other: an unprefixed retained element below
// the root depends on it.
//
// Linear in the tag.
//
//   TAVRO_ASSIGN_OR_RETURN(auto decls, collect_root_declarations(tag, {"w", "r"}));
#ifndef TAVRO_OXML_COMMON_ROOT_ATTRIBUTES_H_
#define TAVRO_OXML_COMMON_ROOT_ATTRIBUTES_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// (name as written, decoded value), in attribute order.
using RootAttributeList = std::vector<std::pair<std::string, std::string>>;

// The declarations of `tag` (raw start-tag content) except those of the prefixes in
// `written`. Errors: XmlAttr (a malformed attribute), Xml (a bad reference).
[[nodiscard]] Result<RootAttributeList, xml::OxmlError> collect_root_declarations(
    std::string_view tag, std::initializer_list<std::string_view> written);

// The attributes of `tag` that are not declarations. Errors: XmlAttr, Xml, Utf8 (a name
// or value that is not UTF-8).
[[nodiscard]] Result<RootAttributeList, xml::OxmlError> collect_root_attributes(std::string_view tag);

// Adds the kept declarations, then each kept attribute whose prefix the written root
// binds (`written`, xml, or a kept declaration): an attribute under an unbound prefix
// would make the part unreadable, so it is left out.
void write_root_attributes(xml::Writer& writer, const RootAttributeList& declarations,
                           const RootAttributeList& attributes, std::initializer_list<std::string_view> written);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMON_ROOT_ATTRIBUTES_H_
