// Tested by tests/cpp/oxml/common/start_tag_attributes_test.cpp.
#include "oxml/common/start_tag_attributes.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/utf8.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {

Result<std::vector<ExtraAttribute>, xml::OxmlError> collect_start_tag_attributes(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& inherited) {
  std::vector<ExtraAttribute> kept;
  std::unordered_set<std::string> own;  // prefixes the tag declares itself
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    std::string_view declared;
    const bool declaration = xml::is_namespace_declaration(attr.name, &declared);
    if (declaration) {
      own.emplace(declared);
      if (declared == "w" || declared == "r") return Ok{};
    }
    if (auto valid = validate_utf8(attr.name); !valid) return Err(detail::from_utf8_error(valid.error()));
    // A namespace name is taken as the scope took it, UTF-8 or not, so that the written
    // declaration reads again wherever the source one did.
    std::string value;
    if (declaration) {
      TAVRO_ASSIGN_OR_RETURN(value, xml::unescape(attr.value));
    } else {
      TAVRO_ASSIGN_OR_RETURN(value, decode_attribute_value(attr.value));
    }
    const std::string_view prefix = xml::name_prefix(attr.name);
    const bool word = !declaration && attr.name.find(':') != std::string_view::npos &&
                      detail::is_word_prefix(prefix, scope);
    kept.push_back(ExtraAttribute{std::string(attr.name), std::move(value), word});
    return Ok{};
  }));
  if (inherited.empty()) return kept;
  // Hashed, so that a tag with many prefixes stays linear; the last inherited
  // declaration of a prefix is the one in force.
  std::unordered_map<std::string_view, std::string_view> in_force;
  for (const NamespaceBinding& b : inherited) in_force[b.prefix] = b.namespace_uri;
  const size_t count = kept.size();
  std::unordered_set<std::string> added;  // copies: appending to `kept` moves its strings
  for (size_t i = 0; i < count; ++i) {
    if (kept[i].is_word || xml::is_namespace_declaration(kept[i].name)) continue;
    std::string prefix(xml::name_prefix(kept[i].name));
    if (prefix.empty() || prefix == "xml" || own.contains(prefix) || added.contains(prefix)) continue;
    const auto found = in_force.find(prefix);
    if (found == in_force.end()) continue;
    kept.push_back(ExtraAttribute{"xmlns:" + prefix, std::string(found->second), false});
    added.insert(std::move(prefix));
  }
  return kept;
}

void write_start_tag_attributes(xml::Writer& writer, const std::vector<ExtraAttribute>& attributes,
                                std::string_view skip) {
  // Two Word prefixes of one source tag can give the same written name; the tag would
  // not be well-formed with both, so the first one stands.
  std::unordered_set<std::string> written;
  for (const ExtraAttribute& a : attributes) {
    if (a.name == "xmlns:w" || a.name == "xmlns:r" || (!skip.empty() && a.name == skip)) continue;
    std::string name = a.is_word ? "w:" + std::string(xml::local_name(a.name)) : a.name;
    if (!written.insert(name).second) continue;
    writer.attribute(name, a.value);
  }
}

}  // namespace tavro::oxml
