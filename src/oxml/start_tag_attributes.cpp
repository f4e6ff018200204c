// Tested by tests/cpp/oxml/start_tag_attributes_test.cpp.
#include "oxml/start_tag_attributes.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "core/utf8.h"
#include "oxml/detail/oxml_errors.h"
#include "oxml/detail/property_xml.h"
#include "oxml/property_reading.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"

namespace tavro::oxml {

// Gathers the attributes of a raw start tag in source order with decoded values, then adds the
// namespace declarations that the kept prefixes take from enclosing elements. The first malformed
// attribute ends the reading with an error.
Result<std::vector<ExtraAttribute>, xml::OxmlError> collect_start_tag_attributes(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& inherited) {
  std::vector<ExtraAttribute> kept;
  std::vector<std::string_view> own;  // prefixes the tag declares itself
  xml::Attributes attrs(tag);
  for (;;) {
    auto a = attrs.next();
    if (!a) return Err(detail::from_xml_error(std::move(a).error()));
    if (!a->has_value()) break;
    const xml::Attribute& attr = **a;
    std::string_view declared;
    const bool declaration = xml::is_namespace_declaration(attr.name, &declared);
    if (declaration) {
      // Recorded before the w and r declarations are dropped, so that a prefix the tag binds
      // itself is not looked up among the inherited ones.
      own.push_back(declared);
      if (declared == "w" || declared == "r") continue;
    }
    if (auto valid = validate_utf8(attr.name); !valid) return Err(detail::from_utf8_error(valid.error()));
    TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
    const std::string_view prefix = xml::name_prefix(attr.name);
    // An attribute without a prefix is in no namespace, even where the default namespace is
    // Word's, so a colon is required before the prefix is tested.
    const bool word = !declaration && attr.name.find(':') != std::string_view::npos &&
                      detail::is_word_prefix(prefix, scope);
    kept.push_back(ExtraAttribute{std::string(attr.name), std::move(value), word});
  }
  if (inherited.empty()) return kept;
  const size_t count = kept.size();
  std::vector<std::string_view> added;
  for (size_t i = 0; i < count; ++i) {
    // Word attributes need no declaration of their source prefix, because
    // write_start_tag_attributes renames them to w:.
    if (kept[i].is_word || xml::is_namespace_declaration(kept[i].name)) continue;
    const std::string_view prefix = xml::name_prefix(kept[i].name);
    // Unprefixed names need no binding, and the xml prefix is bound by the XML standard itself.
    if (prefix.empty() || prefix == "xml") continue;
    if (std::find(own.begin(), own.end(), prefix) != own.end()) continue;
    if (std::find(added.begin(), added.end(), prefix) != added.end()) continue;
    // The last inherited declaration of the prefix is the one in force.
    for (auto b = inherited.rbegin(); b != inherited.rend(); ++b) {
      if (b->prefix != prefix) continue;
      added.push_back(prefix);
      kept.push_back(ExtraAttribute{"xmlns:" + std::string(prefix), b->namespace_uri, false});
      break;
    }
  }
  return kept;
}

void write_start_tag_attributes(xml::Writer& writer, const std::vector<ExtraAttribute>& attributes,
                                std::string_view skip) {
  // Two Word prefixes of one source tag can give the same written name; the tag would
  // not be well-formed with both, so the first one stands.
  std::unordered_set<std::string> written;
  for (const ExtraAttribute& a : attributes) {
    // Names are compared as they stood in the source, before the renaming below, so `skip` has to
    // be given in that form; an empty `skip` leaves nothing out.
    if (a.name == "xmlns:w" || a.name == "xmlns:r" || (!skip.empty() && a.name == skip)) continue;
    // Example: with prefix a bound to the Word namespace, a:val is written as w:val, while a
    // foreign b:val keeps its name.
    std::string name = a.is_word ? "w:" + std::string(xml::local_name(a.name)) : a.name;
    if (!written.insert(name).second) continue;
    writer.attribute(name, a.value);
  }
}

}  // namespace tavro::oxml
