// The XML well-formedness gate: is a byte string acceptable XML 1.0 with namespaces?
// Tested by tests/cpp/xml/well_formedness_test.cpp.
//
// Stricter than the pull reader: it checks the character repertoire, names, the XML
// declaration, processing-instruction targets, references and namespace
// declarations, and reports the first violation. The glossary reader runs it before
// parsing the glossary document; the font-table writer runs it on what it produced.
// It changes and keeps nothing.
//
//   auto r = check_xml_well_formed(bytes);
//   if (!r) log(error_text(r.error()));   // e.g. InvalidName("qualified name 1a")
//
// Cost: one UTF-8 pass, one character pass and one reader pass; per element a small
// set of expanded attribute names. Only attribute values that need unescaping are
// copied.
#ifndef TAVRO_XML_WELL_FORMEDNESS_H_
#define TAVRO_XML_WELL_FORMEDNESS_H_

#include <string>
#include <string_view>

#include "core/result.h"

namespace tavro::xml {

// The first violation found by the gate. `message` is empty for the kinds that carry
// none (InvalidUtf8, ForbiddenLiteralCharacter, DuplicateExpandedAttribute).
struct GlossaryXmlErrorKind {
  enum class Kind {
    InvalidUtf8,                   // the input is not UTF-8
    InvalidDeclaration,            // XML declaration problems
    ForbiddenLiteralCharacter,     // a non-Char in the input or an attribute value
    InvalidName,                   // names, malformed attributes, most reader errors
    InvalidNamespace,              // namespace declarations and prefixes
    DuplicateExpandedAttribute,    // two attributes with one expanded name
    InvalidReference,              // references, value escapes, '<' in values
    InvalidProcessingInstruction,  // processing-instruction targets
    InvalidComment,                // comment errors of the reader
  };
  Kind kind;
  std::string message;
  friend bool operator==(const GlossaryXmlErrorKind&, const GlossaryXmlErrorKind&) = default;
};

// The debug form: the variant name, followed for the kinds with a message by the
// message in its quoted form (see core/quote.h) in parentheses:
// `InvalidUtf8`, `InvalidName("qualified name 1a")`.
std::string error_text(const GlossaryXmlErrorKind& e);

// Character classes of XML 1.0, fifth edition.
bool is_xml_char(char32_t c);
bool is_name_start_char(char32_t c);
bool is_name_char(char32_t c);
// An NCName: a NameStartChar other than ':' followed by NameChars other than ':'.
bool is_ncname(std::string_view utf8);
// An NCName, or two NCNames joined by one ':'.
bool is_qualified_name(std::string_view utf8);

// Ok when `xml` passes every check, else the first violation, in this order: UTF-8
// (InvalidUtf8), the character repertoire (ForbiddenLiteralCharacter), then event by
// event the reader's own errors and the checks on tags, end tags, the XML
// declaration, processing instructions and references in text. Empty input and text
// without any element pass. An element still open at the end of the input fails
// (InvalidName with the reader's description).
[[nodiscard]] Result<void, GlossaryXmlErrorKind> check_xml_well_formed(std::string_view xml);

}  // namespace tavro::xml

#endif  // TAVRO_XML_WELL_FORMEDNESS_H_
