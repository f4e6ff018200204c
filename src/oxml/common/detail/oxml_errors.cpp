// Tested through tests/cpp/oxml/common/property_reading_test.cpp and the reader tests.
#include "oxml/common/detail/oxml_errors.h"

#include <cstdio>
#include <utility>

#include "xml/forbidden_character.h"

namespace tavro::oxml::detail {

xml::OxmlError from_xml_error(xml::Error e) { return xml::OxmlError(std::move(e)); }
xml::OxmlError from_utf8_error(Utf8Error e) { return xml::OxmlError(e); }
xml::OxmlError from_parse_int_error(ParseIntError e) { return xml::OxmlError(e); }
xml::OxmlError invalid_value(std::string message) { return xml::OxmlError::invalid_value(std::move(message)); }
xml::OxmlError missing_element(std::string what) { return xml::OxmlError::missing_element(std::move(what)); }

Result<void, xml::OxmlError> refuse_forbidden_characters(std::string_view decoded) {
  for (size_t i = 0; i < decoded.size(); ++i) {
    const auto c = static_cast<unsigned char>(decoded[i]);
    unsigned code = 0;
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      code = c;
    } else if (c == 0xEF && i + 2 < decoded.size() && static_cast<unsigned char>(decoded[i + 1]) == 0xBF &&
               (static_cast<unsigned char>(decoded[i + 2]) & 0xFE) == 0xBE) {
      code = static_cast<unsigned char>(decoded[i + 2]) == 0xBE ? 0xFFFE : 0xFFFF;
    } else {
      continue;
    }
    char ref[24];
    std::snprintf(ref, sizeof ref, "&#x%X;", code);
    return Err(invalid_value(std::string(ref) + " is a character XML 1.0 does not allow"));
  }
  return Ok{};
}

Result<void, xml::OxmlError> refuse_forbidden_character(const xml::Writer& writer) {
  return xml::refuse_forbidden_character(writer);
}

Result<void, xml::OxmlError> refuse_forbidden_text(std::string_view text) {
  std::string scratch;
  xml::Writer writer(scratch);
  writer.text(text);
  return detail::refuse_forbidden_character(writer);
}

}  // namespace tavro::oxml::detail
