// Reading the pseudo-attributes of an XML declaration event.
// Tested by tests/cpp/xml/declaration_test.cpp.
//
// The tokenizer reports a declaration without looking inside it; callers that care
// (the well-formedness gate) read it here. Views point into the input and stay valid
// while it lives. Cost: linear in the declaration.
#ifndef TAVRO_XML_DECLARATION_H_
#define TAVRO_XML_DECLARATION_H_

#include <optional>
#include <string_view>

#include "core/result.h"
#include "xml/error.h"
#include "xml/event.h"

namespace tavro::xml {

struct XmlDeclaration {
  std::string_view version;                    // "1.0" or "1.1"
  std::optional<std::string_view> encoding;    // raw value of the first encoding
  std::optional<std::string_view> standalone;  // raw value of the first standalone
};

// Reads a Decl event (or its content "xml version=..."). The first pseudo-attribute
// must be version, with the value 1.0 or 1.1. Pseudo-attributes are not checked for
// order or repetition beyond that (duplicate names are an attribute error).
// Errors: DeclarationWithoutVersion (no pseudo-attribute, name empty; or another one
// first, name set to it); UnsupportedVersion (a version other than 1.0 and 1.1); the
// attribute errors of xml/attributes.h.
[[nodiscard]] Result<XmlDeclaration, Error> parse_xml_declaration(const Event& decl);

}  // namespace tavro::xml

#endif  // TAVRO_XML_DECLARATION_H_
