// The error of the XML pull reader, its attribute iterator, its decoders and its
// namespace layer. Tested by tests/cpp/xml/error_test.cpp.
//
// One value type for every failure of this component: a kind, the byte offset in the
// reader's input where the fault was seen, and up to two names as context. The kinds
// are fine-grained on purpose: the well-formedness gate maps them to its own
// categories, so two different faults never share a kind.
//
//   Error e = Error::mismatched_end_tag(12, "w:p", "w:r");
//   e.to_string() == "mismatched end tag: expected </w:p>, found </w:r> at byte 12"
#ifndef TAVRO_XML_ERROR_H_
#define TAVRO_XML_ERROR_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tavro::xml {

enum class ErrorKind {
  // Markup syntax.
  UnclosedPi,           // "unclosed processing instruction"
  UnclosedDeclaration,  // "unclosed xml declaration"
  UnclosedComment,      // "unclosed comment"
  UnclosedDoctype,      // "unclosed doctype"
  UnclosedCdata,        // "unclosed cdata section"
  UnclosedTag,          // "unclosed tag"
  UnclosedQuotedValue,  // "unclosed quoted value"
  InvalidBangMarkup,    // "invalid markup after '<!'"
  DoctypeWithoutName,   // "doctype without a name"
  // The XML declaration (checked by parse_xml_declaration, never by the tokenizer).
  DeclarationWithoutVersion,    // "xml declaration without version" (name: first pseudo-attribute)
  UnsupportedVersion,           // "unsupported xml version {name}"
  // Element structure.
  UnmatchedEndTag,      // "unmatched end tag </{name}>"
  MismatchedEndTag,     // "mismatched end tag: expected </{name}>, found </{found}>"
  MissingEndTag,        // "missing end tag </{name}>"
  NestingTooDeep,       // "element nesting deeper than {kMaxNestingDepth}"
  // References in text.
  UnterminatedReference,  // "reference without ';'"
  // Attributes of a tag (offsets are within the input when known, else within the tag).
  AttrExpectedEquals,     // "attribute {name} without '='"
  AttrExpectedValue,      // "attribute {name} without a value"
  AttrUnquotedValue,      // "unquoted value of attribute {name}"
  AttrUnclosedValue,      // "unclosed value of attribute {name}"
  AttrExpectedSpace,      // "missing whitespace before attribute {name}"
  AttrDuplicate,          // "duplicate attribute {name}"
  // Decoding of escaped text and attribute values.
  EscapeUnknownEntity,    // "unknown entity &{name};"
  EscapeInvalidCharRef,   // "invalid character reference &{name};"
  EscapeUnterminated,     // "'&' without ';' in escaped text"
  // Encoding.
  Encoding,               // "input is not utf-8" (a UTF-16 or UTF-32 byte-order mark)
  NonUtf8Name,            // "name is not utf-8"
  // Namespaces.
  NsXmlPrefixRebound,     // "prefix xml bound to {name}"
  NsXmlnsPrefixDeclared,  // "prefix xmlns declared"
  NsReservedUri,          // "prefix {name} bound to reserved namespace {found}"
};

// True for the kinds of a malformed or repeated attribute (Attr*), which callers
// report apart from other reader errors.
constexpr bool is_attribute_error(ErrorKind k) {
  return k >= ErrorKind::AttrExpectedEquals && k <= ErrorKind::AttrDuplicate;
}
constexpr bool is_escape_error(ErrorKind k) {
  return k >= ErrorKind::EscapeUnknownEntity && k <= ErrorKind::EscapeUnterminated;
}
constexpr bool is_namespace_error(ErrorKind k) {
  return k >= ErrorKind::NsXmlPrefixRebound && k <= ErrorKind::NsReservedUri;
}

struct Error {
  ErrorKind kind = ErrorKind::UnclosedTag;
  size_t offset = 0;   // byte offset of the fault (see ErrorKind for the base)
  std::string name;    // the element, attribute, entity or prefix concerned, if any
  std::string found;   // a second name: the end tag found, the namespace bound

  Error() = default;
  Error(ErrorKind k, size_t off, std::string_view n = {}, std::string_view f = {})
      : kind(k), offset(off), name(n), found(f) {}

  static Error mismatched_end_tag(size_t off, std::string_view expected, std::string_view found) {
    return Error(ErrorKind::MismatchedEndTag, off, expected, found);
  }
  // The error that skip-style helpers report when input ends inside `name`.
  static Error missing_end_tag(size_t off, std::string_view name) {
    return Error(ErrorKind::MissingEndTag, off, name);
  }

  // The short message of the kind alone, without context ("unclosed comment").
  std::string description() const;
  // The full text: the description with its names, then " at byte {offset}".
  std::string to_string() const;

  friend bool operator==(const Error&, const Error&) = default;
};

inline std::string error_text(const Error& e) { return e.to_string(); }

}  // namespace tavro::xml

#endif  // TAVRO_XML_ERROR_H_
