// Tested by tests/cpp/oxml/body/fragment_readers_test.cpp.
#include "oxml/body/fragment_readers.h"

#include <utility>

#include "core/parse_int.h"
#include "core/utf8.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/start_tag_attributes.h"
#include "xml/attributes.h"
#include "xml/reader.h"
#include "xml/unescape.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

// The five characters that count as white space in content tests (XML white space and
// form feed).
constexpr bool is_content_space(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Going byte by byte is enough for UTF-8: the bytes of a multi-byte character are all 0x80 or
// above, so none can equal one of the five. The cast keeps such a byte from becoming a negative
// value where char is signed. Empty text gives true.
bool only_content_space(std::string_view text) {
  for (char c : text)
    if (!is_content_space(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

Result<CT_R, xml::OxmlError> parse_run_fragment(std::string_view bytes, const WordPrefixScope& scope) {
  xml::Reader reader(bytes);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return Err(detail::missing_element("w:r"));
    if (!ev.is_start() || xml::local_name(ev.name) != "r") continue;
    // The tag's own declarations must be in the scope first: the run's attributes and its content
    // may use prefixes that this very tag binds.
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope inner, extend_namespace_scope(ev.content, scope));
    TAVRO_ASSIGN_OR_RETURN(StartTagAttributes attributes, collect_start_tag_attribute_list(ev.content, inner, {}));
    // The reader stands just past the start tag, so the run's content is read on from there with
    // the same reader; the attributes come from the tag and are attached afterwards.
    TAVRO_ASSIGN_OR_RETURN(CT_R run, read_run(reader, inner));
    run.extra_attributes = std::move(attributes);  // at the size read, as a paragraph's
    return run;
  }
}

bool is_attribute_in_namespace(std::string_view qname, std::string_view local,
                               std::string_view namespace_uri, const WordPrefixScope& scope) {
  const size_t colon = qname.find(':');
  // The split is at the first colon, so for "a:b:c" the local part compared is "b:c".
  if (colon == std::string_view::npos || qname.substr(colon + 1) != local) return false;
  const std::string_view prefix = qname.substr(0, colon);
  for (const std::string& entry : scope) {
    const std::optional<BindingRecordParts> record = split_binding_record(entry);
    if (!record || record->prefix != prefix) continue;
    // A record for the prefix settles the matter even when its namespace differs. With "w" bound
    // to another namespace, the main namespace gives false here and never reaches the fallback
    // below.
    return record->uri == namespace_uri;
  }
  return namespace_uri == kWordMainNamespace && detail::is_word_prefix(prefix, scope);
}

Result<int32_t, xml::OxmlError> require_word_id_attribute(std::string_view tag, const WordPrefixScope& scope) {
  // Unlike the property readers, the value is only unescaped (an unescaping error is
  // Xml) and then parsed; the walk stops at the first id.
  std::optional<int32_t> id;
  // The callback returns true to go on to the next attribute and false to stop; an error it
  // returns ends the function through TAVRO_TRY.
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& a) -> Result<bool, xml::OxmlError> {
    if (!is_word_attribute(a.name, "id", scope)) return true;
    auto value = xml::unescape(a.value);
    if (!value) return Err(xml::OxmlError::xml(std::move(value).error()));
    auto parsed = parse_int<int32_t>(*value);
    if (!parsed) return Err(xml::OxmlError(parsed.error()));
    id = *parsed;
    return false;
  }));
  if (!id) return Err(detail::missing_element("id attribute"));
  return *id;
}

// One flag replaces a depth count, because the first child met ends the scan. For "<a> <b/></a>"
// the start of a sets `inside`, the space passes, and the empty b returns true; "<a/>" alone
// returns false.
bool body_fragment_has_child_content(std::string_view bytes) {
  xml::Reader reader(bytes);
  bool inside = false;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return false;
    switch (ev->kind) {
      case xml::EventKind::Eof: return false;
      case xml::EventKind::Start:
        if (inside) return true;
        inside = true;
        break;
      case xml::EventKind::Empty:
        return inside;  // a child, or an empty-element root
      case xml::EventKind::End:
        if (inside) return false;  // the root's end tag: nothing met inside
        break;
      case xml::EventKind::Text:
      case xml::EventKind::CData:
        // References arrive as events of their own, so text is tested as it stands, without
        // unescaping.
        if (inside && !only_content_space(ev->content)) return true;
        break;
      case xml::EventKind::Reference: {
        if (!inside) break;
        const std::string_view name = ev->content;
        // Predefined entities count too: "&amp;" returns true here, whereas "&#32;" goes on to be
        // decoded, found to be a space and passed over.
        if (name.empty() || name.front() != '#') return true;  // an entity reference
        const std::optional<char32_t> c = xml::parse_char_ref(name);
        if (!c) return false;
        if (!is_content_space(*c)) return true;
        break;
      }
      case xml::EventKind::Comment:
      case xml::EventKind::Decl:
      case xml::EventKind::Pi:
      case xml::EventKind::DocType:
        break;
    }
  }
}

bool is_revision_wrapper_name(std::string_view qname, const WordPrefixScope& scope) {
  for (std::string_view local : {"ins", "del", "moveFrom", "moveTo"})
    if (is_word_qname(qname, local, scope)) return true;
  return false;
}

std::string serialize_single_event(const xml::Event& event) {
  std::string out;
  xml::Writer writer(out);
  writer.write(event);
  return out;
}

std::optional<std::string> find_retained_start_attribute(std::string_view tag, std::string_view local,
                                                         const WordPrefixScope& scope) {
  // Lenient: a malformed attribute ends the search with nothing.
  xml::Attributes attrs(tag, /*check_duplicates=*/false);
  std::optional<std::string> found;
  // The result is dropped on purpose: `found` is set only at a match, which also ends the walk, so
  // an error before one leaves it empty.
  static_cast<void>(xml::for_each_attribute(attrs, [&](const xml::Attribute& a) {
    if (!is_word_attribute(a.name, local, scope)) return true;
    auto value = xml::unescape(a.value);
    if (value && is_valid_utf8(*value)) found = std::move(value).value();
    // The walk stops even when the value was rejected, so a later attribute of the same name is
    // not tried in its place.
    return false;
  }));
  return found;
}

std::string unescaped_event_text(std::string_view bytes) {
  if (!is_valid_utf8(bytes)) return std::string();
  auto decoded = xml::unescape(bytes);
  // One unresolved reference keeps the whole text raw, so resolvable ones beside it stay escaped
  // as well.
  if (!decoded) return std::string(bytes);
  return std::move(decoded).value();
}

}  // namespace tavro::oxml
