// Tested by tests/cpp/oxml/table/table_attribute_reading_test.cpp.
#include "oxml/table/table_attribute_reading.h"

#include <utility>

#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/property_reading.h"
#include "xml/attributes.h"
#include "xml/event.h"

namespace tavro::oxml {

// Sorts the attributes of a single tag into modelled values and leftovers. Shading does both in
// one walk, while the val case is split between two functions: one returns the first val under any
// prefix, the other collects what remains, and both pick that val by the same test.
Result<CT_Shd, xml::OxmlError> read_shading_attributes(std::string_view tag, const WordPrefixScope& scope,
                                                      const std::vector<NamespaceBinding>& bindings) {
  CT_Shd shd;
  // Cleared only when a val is read, so a tag without one stays distinct from one that spells out
  // the default.
  shd.val_absent = true;
  detail::UntypedWordAttributes untyped;
  TAVRO_TRY(detail::for_each_decoded_attribute_view(tag, scope, [&](const detail::DecodedAttribute& a) -> detail::AttributeStep {
    untyped.note(a);
    if (a.is("val")) {
      shd.val.assign(a.value);
      shd.val_absent = false;
    } else if (a.is("color")) {
      shd.color.emplace(a.value);
    } else if (a.is("fill")) {
      shd.fill.emplace(a.value);
    } else {
      untyped.keep(a);
    }
    return Ok{};
  }));
  TAVRO_ASSIGN_OR_RETURN(shd.extra_attributes, untyped.collected(tag, scope, bindings, {"val", "color", "fill"}));
  return shd;
}

Result<std::optional<std::string>, xml::OxmlError> read_any_val_attribute(std::string_view tag) {
  // Any prefix, unlike read_first_word_attribute: the table readers take a val of any
  // namespace. The walk stops at the first.
  std::optional<std::string> found;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> Result<bool, xml::OxmlError> {
    // A declaration such as xmlns:val also has the local name "val", so it must be ruled out
    // first. Returning true continues the walk.
    if (is_namespace_declaration(attr.name) || xml::local_name(attr.name) != "val") return true;
    TAVRO_ASSIGN_OR_RETURN(found, decode_attribute_value(attr.value));
    // Ends the walk, so a malformed attribute after the val is not reported here.
    return false;
  }));
  return found;
}

Result<std::vector<ExtraAttribute>, xml::OxmlError> collect_attributes_beyond_any_val(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings) {
  // The empty name list lets every val through, leaving the choice to the loop below.
  TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> all, collect_extra_attributes(tag, scope, bindings, {}));
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (!is_namespace_declaration(it->name) && xml::local_name(it->name) == "val") {
      // With w:val="a" x:val="b", only w:val goes and x:val is kept. Erasing invalidates `it`, so
      // the loop must end here.
      all.erase(it);
      break;
    }
  }
  return all;
}

}  // namespace tavro::oxml
