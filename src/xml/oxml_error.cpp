// Text forms of OxmlError.
// Tested by tests/cpp/xml/oxml_error_test.cpp.
#include "xml/oxml_error.h"

namespace tavro::xml {

// Each case must call the accessor matching its kind's payload, since a mismatched std::get
// throws.
std::string OxmlError::to_string() const {
  switch (kind_) {
    case Kind::Xml: return "XML error: " + xml_error().to_string();
    case Kind::Io: return "I/O error: " + text();
    case Kind::XmlAttr: return "XML attribute error: " + xml_error().to_string();
    case Kind::UnexpectedElement: return "unexpected element: " + text();
    case Kind::MissingElement: return "missing required element: " + text();
    case Kind::InvalidValue: return "invalid value: " + text();
    // Qualified because this namespace's own error_text takes an OxmlError, to which a Utf8Error
    // converts implicitly, and calls back into to_string.
    case Kind::Utf8: return "UTF-8 error: " + tavro::error_text(utf8_error());
    case Kind::ParseInt: return "parse int error: " + std::string(tavro::error_text(parse_int_error()));
  }
  // Reached only when kind_ holds no declared enumerator.
  return {};
}

}  // namespace tavro::xml
