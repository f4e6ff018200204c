// Tested by tests/cpp/xml/well_formedness_test.cpp.
//
// Three passes over the input: UTF-8 validity, the Char repertoire, then one read with
// the namespace-resolving reader in strict mode (an element still open at the end is
// an error). The reader's own errors are sorted into the gate's kinds by
// `kind_of_reader_error`; everything else the gate checks itself, per event, in the
// order a tag, end tag, declaration, processing instruction or reference presents it.
#include "xml/well_formedness.h"

#include <unordered_set>

#include "core/ascii.h"
#include "core/quote.h"
#include "core/str_cat.h"
#include "core/utf8.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"

namespace tavro::xml {
namespace {

using Kind = GlossaryXmlErrorKind::Kind;

// The message may stay empty for the kinds that error_text prints without one.
Err<GlossaryXmlErrorKind> fail(Kind kind, std::string message = {}) {
  return Err(GlossaryXmlErrorKind{kind, std::move(message)});
}

// Tag structure, nesting and attribute syntax errors all become InvalidName. That includes
// AttrDuplicate, a name repeated as written; two different names that resolve to the same one are
// found by check_tag and get DuplicateExpandedAttribute instead.
Kind kind_of_reader_error(ErrorKind k) {
  switch (k) {
    case ErrorKind::UnclosedPi: return Kind::InvalidProcessingInstruction;
    case ErrorKind::UnclosedDeclaration: return Kind::InvalidDeclaration;
    case ErrorKind::UnclosedComment: return Kind::InvalidComment;
    case ErrorKind::UnclosedDoctype:
    case ErrorKind::UnclosedCdata:
    case ErrorKind::UnclosedTag:
    case ErrorKind::UnclosedQuotedValue:
    case ErrorKind::InvalidBangMarkup:
    case ErrorKind::DoctypeWithoutName: return Kind::InvalidName;
    case ErrorKind::DeclarationWithoutVersion:
    case ErrorKind::UnsupportedVersion: return Kind::InvalidDeclaration;
    case ErrorKind::UnmatchedEndTag:
    case ErrorKind::MismatchedEndTag:
    case ErrorKind::MissingEndTag:
    case ErrorKind::NestingTooDeep: return Kind::InvalidName;
    case ErrorKind::UnterminatedReference: return Kind::InvalidReference;
    case ErrorKind::AttrExpectedEquals:
    case ErrorKind::AttrExpectedValue:
    case ErrorKind::AttrUnquotedValue:
    case ErrorKind::AttrUnclosedValue:
    case ErrorKind::AttrExpectedSpace:
    case ErrorKind::AttrDuplicate: return Kind::InvalidName;
    case ErrorKind::EscapeUnknownEntity:
    case ErrorKind::EscapeInvalidCharRef:
    case ErrorKind::EscapeUnterminated: return Kind::InvalidReference;
    case ErrorKind::Encoding:
    case ErrorKind::NonUtf8Name: return Kind::InvalidName;
    case ErrorKind::NsXmlPrefixRebound:
    case ErrorKind::NsXmlnsPrefixDeclared:
    case ErrorKind::NsReservedUri: return Kind::InvalidNamespace;
  }
  return Kind::InvalidName;
}

// Keeps the reader's own wording as the message. It returns an Err so that the main loop can
// return it directly, while check_tag takes the bare error out of it.
Err<GlossaryXmlErrorKind> reader_failure(const Error& e) {
  return fail(kind_of_reader_error(e.kind), e.to_string());
}

// Whether every character of valid UTF-8 `text` is a Char.
bool all_xml_chars(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    // ASCII is settled without decoding: of these bytes only the controls below 0x20 other than
    // tab, LF and CR are refused.
    if (byte < 0x80) {
      if (byte < 0x20 && byte != 0x09 && byte != 0x0A && byte != 0x0D) return false;
      ++pos;
      continue;
    }
    // decode_utf8 moves `pos` past the character, which is what advances the loop here.
    const std::optional<char32_t> c = decode_utf8(text, pos);
    if (!c || !is_xml_char(*c)) return false;
  }
  return true;
}

bool is_pi_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// An XML Name: ':' or a NameStartChar, then ':' or NameChars (both include ':').
bool is_xml_name(std::string_view utf8) {
  size_t pos = 0;
  bool first = true;
  while (pos < utf8.size()) {
    const std::optional<char32_t> c = decode_utf8(utf8, pos);
    if (!c || !(first ? is_name_start_char(*c) : is_name_char(*c))) return false;
    first = false;
  }
  // `first` is still true only when no character was read, so the empty string is not a name.
  return !first;
}

// An unprefixed name needs no binding; a prefixed one needs its prefix in force.
Result<void, GlossaryXmlErrorKind> check_prefix_bound(const NsReader& reader, std::string_view qname) {
  // The answer depends on the bindings the reader holds at this moment, so call this while the
  // event that carries `qname` is the reader's latest.
  const std::string_view prefix = name_prefix(qname);
  if (prefix.empty() || reader.lookup(prefix).is_bound()) return Ok{};
  return fail(Kind::InvalidNamespace, str_cat({"unbound namespace prefix ", prefix}));
}

Result<void, GlossaryXmlErrorKind> check_qualified(std::string_view name) {
  if (is_qualified_name(name)) return Ok{};
  return fail(Kind::InvalidName, str_cat({"qualified name ", name}));
}

// `is_default` is tested first, so `prefix` does not matter for a default declaration. An empty
// URI is valid there (xmlns="" removes the default) but not for a prefix (xmlns:a=""). The prefix
// xml may be declared only with its own URI, and no other prefix may take that URI or the xmlns
// one.
bool is_valid_declaration(std::string_view prefix, bool is_default, std::string_view uri) {
  if (is_default) return uri != kXmlNamespace && uri != kXmlnsNamespace;
  if (prefix == "xmlns") return false;
  if (prefix == "xml") return uri == kXmlNamespace;
  return !uri.empty() && uri != kXmlNamespace && uri != kXmlnsNamespace;
}

// Checks the element name first, then each attribute in turn, so the first problem in that order
// is the one reported. The reader must still stand at this tag, because prefixes are looked up in
// its current bindings.
Result<void, GlossaryXmlErrorKind> check_tag(const NsReader& reader, const Event& tag) {
  TAVRO_TRY(check_qualified(tag.name));
  // Tested before the binding lookup, so that this prefix gets its own message whatever the lookup
  // would say.
  if (name_prefix(tag.name) == "xmlns") {
    return fail(Kind::InvalidNamespace, "element uses the reserved xmlns prefix");
  }
  TAVRO_TRY(check_prefix_bound(reader, tag.name));

  std::unordered_set<std::string> expanded_names;
  // Shared by the attributes of the tag: a decoded value may be a view of it and is good only
  // until the next unescape call.
  std::string scratch;
  Attributes attributes(tag, /*check_duplicates=*/true);
  return for_each_attribute(attributes, [&](const Attribute& a) -> Result<void, GlossaryXmlErrorKind> {
    TAVRO_TRY(check_qualified(a.name));
    // Looks at the raw value, before decoding, because a '<' written as &lt; is allowed.
    if (a.value.find('<') != std::string_view::npos) {
      return fail(Kind::InvalidReference, "attribute contains a literal less-than sign");
    }
    auto value = unescape(a.value, scratch);
    if (!value) {
      // The decoder counts within the value; the message points into the input.
      Error e = value.error();
      // The sum is the attribute's offset, the distance from its name to its value, and the
      // position within the value. In <a b="x&y"/> the name is at 3, the value 3 bytes later and
      // the '&' at 1 within it, which gives 7. Both views must lie in the same buffer for the
      // subtraction to hold.
      e.offset += a.offset + static_cast<size_t>(a.value.data() - a.name.data());
      return fail(Kind::InvalidReference, e.to_string());
    }
    // Literal characters already passed the scan of the whole input; this catches those that
    // references produce, such as &#1;, which the decoder accepts.
    if (!all_xml_chars(*value)) return fail(Kind::ForbiddenLiteralCharacter);
    std::string_view declared;
    if (is_namespace_declaration(a.name, &declared)) {
      if (!is_valid_declaration(declared, a.name == "xmlns", *value)) {
        return fail(Kind::InvalidNamespace, "invalid namespace declaration");
      }
      // Declarations leave here, so they take no part in the prefix and expanded-name checks
      // below.
      return Ok{};
    }
    TAVRO_TRY(check_prefix_bound(reader, a.name));
    const ResolvedName resolved = reader.resolve_attribute(a.name);
    // The key is a bound mark, the URI, a NUL and the local name. With a and b both bound to
    // urn:u, a:x and b:x give the same key and the second insert fails. NUL is not an XML
    // character, so it cannot occur in either part and blur the boundary. The explicit length 1 is
    // needed, as a plain "\0" would make an empty view.
    std::string key = str_cat({resolved.ns.is_bound() ? "+" : "-", resolved.ns.uri_or_empty(),
                               std::string_view("\0", 1), resolved.local});
    if (!expanded_names.insert(std::move(key)).second) return fail(Kind::DuplicateExpandedAttribute);
    return Ok{};
  }, [](const Error& e) { return reader_failure(e).error; });
}

constexpr std::string_view kBadDeclarationAttributes = "attributes are invalid, duplicated, or out of order";

// Checks the form only: a letter, then letters, digits, '.', '_' or '-'. "UTF-8" passes and
// "8859-1" does not. The name is not compared with the encoding of the input.
bool is_encoding_name(std::string_view v) {
  if (v.empty() || !is_ascii_alpha(v.front())) return false;
  for (char c : v.substr(1)) {
    if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

// Reads the attributes twice. The first read looks only at the leading one, to give a missing,
// misplaced or unsupported version its own message; the second checks the whole list for order,
// values and duplicates.
Result<void, GlossaryXmlErrorKind> check_declaration(const Event& decl) {
  {
    // The 2 accounts for the "<?" before the content, so that error offsets count from the start
    // of the input.
    Attributes first(decl.content, decl.begin + 2, /*check_duplicates=*/false);
    auto next = first.next();
    if (!next) return fail(Kind::InvalidDeclaration, next.error().to_string());
    if (!*next) {
      return fail(Kind::InvalidDeclaration, "an XML declaration does not contain `version` attribute");
    }
    const Attribute& a = **next;
    // The wording, "in starts", is the message callers match on.
    if (a.name != "version") {
      return fail(Kind::InvalidDeclaration,
                  str_cat({"an XML declaration must start with `version` attribute, but in starts with `",
                           a.name, "`"}));
    }
    if (a.value == "1.1") return fail(Kind::InvalidDeclaration, "version must be 1.0");
    if (a.value != "1.0") {
      return fail(Kind::InvalidDeclaration, "unknown XML version: either 1.0 or 1.1 is expected");
    }
  }
  Attributes all(decl.content, decl.begin + 2, /*check_duplicates=*/true);
  // The last attribute accepted. It only moves forward, and encoding may be left out: version then
  // standalone passes, standalone then encoding does not. After Standalone no branch accepts
  // anything more.
  enum class Seen { Nothing, Version, Encoding, Standalone } seen = Seen::Nothing;
  // Syntax errors from the attribute reader are mapped to InvalidDeclaration here, not to the
  // InvalidName that kind_of_reader_error would choose.
  return for_each_attribute(all, [&](const Attribute& a) -> Result<void, GlossaryXmlErrorKind> {
    if (seen == Seen::Nothing && a.name != "version") {
      return fail(Kind::InvalidDeclaration, "must begin with version");
    }
    if (a.name == "version" && seen == Seen::Nothing && a.value == "1.0") {
      seen = Seen::Version;
    } else if (a.name == "encoding" && seen == Seen::Version && is_encoding_name(a.value)) {
      seen = Seen::Encoding;
    } else if (a.name == "standalone" && (seen == Seen::Version || seen == Seen::Encoding) &&
               (a.value == "yes" || a.value == "no")) {
      seen = Seen::Standalone;
    } else {
      return fail(Kind::InvalidDeclaration, std::string(kBadDeclarationAttributes));
    }
    return Ok{};
  }, [](const Error& e) { return fail(Kind::InvalidDeclaration, e.to_string()).error; });
}

Result<void, GlossaryXmlErrorKind> check_processing_instruction(const Event& pi) {
  size_t blank = 0;
  while (blank < pi.content.size() && !is_pi_blank(pi.content[blank])) ++blank;
  // The target ends at the first blank or at the end of the content. If the content starts with a
  // blank the target is empty, which is_xml_name refuses.
  const std::string_view target = pi.content.substr(0, blank);
  if (!is_valid_utf8(target) || !is_xml_name(target)) {
    return fail(Kind::InvalidProcessingInstruction, str_cat({"name ", target}));
  }
  // Compares the whole target in any letter case: "XML" is refused, "xml-stylesheet" is not.
  if (equals_ignore_ascii_case(target, "xml")) {
    return fail(Kind::InvalidProcessingInstruction, "reserved XML target");
  }
  return Ok{};
}

Result<void, GlossaryXmlErrorKind> check_reference(const Event& ref) {
  const std::string_view name = ref.content;
  if (!name.empty() && name.front() == '#') {
    const std::optional<char32_t> c = parse_char_ref(name);
    if (!c) {
      // The decoder's description of a malformed, zero, surrogate or too large number.
      return fail(Kind::InvalidReference, Error(ErrorKind::EscapeInvalidCharRef, ref.begin, name).to_string());
    }
    // parse_char_ref accepts any scalar value but zero, so characters such as U+0001 and U+FFFE
    // have to be refused here.
    if (!is_xml_char(*c)) return fail(Kind::InvalidReference, "character reference is not legal in XML 1.0");
    return Ok{};
  }
  if (is_predefined_entity(name)) return Ok{};
  return fail(Kind::InvalidReference, str_cat({"undeclared entity reference &", name, ";"}));
}

}  // namespace

// The kinds returned without with_message drop any message they carry; the others give the kind's
// name with the quoted message in parentheses.
std::string error_text(const GlossaryXmlErrorKind& e) {
  const auto with_message = [&](std::string_view variant) {
    return str_cat({variant, "(", quoted_form(e.message), ")"});
  };
  switch (e.kind) {
    case Kind::InvalidUtf8: return "InvalidUtf8";
    case Kind::InvalidDeclaration: return with_message("InvalidDeclaration");
    case Kind::ForbiddenLiteralCharacter: return "ForbiddenLiteralCharacter";
    case Kind::InvalidName: return with_message("InvalidName");
    case Kind::InvalidNamespace: return with_message("InvalidNamespace");
    case Kind::DuplicateExpandedAttribute: return "DuplicateExpandedAttribute";
    case Kind::InvalidReference: return with_message("InvalidReference");
    case Kind::InvalidProcessingInstruction: return with_message("InvalidProcessingInstruction");
    case Kind::InvalidComment: return with_message("InvalidComment");
  }
  return {};
}

// Leaves out the controls other than tab, LF and CR, the surrogates, and U+FFFE and U+FFFF.
bool is_xml_char(char32_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The gaps between ranges are deliberate exclusions, such as U+00D7, U+00F7 and U+037E. The colon
// is included, so callers that split names at a colon must refuse it themselves, as is_ncname
// does.
bool is_name_start_char(char32_t c) {
  return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// A superset of the start characters: "a-1" is a name, "-a" and "1a" are not.
bool is_name_char(char32_t c) {
  return is_name_start_char(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x0300 && c <= 0x036F) || (c >= 0x203F && c <= 0x2040);
}

bool is_ncname(std::string_view utf8) {
  size_t pos = 0;
  bool first = true;
  while (pos < utf8.size()) {
    const std::optional<char32_t> c = decode_utf8(utf8, pos);
    // The colon needs its own test because both character classes accept it.
    if (!c || *c == ':' || !(first ? is_name_start_char(*c) : is_name_char(*c))) return false;
    first = false;
  }
  return !first;
}

bool is_qualified_name(std::string_view utf8) {
  const size_t colon = utf8.find(':');
  if (colon == std::string_view::npos) return is_ncname(utf8);
  // Splits at the first colon only; a second one lands in the local part, where is_ncname refuses
  // it, so "a:b:c" fails. ":a" and "a:" fail because one half is empty.
  return is_ncname(utf8.substr(0, colon)) && is_ncname(utf8.substr(colon + 1));
}

// The order of the passes matters: the character scan expects valid UTF-8, and the event checks
// rely on both earlier passes. Only the first failure is reported.
Result<void, GlossaryXmlErrorKind> check_xml_well_formed(std::string_view xml) {
  if (!is_valid_utf8(xml)) return fail(Kind::InvalidUtf8);
  if (!all_xml_chars(xml)) return fail(Kind::ForbiddenLiteralCharacter);

  ReaderSettings settings;
  settings.strict = true;
  NsReader reader(xml, settings);
  for (;;) {
    auto next = reader.next();
    if (!next) return reader_failure(next.error());
    // Refers into `next`, so it is good for this round of the loop only.
    const Event& ev = *next;
    switch (ev.kind) {
      // The only way to succeed. With strict set, the reader gives an error instead of this event
      // while an element is still open.
      case EventKind::Eof: return Ok{};
      case EventKind::Start:
      case EventKind::Empty: TAVRO_TRY(check_tag(reader, ev)); break;
      case EventKind::End:
        // For an end tag the name is in `content`, not in `name` as for a start tag.
        TAVRO_TRY(check_qualified(ev.content));
        TAVRO_TRY(check_prefix_bound(reader, ev.content));
        break;
      case EventKind::Decl: TAVRO_TRY(check_declaration(ev)); break;
      case EventKind::Pi: TAVRO_TRY(check_processing_instruction(ev)); break;
      case EventKind::Reference: TAVRO_TRY(check_reference(ev)); break;
      case EventKind::Text:
      case EventKind::CData:
      case EventKind::Comment:
      case EventKind::DocType: break;
    }
  }
}

}  // namespace tavro::xml
