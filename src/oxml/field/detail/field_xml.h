// Small helpers of the field writers over retained XML.
// Tested by tests/cpp/oxml/field/field_writer_test.cpp.
#ifndef TAVRO_OXML_FIELD_DETAIL_FIELD_XML_H_
#define TAVRO_OXML_FIELD_DETAIL_FIELD_XML_H_

#include <string_view>

#include "xml/attributes.h"
#include "xml/writer.h"

namespace tavro::oxml::detail {

// Adds a source attribute to the tag being built with its value as written. The writer
// quotes with '"', so a '"' inside a single-quoted value becomes &quot;.
void write_attribute_as_written(xml::Writer& writer, const xml::Attribute& attribute);

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_FIELD_DETAIL_FIELD_XML_H_
