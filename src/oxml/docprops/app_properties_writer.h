// The extended properties writer: an AppProperties (app_properties.h) back as the part.
// Tested by tests/cpp/oxml/docprops/app_properties_test.cpp.
//
//   std::string out = write_app_properties_part(props);
//
// Linear in the model's size.
#ifndef TAVRO_OXML_DOCPROPS_APP_PROPERTIES_WRITER_H_
#define TAVRO_OXML_DOCPROPS_APP_PROPERTIES_WRITER_H_

#include <optional>
#include <string>
#include <string_view>

#include "oxml/docprops/app_properties.h"
#include "xml/writer.h"

namespace tavro::oxml {

// Writes the part: declaration, the root with its two namespaces and
// `root_namespaces`, the children in `child_order` (a field once, a retained fragment
// verbatim; an invalid index is skipped), then the fields not yet written in field
// order. No whitespace is added.
std::string write_app_properties_part(const AppProperties& props);

// Writes the field's element when it holds a value.
void write_app_property_element(xml::Writer& writer, const AppProperties& props,
                                AppPropertyField field);

// Writes `name` with "true" or "false" when `value` is present.
void write_app_bool_element(xml::Writer& writer, std::string_view name, std::optional<bool> value);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_DOCPROPS_APP_PROPERTIES_WRITER_H_
