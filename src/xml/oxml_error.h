// OxmlError: the error of the XML readers of the document-part models
// (WordprocessingML, DrawingML, charts). Tested by tests/cpp/xml/oxml_error_test.cpp.
//
// A small value: a kind and its payload. Conversions make the common paths short:
// an xml::Error converts implicitly (to XmlAttr when it is an attribute error, else
// to Xml), and so do Utf8Error and ParseIntError, so TAVRO_TRY works on the reader,
// the attribute iterator, the decoders, validate_utf8 and parse_int inside a function
// returning Result<T, OxmlError>.
//
//   return Err(OxmlError::invalid_value("invalid ST_Jc: " + token));
//   OxmlError(ParseIntError::Empty).to_string()
//       == "parse int error: cannot parse integer from empty string"
#ifndef TAVRO_XML_OXML_ERROR_H_
#define TAVRO_XML_OXML_ERROR_H_

#include <string>
#include <utility>
#include <variant>

#include "core/parse_int.h"
#include "core/utf8.h"
#include "xml/error.h"

namespace tavro::xml {

class OxmlError {
 public:
  // Declaration order is part of the contract.
  enum class Kind {
    Xml,                // xml::Error          "XML error: {}"
    Io,                 // text                "I/O error: {}"
    XmlAttr,            // xml::Error          "XML attribute error: {}"
    UnexpectedElement,  // text                "unexpected element: {}"
    MissingElement,     // text                "missing required element: {}"
    InvalidValue,       // text                "invalid value: {}"
    Utf8,               // Utf8Error           "UTF-8 error: {}"
    ParseInt,           // ParseIntError       "parse int error: {}"
  };

  // From the reader: XmlAttr for attribute errors, Xml for every other kind.
  OxmlError(Error e)  // NOLINT(google-explicit-constructor)
      : kind_(is_attribute_error(e.kind) ? Kind::XmlAttr : Kind::Xml), payload_(std::move(e)) {}
  OxmlError(Utf8Error e) : kind_(Kind::Utf8), payload_(e) {}            // NOLINT
  OxmlError(ParseIntError e) : kind_(Kind::ParseInt), payload_(e) {}    // NOLINT

  // Explicit forms, for wrapping a reader error under a chosen variant.
  static OxmlError xml(Error e) { return OxmlError(Kind::Xml, std::move(e)); }
  static OxmlError xml_attr(Error e) { return OxmlError(Kind::XmlAttr, std::move(e)); }
  static OxmlError io(std::string text) { return OxmlError(Kind::Io, std::move(text)); }
  static OxmlError unexpected_element(std::string text) {
    return OxmlError(Kind::UnexpectedElement, std::move(text));
  }
  static OxmlError missing_element(std::string text) {
    return OxmlError(Kind::MissingElement, std::move(text));
  }
  static OxmlError invalid_value(std::string text) {
    return OxmlError(Kind::InvalidValue, std::move(text));
  }

  Kind kind() const { return kind_; }
  // The payload, for the kinds named beside each accessor; on any other kind std::get
  // throws std::bad_variant_access (a bug in the caller, as kind() tells which to use).
  const Error& xml_error() const { return std::get<Error>(payload_); }              // Xml, XmlAttr
  const std::string& text() const { return std::get<std::string>(payload_); }       // text kinds
  const Utf8Error& utf8_error() const { return std::get<Utf8Error>(payload_); }     // Utf8
  ParseIntError parse_int_error() const { return std::get<ParseIntError>(payload_); }  // ParseInt

  // The display text, "XML error: ..." and so on.
  std::string to_string() const;

  friend bool operator==(const OxmlError&, const OxmlError&) = default;

 private:
  using Payload = std::variant<std::string, Error, Utf8Error, ParseIntError>;
  OxmlError(Kind k, Payload p) : kind_(k), payload_(std::move(p)) {}

  Kind kind_;
  Payload payload_;
};

inline std::string error_text(const OxmlError& e) { return e.to_string(); }

}  // namespace tavro::xml

#endif  // TAVRO_XML_OXML_ERROR_H_
