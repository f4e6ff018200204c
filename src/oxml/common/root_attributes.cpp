// Tested by tests/cpp/oxml/common/root_attributes_test.cpp.
#include "oxml/common/root_attributes.h"

#include <algorithm>
#include <optional>

#include "core/utf8.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {

Result<RootAttributeList, xml::OxmlError> collect_root_declarations(std::string_view tag,
                                                                   std::initializer_list<std::string_view> written) {
  RootAttributeList out;
  xml::Attributes attrs(tag);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Attribute> a, attrs.next());
    if (!a) return out;
    std::string_view prefix;
    if (!xml::is_namespace_declaration(a->name, &prefix)) continue;
    if (!prefix.empty() && std::find(written.begin(), written.end(), prefix) != written.end()) continue;
    TAVRO_ASSIGN_OR_RETURN(std::string value, xml::unescape(a->value));
    if (out.empty()) out.reserve(namespace_declaration_room(tag, a->value));
    out.emplace_back(std::string(a->name), std::move(value));
  }
}

Result<RootAttributeList, xml::OxmlError> collect_root_attributes(std::string_view tag) {
  RootAttributeList out;
  xml::Attributes attrs(tag);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Attribute> a, attrs.next());
    if (!a) return out;
    if (xml::is_namespace_declaration(a->name)) continue;
    TAVRO_TRY(validate_utf8(a->name));
    TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(a->value));
    out.emplace_back(std::string(a->name), std::move(value));
  }
}

void write_root_attributes(xml::Writer& writer, const RootAttributeList& declarations,
                           const RootAttributeList& attributes, std::initializer_list<std::string_view> written) {
  writer.attributes(declarations);
  const auto declared = [&](std::string_view prefix) {
    if (prefix.empty() || prefix == "xml") return true;
    if (std::find(written.begin(), written.end(), prefix) != written.end()) return true;
    return std::any_of(declarations.begin(), declarations.end(), [&](const auto& d) {
      return std::string_view(d.first).substr(0, 6) == "xmlns:" && std::string_view(d.first).substr(6) == prefix;
    });
  };
  for (const auto& [name, value] : attributes)
    if (declared(xml::name_prefix(name))) writer.attribute(name, value);
}

}  // namespace tavro::oxml
