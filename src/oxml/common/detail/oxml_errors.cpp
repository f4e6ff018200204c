// Tested through tests/cpp/oxml/common/property_reading_test.cpp and the reader tests.
#include "oxml/common/detail/oxml_errors.h"

#include <optional>
#include <utility>

#include "xml/forbidden_character.h"

namespace tavro::oxml::detail {

// These one-line wrappers give the readers a single place where each kind of failure becomes an
// OxmlError. The attribute walks also hand from_xml_error itself to xml::for_each_attribute as the
// error mapper, so its signature must keep fitting that use.
xml::OxmlError from_xml_error(xml::Error e) { return xml::OxmlError(std::move(e)); }
xml::OxmlError from_utf8_error(Utf8Error e) { return xml::OxmlError(e); }
xml::OxmlError from_parse_int_error(ParseIntError e) { return xml::OxmlError(e); }
xml::OxmlError invalid_value(std::string message) { return xml::OxmlError::invalid_value(std::move(message)); }
xml::OxmlError missing_element(std::string what) { return xml::OxmlError::missing_element(std::move(what)); }

// Asks the writer what it has left out so far, so call it after the last write, as
// write_to_comparison_buffer does.
Result<void, xml::OxmlError> refuse_forbidden_character(const xml::Writer& writer) {
  return xml::refuse_forbidden_character(writer);
}

Result<void, xml::OxmlError> refuse_forbidden_text(std::string_view text) {
  if (const std::optional<char32_t> c = xml::find_forbidden_character(text))
    return Err(invalid_value(xml::forbidden_character_text(*c)));
  return Ok{};
}

}  // namespace tavro::oxml::detail
