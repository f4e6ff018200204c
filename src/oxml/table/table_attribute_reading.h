// Attribute readers that the table property containers use beside the run and paragraph
// ones: shading read from Word-prefixed attributes only, a val attribute whatever its
// prefix, and the attributes left over once such a val has been taken.
// Tested by tests/cpp/oxml/table/table_attribute_reading_test.cpp.
//
// Tags are the raw content of a start or empty-element tag; nothing here advances a
// reader; values are decoded (references expanded). Each routine is linear in the tag.
//
//   TAVRO_ASSIGN_OR_RETURN(auto v, read_any_val_attribute("w:jc val=\"center\""));  // "center"
#ifndef TAVRO_OXML_TABLE_TABLE_ATTRIBUTE_READING_H_
#define TAVRO_OXML_TABLE_TABLE_ATTRIBUTE_READING_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/property_values.h"
#include "oxml/common/retained_child.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// A w:shd of a table or cell: val "clear", no color and no fill unless a Word-prefixed
// val, color or fill sets them (the last occurrence wins; any text is kept). Every other
// attribute goes to `extra_attributes`. Fails with XmlAttr, Xml, Utf8.
[[nodiscard]] Result<CT_Shd, xml::OxmlError> read_shading_attributes(std::string_view tag,
                                                                    const WordPrefixScope& scope,
                                                                    const std::vector<NamespaceBinding>& bindings);

// The decoded value of the first attribute whose local name is "val" (any prefix, or
// none); nothing when there is none. Fails with XmlAttr for a malformed attribute met
// before it, Xml/Utf8 for its value.
[[nodiscard]] Result<std::optional<std::string>, xml::OxmlError> read_any_val_attribute(std::string_view tag);

// The attributes of `tag` beyond the first one with local name "val" (any prefix),
// namespace declarations aside, kept as `collect_extra_attributes` keeps them.
[[nodiscard]] Result<std::vector<ExtraAttribute>, xml::OxmlError> collect_attributes_beyond_any_val(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_TABLE_TABLE_ATTRIBUTE_READING_H_
