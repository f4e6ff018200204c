// Text forms of the XML reader's errors.
// Tested by tests/cpp/xml/error_test.cpp.
#include "xml/error.h"

#include "core/utf8.h"
#include "xml/limits.h"

namespace tavro::xml {

// Turns an error value into message text: description() picks the wording by kind and weaves in
// the context names, and to_string() adds the byte offset to that. What name and found mean
// depends on the kind, so code that builds an Error must fill them to suit the wording here.
// Nothing is cached; each call builds a new string.
std::string Error::description() const {
  // Names are bytes from the input; the text shows them lossily so it is always UTF-8.
  const std::string n = utf8_lossy(name);
  const std::string f = utf8_lossy(found);
  switch (kind) {
    case ErrorKind::UnclosedPi: return "unclosed processing instruction";
    case ErrorKind::UnclosedDeclaration: return "unclosed xml declaration";
    case ErrorKind::UnclosedComment: return "unclosed comment";
    case ErrorKind::UnclosedDoctype: return "unclosed doctype";
    case ErrorKind::UnclosedCdata: return "unclosed cdata section";
    case ErrorKind::UnclosedTag: return "unclosed tag";
    case ErrorKind::UnclosedQuotedValue: return "unclosed quoted value";
    case ErrorKind::InvalidBangMarkup: return "invalid markup after '<!'";
    case ErrorKind::DoctypeWithoutName: return "doctype without a name";
    case ErrorKind::DeclarationWithoutVersion:
      // The name decides the wording: empty gives the plain message, while "encoding" gives "xml
      // declaration starts with encoding instead of version".
      return n.empty() ? "xml declaration without version"
                          : "xml declaration starts with " + n + " instead of version";
    case ErrorKind::UnsupportedVersion: return "unsupported xml version " + n;
    case ErrorKind::UnmatchedEndTag: return "unmatched end tag </" + n + ">";
    case ErrorKind::MismatchedEndTag:
      return "mismatched end tag: expected </" + n + ">, found </" + f + ">";
    case ErrorKind::MissingEndTag: return "missing end tag </" + n + ">";
    case ErrorKind::NestingTooDeep:
      // The limit comes from the constant, not from the error, so the message follows any change
      // to kMaxNestingDepth.
      return "element nesting deeper than " + std::to_string(kMaxNestingDepth);
    case ErrorKind::UnterminatedReference: return "reference without ';'";
    case ErrorKind::AttrExpectedEquals: return "attribute " + n + " without '='";
    case ErrorKind::AttrExpectedValue: return "attribute " + n + " without a value";
    case ErrorKind::AttrUnquotedValue: return "unquoted value of attribute " + n;
    case ErrorKind::AttrUnclosedValue: return "unclosed value of attribute " + n;
    case ErrorKind::AttrExpectedSpace: return "missing whitespace before attribute " + n;
    case ErrorKind::AttrDuplicate: return "duplicate attribute " + n;
    case ErrorKind::EscapeUnknownEntity: return "unknown entity &" + n + ";";
    case ErrorKind::EscapeInvalidCharRef: return "invalid character reference &" + n + ";";
    case ErrorKind::EscapeUnterminated: return "'&' without ';' in escaped text";
    case ErrorKind::Encoding: return "input is not utf-8";
    case ErrorKind::NonUtf8Name: return "name is not utf-8";
    // Here name carries the namespace URI, as the prefix is fixed by the kind; for NsReservedUri
    // name is the prefix and found the URI.
    case ErrorKind::NsXmlPrefixRebound: return "prefix xml bound to " + n;
    case ErrorKind::NsXmlnsPrefixDeclared: return "prefix xmlns declared";
    case ErrorKind::NsReservedUri:
      return "prefix " + n + " bound to reserved namespace " + f;
  }
  // Reached only when kind holds a value outside the enumerators. Without a default label,
  // compilers can warn when a new kind has no case.
  return {};
}

// The offset is appended for every kind, even when it was left at its default: an UnclosedComment
// at offset 0 reads "unclosed comment at byte 0".
std::string Error::to_string() const {
  return description() + " at byte " + std::to_string(offset);
}

}  // namespace tavro::xml
