// The core properties writer: a CoreProperties (core_properties.h) back as the part.
// Tested by tests/cpp/oxml/docprops/core_properties_test.cpp.
//
//   std::string out = write_core_properties_part(props);
//
// Linear in the model's size.
#ifndef TAVRO_OXML_DOCPROPS_CORE_PROPERTIES_WRITER_H_
#define TAVRO_OXML_DOCPROPS_CORE_PROPERTIES_WRITER_H_

#include <optional>
#include <string>
#include <string_view>

#include "oxml/docprops/core_properties.h"
#include "xml/writer.h"

namespace tavro::oxml {

// Writes the part, indented by two spaces per level: declaration, the
// cp:coreProperties root with its five namespaces and `root_namespaces`, the children
// in `child_order`, then the values not yet written in field order. A value entry
// whose value is absent writes an empty element, so an empty element of the source
// survives; values without an entry write nothing when absent. Cannot fail.
std::string write_core_properties_part(const CoreProperties& props);

// Writes `name` with the escaped text; nothing when `text` is absent.
void write_core_text_element(xml::Writer& writer, std::string_view name,
                             const std::optional<std::string>& text);

// As write_core_text_element, with xsi:type="dcterms:W3CDTF" on the element.
void write_core_date_element(xml::Writer& writer, std::string_view name,
                             const std::optional<std::string>& text);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_DOCPROPS_CORE_PROPERTIES_WRITER_H_
