// The attribute rule of the package XML entries (content type Default and Override,
// Relationship): values of the named unprefixed attributes, unescaped; every other
// attribute is passed over. Internal to src/opc; tested through
// tests/cpp/opc/relationships_xml_test.cpp and content_types_xml_test.cpp.
#ifndef TAVRO_OPC_DETAIL_NAMED_ATTRIBUTES_H_
#define TAVRO_OPC_DETAIL_NAMED_ATTRIBUTES_H_

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.h"
#include "opc/opc_error.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/unescape.h"

namespace tavro::opc::detail {

// An attribute name and the field its value goes to.
using NamedField = std::pair<std::string_view, std::optional<std::string>*>;

// Fills each field from the attribute of exactly its name. Fails with XmlAttr for a
// malformed or repeated attribute and Xml for a value that does not unescape.
[[nodiscard]] inline Result<void, OpcError> read_named_attributes(const xml::Event& tag,
                                                                  std::initializer_list<NamedField> fields) {
  xml::Attributes attrs(tag, /*check_duplicates=*/true);
  return xml::for_each_attribute(
      attrs,
      [&](const xml::Attribute& a) -> Result<void, OpcError> {
        std::optional<std::string>* field = nullptr;
        for (const NamedField& f : fields) {
          if (a.name == f.first) {
            field = f.second;
            break;
          }
        }
        if (field == nullptr) return Ok{};
        auto value = xml::unescape(a.value);
        if (!value) return Err(OpcError::xml(std::move(value).error()));
        *field = std::move(*value);
        return Ok{};
      },
      OpcError::xml_attr);
}

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_NAMED_ATTRIBUTES_H_
