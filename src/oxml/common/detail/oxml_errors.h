// Construction of OxmlError values from the failures the property readers meet, so
// that every reader maps a failure the same way. Internal to src/oxml.
#ifndef TAVRO_OXML_COMMON_DETAIL_OXML_ERRORS_H_
#define TAVRO_OXML_COMMON_DETAIL_OXML_ERRORS_H_

#include <string>

#include "core/parse_int.h"
#include "core/result.h"
#include "core/utf8.h"
#include "xml/error.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml::detail {

// A reader or decoder error: Xml, or XmlAttr for the attribute kinds.
xml::OxmlError from_xml_error(xml::Error e);
xml::OxmlError from_utf8_error(Utf8Error e);
xml::OxmlError from_parse_int_error(ParseIntError e);
xml::OxmlError invalid_value(std::string message);
xml::OxmlError missing_element(std::string what);

// InvalidValue "text holds U+XXXX, a character XML 1.0 does not allow" when the writer
// left out such a character, so that no part is written without it; Ok otherwise.
[[nodiscard]] Result<void, xml::OxmlError> refuse_forbidden_character(const xml::Writer& writer);

// The same error for the first such character of `text`, by the writer's rule: for a
// model value that a writer splices in with the plain escaping helpers of xml/writer.h,
// which drop such a character without a word, and for text a reader decoded or read
// (a character reference or a raw control character can put one there).
[[nodiscard]] Result<void, xml::OxmlError> refuse_forbidden_text(std::string_view text);

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_OXML_ERRORS_H_
