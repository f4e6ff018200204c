// Tested by tests/cpp/oxml/glossary/glossary_gate_test.cpp.
#include "oxml/glossary/glossary_gate.h"

#include <array>
#include <vector>

#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/ns_reader.h"

namespace tavro::oxml {
namespace {

// A text shorter than the prefix simply compares unequal, because substr clamps the length.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// replaced again. `from` must not be empty, as an empty match would be found at every step.
std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// Word local names whose content may hold child elements but no text. docPartBody is left out, so
// text at any depth inside a body is not refused by this rule.
constexpr std::array<std::string_view, 7> kElementOnly = {"glossaryDocument", "docParts", "docPart", "docPartPr",
                                                          "category", "types", "behaviors"};

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

// Chooses the wording by kind and then by the exact text of the checker's message, so the literals
// compared here have to match what the well-formedness check produces. A message that matches none
// of them gets the general wording of its kind.
std::string glossary_xml_message(const xml::GlossaryXmlErrorKind& e) {
  using K = xml::GlossaryXmlErrorKind::Kind;
  const std::string& m = e.message;
  switch (e.kind) {
    case K::InvalidUtf8: return "glossary XML is not UTF-8";
    case K::ForbiddenLiteralCharacter: return "glossary XML contains a forbidden literal XML 1.0 character";
    case K::InvalidDeclaration:
      if (m == "must begin with version") return "glossary XML declaration must begin with version";
      if (m == "attributes are invalid, duplicated, or out of order") return "invalid glossary XML declaration";
      return "invalid glossary XML declaration: " + m;
    case K::InvalidName:
      // A message that already opens with the noun reads on without a colon: "name x" gives
      // "invalid glossary XML name x", while other texts follow "invalid glossary XML: ".
      if ((starts_with(m, "qualified name ") && m.size() > 14) || (starts_with(m, "name ") && m.size() > 4))
        return "invalid glossary XML " + m;
      return "invalid glossary XML: " + m;
    case K::InvalidNamespace:
      if (m == "invalid namespace declaration") return "glossary XML contains an invalid namespace declaration";
      if (m == "element uses the reserved xmlns prefix") return "glossary XML element uses the reserved xmlns prefix";
      return "glossary XML uses an unbound namespace prefix";
    case K::DuplicateExpandedAttribute: return "glossary XML element has duplicate expanded-name attributes";
    case K::InvalidReference:
      if (m == "attribute contains a literal less-than sign")
        return "glossary XML attribute contains a literal less-than sign";
      if (m == "character reference is not legal in XML 1.0")
        return "glossary character reference is not legal in XML 1.0";
      // "undeclared entity reference foo" becomes "undeclared glossary XML entity reference foo".
      if (starts_with(m, "undeclared entity reference "))
        return replace_all(m, "undeclared entity reference ", "undeclared glossary XML entity reference ");
      return "invalid glossary XML: " + m;
    case K::InvalidProcessingInstruction:
      if (m == "reserved XML target") return "reserved glossary XML processing instruction";
      if (starts_with(m, "name ")) return "invalid glossary XML " + m;
      return "invalid glossary XML processing instruction: " + m;
    case K::InvalidComment: return "invalid glossary XML comment: " + m;
  }
  return "invalid glossary XML";
}

// Evaluates the digits and compares the resulting code point, so "#32", "#x20" and "#x0020" are
// all accepted: for "#x20", v goes 2, then 2 * 16 + 0 = 32.
bool is_whitespace_character_reference(std::string_view name) {
  // Named entities such as "amp" and a bare "#" end here.
  if (name.size() < 2 || name[0] != '#') return false;
  // Only a lower-case x introduces hexadecimal in XML; "#X20" is read as decimal and fails at the
  // X.
  const bool hex = name[1] == 'x';
  std::string_view digits = name.substr(hex ? 2 : 1);
  // Eight digits are the most that fit v in either base: FFFFFFFF just fills 32 bits, so the sum
  // below cannot wrap.
  if (digits.empty() || digits.size() > 8) return false;
  uint32_t v = 0;
  for (char c : digits) {
    uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      d = static_cast<uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      d = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
    v = v * (hex ? 16 : 10) + d;
  }
  return v == 0x9 || v == 0xA || v == 0xD || v == 0x20;
}

// Text is judged by `element_only` alone. A caller that wants to refuse text outside the root must
// therefore pass `element_only` as true there, since `outside_root` affects only CDATA and
// references.
Result<void, xml::OxmlError> check_glossary_character_content(const xml::Event& ev, bool element_only,
                                                              bool outside_root) {
  switch (ev.kind) {
    case xml::EventKind::Text:
      if (element_only && !is_blank(ev.content))
        return Err(detail::invalid_value("non-whitespace text in glossary element-only content"));
      break;
    case xml::EventKind::CData:
      if (outside_root || (element_only && !is_blank(ev.content)))
        return Err(detail::invalid_value("character data in glossary element-only content"));
      break;
    case xml::EventKind::Reference:
      if (outside_root || (element_only && !is_whitespace_character_reference(ev.content)))
        return Err(detail::invalid_value("character reference in glossary element-only content"));
      break;
    default:
      break;
  }
  return Ok{};
}

Result<void, xml::OxmlError> check_glossary_xml(std::string_view bytes) {
  // Runs before the scan so that malformed input is reported in the glossary's wording rather than
  // as a reader error.
  if (auto r = xml::check_xml_well_formed(bytes); !r.ok())
    return Err(detail::invalid_value(glossary_xml_message(r.error())));
  xml::NsReader reader(bytes);
  std::vector<bool> element_only;  // one entry per open start tag
  bool first = true, declaration_seen = false;
  // `first` is cleared after each event, so it is true for the very first one only.
  for (;; first = false) {
    auto next = reader.next();
    if (!next.ok()) return Err(xml::OxmlError::xml(std::move(next).error()));
    const xml::Event& ev = *next;
    // Only the innermost open element counts: inside w:docPart text is refused, but inside a
    // w:docPartBody nested in it the top entry is false and text passes.
    const bool restricted = !element_only.empty() && element_only.back();
    switch (ev.kind) {
      case xml::EventKind::Eof:
        return Ok{};
      case xml::EventKind::Start: {
        // The name is resolved to its namespace, so the rule holds under any prefix bound to the
        // Word namespace and ignores equal local names from other vocabularies.
        const xml::ResolvedName n = reader.resolve_element(ev.name);
        bool only = false;
        if (n.ns.is(kWordMainNamespace))
          for (std::string_view e : kElementOnly) only = only || xml::local_name(ev.name) == e;
        // Pushed for every start tag, foreign ones too, so that the pop at each end tag removes
        // the matching entry.
        element_only.push_back(only);
        break;
      }
      case xml::EventKind::End:
        if (!element_only.empty()) element_only.pop_back();
        break;
      case xml::EventKind::Text:
      case xml::EventKind::CData:
      case xml::EventKind::Reference:
        // Outside the root is left to the structural pass of the reader.
        TAVRO_TRY(check_glossary_character_content(ev, restricted, false));
        break;
      case xml::EventKind::Decl:
        // Any event ahead of the declaration, even a comment, makes it misplaced.
        if (!first || declaration_seen)
          return Err(detail::invalid_value("misplaced or duplicate glossary XML declaration"));
        declaration_seen = true;
        break;
      case xml::EventKind::DocType:
        return Err(detail::invalid_value("glossary XML cannot contain a document type"));
      // An empty element has no content and no end event, so nothing is pushed for it.
      case xml::EventKind::Empty:
      case xml::EventKind::Comment:
      case xml::EventKind::Pi:
        break;
    }
  }
}

}  // namespace tavro::oxml
