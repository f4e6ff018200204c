// The attributes of a w:tblStylePr start tag, for the styles reader. Internal to
// src/oxml/styles.
#ifndef TAVRO_OXML_STYLES_DETAIL_OVERRIDE_ATTRIBUTES_H_
#define TAVRO_OXML_STYLES_DETAIL_OVERRIDE_ATTRIBUTES_H_

#include <string_view>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/styles/styles.h"
#include "xml/oxml_error.h"

namespace tavro::oxml::detail {

// Sets o.override_type and o.extra_attributes from `tag` (the raw content of the tag,
// under `scope`, its own) in one walk over it, as find_word_attribute(tag, scope, "type")
// and then collect_start_tag_attributes(tag, scope, {}) less the Word "type" attributes
// set them, with the error the first of those two walks to fail returns: XmlAttr, Xml,
// Utf8 or InvalidValue. Linear in the tag.
[[nodiscard]] Result<void, xml::OxmlError> read_override_attributes(std::string_view tag, const WordPrefixScope& scope,
                                                                    CT_TblStylePr& o);

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_STYLES_DETAIL_OVERRIDE_ATTRIBUTES_H_
