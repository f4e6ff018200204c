// Tested by tests/cpp/oxml/field/field_writer_test.cpp.
#include "oxml/field/field_tag.h"

#include <string>
#include <utility>
#include <vector>

#include "oxml/field/detail/field_xml.h"
#include "oxml/field/detail/form_element.h"
#include "xml/attributes.h"

namespace tavro::oxml {

// Rebuilds one field start tag in two steps: the attributes worth keeping are gathered from the
// source tag, then written first, followed by the namespace declaration and the typed values.
// Whatever is written anew is filtered out beforehand, because XML forbids the same attribute
// twice on a tag.
Result<void, xml::OxmlError> rewrite_field_start_tag(xml::Writer& writer, std::string_view tag,
                                                     std::string_view element_name,
                                                     const WordPrefixScope& word_prefixes, TypedFieldAttribute typed,
                                                     std::optional<bool> dirty, bool declare_w, bool empty) {
  // Collected first, so that a malformed attribute writes nothing.
  TAVRO_ASSIGN_OR_RETURN(std::vector<xml::Attribute> kept,
                         detail::attributes_except(tag, [&](std::string_view name) {
                           if (declare_w && name == "xmlns:w") return true;
                           // An attribute without a prefix is in no namespace, so it is kept even
                           // when it is called "dirty".
                           if (name.find(':') == std::string_view::npos) return false;
                           // Resolved through the scope, so a Word attribute under another prefix
                           // than w is replaced too.
                           const std::optional<std::string_view> local = detail::word_local_name(name, word_prefixes);
                           return local && (*local == typed.local || *local == "dirty");
                         }));
  writer.begin_tag(element_name);
  for (const xml::Attribute& a : kept) detail::write_attribute_as_written(writer, a);
  if (declare_w) writer.attribute("xmlns:w", kWordMainNamespace);
  writer.attribute(std::string("w:") + std::string(typed.local), typed.value);
  if (dirty) writer.attribute("w:dirty", *dirty ? "1" : "0");
  if (empty) {
    writer.finish_empty();
  } else {
    writer.finish_start();
  }
  return Ok{};
}

}  // namespace tavro::oxml
