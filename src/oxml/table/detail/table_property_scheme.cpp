// Tested through tests/cpp/oxml/table/table_properties_test.cpp and the row and cell tests.
#include "oxml/table/detail/table_property_scheme.h"

#include <utility>

#include "oxml/common/detail/child_walk.h"
#include "oxml/common/detail/typed_token.h"
#include "oxml/common/property_reading.h"

namespace tavro::oxml::detail {

// Works out the namespace bindings that hold inside a child's start tag, and reads border and
// margin sets with them. Both set readers first combine the container's bindings with the
// declarations on the set's tag. The set's children are then read with the combined list, while
// the tag's own attributes are read with the container's list. The w:jc step stands apart and only
// updates two fields that its caller owns.
Result<std::vector<NamespaceBinding>, xml::OxmlError> child_bindings(std::string_view tag,
                                                                      const WordPrefixScope& container_scope,
                                                                      const std::vector<NamespaceBinding>& bindings) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> decls,
                         collect_word_namespace_declarations(tag, container_scope));
  return apply_namespace_declarations(bindings, decls);
}

// An absent value returns with both fields as they were, so an earlier w:jc still counts. The two
// fields change together: "justify" gives Both in jc and "justify" in token, since Both alone
// would not say which spelling to write back.
void apply_jc_value(std::optional<std::string> value, std::optional<ST_Jc>& jc, std::optional<std::string>& token) {
  // "justify" and the kashida spellings read as Both.
  if (value) set_typed_keeping_spelling(std::move(*value), parse_st_jc, st_jc_token, jc, token);
}

namespace {

// A set read by `read_children` with the attributes of its own tag.
template <typename Set, typename ReadChildren>
Result<Set, xml::OxmlError> read_set(xml::Reader& reader, std::string_view tag, const WordPrefixScope& container_scope,
                                     const WordPrefixScope& child_scope, const std::vector<NamespaceBinding>& bindings,
                                     ReadChildren read_children) {
  // Children need the combined list because the set's own tag may declare a Word prefix that a
  // retained child uses.
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> inside, child_bindings(tag, container_scope, bindings));
  return read_container_with_attributes(tag, child_scope, bindings,
                                        [&]() -> Result<Set, xml::OxmlError> { return read_children(reader, child_scope, inside); });
}

}  // namespace

Result<void, xml::OxmlError> read_border_set_into(xml::Reader& reader, std::string_view tag,
                                                  const WordPrefixScope& container_scope,
                                                  const WordPrefixScope& child_scope,
                                                  const std::vector<NamespaceBinding>& bindings, CT_TblBorders& set) {
  // Runs before the set is touched, so a failure here leaves it as the caller passed it.
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> inside, child_bindings(tag, container_scope, bindings));
  return read_container_with_attributes_into(tag, child_scope, bindings, set, [&](CT_TblBorders& into) {
    return read_table_borders_into(reader, child_scope, inside, into);
  });
}

// Returns the set by value, unlike the border reader, so a failure leaves the caller no partly
// read set.
Result<CT_TblCellMar, xml::OxmlError> read_margin_set(xml::Reader& reader, std::string_view tag,
                                                      const WordPrefixScope& container_scope,
                                                      const WordPrefixScope& child_scope,
                                                      const std::vector<NamespaceBinding>& bindings) {
  return read_set<CT_TblCellMar>(reader, tag, container_scope, child_scope, bindings, read_cell_margins);
}

}  // namespace tavro::oxml::detail
