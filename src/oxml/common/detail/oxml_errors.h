// Construction of OxmlError values from the failures the property readers meet, so
// that every reader maps a failure the same way. Internal to src/oxml.
#ifndef TAVRO_OXML_COMMON_DETAIL_OXML_ERRORS_H_
#define TAVRO_OXML_COMMON_DETAIL_OXML_ERRORS_H_

#include <string>

#include "core/parse_int.h"
#include "core/utf8.h"
#include "xml/error.h"
#include "xml/oxml_error.h"

namespace tavro::oxml::detail {

// A reader or decoder error: Xml, or XmlAttr for the attribute kinds.
xml::OxmlError from_xml_error(xml::Error e);
xml::OxmlError from_utf8_error(Utf8Error e);
xml::OxmlError from_parse_int_error(ParseIntError e);
xml::OxmlError invalid_value(std::string message);
xml::OxmlError missing_element(std::string what);

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_OXML_ERRORS_H_
