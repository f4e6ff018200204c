// Steps the three table property readers share: the child bindings of a start tag, the
// w:jc rule that keeps a token outside ST_Jc, and reading the border and margin sets
// together with the attributes of their own tags. Internal to src/oxml.
#ifndef TAVRO_OXML_TABLE_DETAIL_TABLE_PROPERTY_SCHEME_H_
#define TAVRO_OXML_TABLE_DETAIL_TABLE_PROPERTY_SCHEME_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/table/cell_margins.h"
#include "oxml/common/property_values.h"
#include "oxml/table/table_borders.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml::detail {

// The container's bindings with the Word declarations of the child tag applied.
[[nodiscard]] Result<std::vector<NamespaceBinding>, xml::OxmlError> child_bindings(
    std::string_view tag, const WordPrefixScope& container_scope, const std::vector<NamespaceBinding>& bindings);

// A w:jc value: absent leaves both fields; a valid token sets `jc` (and keeps the
// spelling in `token` when it is an alias); an invalid one clears `jc` and keeps the
// text in `token`.
void apply_jc_value(std::optional<std::string> value, std::optional<ST_Jc>& jc, std::optional<std::string>& token);

// Border and margin sets read after their start tag `tag`, with the tag's attributes.
// `child_scope` is the tag's own scope. A border set is read into `set`, a fresh set in
// its container's slot (a table style's overrides hold hundreds); on failure it is
// partly read.
[[nodiscard]] Result<void, xml::OxmlError> read_border_set_into(
    xml::Reader& reader, std::string_view tag, const WordPrefixScope& container_scope,
    const WordPrefixScope& child_scope, const std::vector<NamespaceBinding>& bindings, CT_TblBorders& set);
[[nodiscard]] Result<CT_TblCellMar, xml::OxmlError> read_margin_set(
    xml::Reader& reader, std::string_view tag, const WordPrefixScope& container_scope,
    const WordPrefixScope& child_scope, const std::vector<NamespaceBinding>& bindings);

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_TABLE_DETAIL_TABLE_PROPERTY_SCHEME_H_
