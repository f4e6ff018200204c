// The gate a glossary document part passes before it is read: XML 1.0 and namespace
// well-formedness (reported in the glossary's own words), then a scan that refuses
// character content inside the glossary's element-only elements, a misplaced XML
// declaration and any document type.
// Tested by tests/cpp/oxml/glossary/glossary_gate_test.cpp.
//
//   TAVRO_TRY(check_glossary_xml(bytes));
//
// Keeps and changes nothing. Linear in the input (the well-formedness check, then one
// namespace-resolving pass).
#ifndef TAVRO_OXML_GLOSSARY_GLOSSARY_GATE_H_
#define TAVRO_OXML_GLOSSARY_GLOSSARY_GATE_H_

#include <string>
#include <string_view>

#include "core/result.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/well_formedness.h"

namespace tavro::oxml {

// The glossary's message for a failure of the well-formedness check.
std::string glossary_xml_message(const xml::GlossaryXmlErrorKind& e);

// True for a character reference (the name of a Reference event: "#32", "#x9") to
// U+0009, U+000A, U+000D or U+0020.
bool is_whitespace_character_reference(std::string_view name);

// The rule for character content (Text, CData and Reference events; others pass):
// inside an element-only element (`element_only`) only blank text, blank CDATA and
// references to the four white-space characters are allowed; outside the root
// (`outside_root`) CDATA and references are refused too. Errors: InvalidValue
// "non-whitespace text in glossary element-only content", "character data in glossary
// element-only content", "character reference in glossary element-only content".
[[nodiscard]] Result<void, xml::OxmlError> check_glossary_character_content(const xml::Event& ev, bool element_only,
                                                                          bool outside_root);

// Errors: InvalidValue with the glossary messages ("glossary XML is not UTF-8",
// "non-whitespace text in glossary element-only content", "character data in glossary
// element-only content", "character reference in glossary element-only content",
// "misplaced or duplicate glossary XML declaration", "glossary XML cannot contain a
// document type", and the rewordings of the well-formedness failures); Xml from the
// namespace-resolving reader.
[[nodiscard]] Result<void, xml::OxmlError> check_glossary_xml(std::string_view bytes);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_GLOSSARY_GLOSSARY_GATE_H_
