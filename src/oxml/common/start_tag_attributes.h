// The attributes of the `w:p` and `w:r` start tags, which the model does not name but a
// save must not lose (revision ids, w14:paraId, w14:textId, declarations).
// Tested by tests/cpp/oxml/common/start_tag_attributes_test.cpp.
//
// Every attribute is kept in attribute order with its name as written and its decoded
// value; the writer escapes it again. Namespace declarations are kept too, so that the
// written tag still binds what it and its retained children use, except those of the
// prefixes w and r: the writers name elements and attributes with them and bind them
// on the root (and w on a run under a hyperlink that rebinds it).
//
// Linear in the tag and in the inherited declarations.
#ifndef TAVRO_OXML_COMMON_START_TAG_ATTRIBUTES_H_
#define TAVRO_OXML_COMMON_START_TAG_ATTRIBUTES_H_

#include <span>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/retained_child.h"
#include "oxml/common/start_tag_attribute_list.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// The attributes of `tag` (the raw content of a start or empty-element tag) as kept:
// a Word-prefixed one (in `scope`, the element's own scope) is marked is_word. A prefix
// that a kept attribute uses and that only `inherited` declares (declarations of
// ancestors that are not written back, such as those of w:body) gets an "xmlns:P"
// entry after the attributes.
// Errors: XmlAttr (a malformed or repeated attribute), Xml (a bad reference in a
// value), Utf8 (a name, or a value other than a namespace name, that is not UTF-8).
[[nodiscard]] Result<std::vector<ExtraAttribute>, xml::OxmlError> collect_start_tag_attributes(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& inherited);

// The same, as the packed list that paragraphs, runs, tables, rows and cells hold. Errors: those of collect_start_tag_attributes.
[[nodiscard]] Result<StartTagAttributes, xml::OxmlError> collect_start_tag_attribute_list(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& inherited);

// Adds the kept attributes to the tag being built: Word ones under "w:" with their
// local name, the others as written. Declarations of w and r, an attribute named
// `skip` (one the writer writes itself) and a second attribute of the same written name
// are left out. Linear in the list.
void write_start_tag_attributes(xml::Writer& writer, std::span<const ExtraAttribute> attributes,
                                std::string_view skip = {});
void write_start_tag_attributes(xml::Writer& writer, const StartTagAttributes& attributes,
                                std::string_view skip = {});

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMON_START_TAG_ATTRIBUTES_H_
