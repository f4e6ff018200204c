// Tested by tests/cpp/oxml/field/field_writer_test.cpp.
#include "oxml/field/detail/field_xml.h"

#include <string>

namespace tavro::oxml::detail {

void write_attribute_as_written(xml::Writer& writer, const xml::Attribute& attribute) {
  if (attribute.value.find('"') == std::string_view::npos) {
    writer.attribute_raw(attribute.name, attribute.value);
    return;
  }
  std::string value;
  for (char c : attribute.value) {
    if (c == '"') {
      value += "&quot;";
    } else {
      value.push_back(c);
    }
  }
  writer.attribute_raw(attribute.name, value);
}

}  // namespace tavro::oxml::detail
