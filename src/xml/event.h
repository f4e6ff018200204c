// The events of the XML pull reader and the name helpers that go with them.
// Tested by tests/cpp/xml/reader_test.cpp.
//
// An event is a view: `content` and `name` point into the reader's input and stay
// valid while the input buffer lives (not merely until the next read).
#ifndef TAVRO_XML_EVENT_H_
#define TAVRO_XML_EVENT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavro::xml {

enum class EventKind : uint8_t {
  Start,      // <content>           content: the raw tag, name and attributes as written
  End,        // </content>          content: the name, whitespace before '>' dropped
  Empty,      // <content/>          content: the raw tag, any whitespace before "/>" kept
  Text,       // content             raw text, escapes as written; never holds '&' or '<'
  CData,      // <![CDATA[content]]>
  Comment,    // <!--content-->
  Decl,       // <?content?>         content begins "xml" followed by whitespace or nothing
  Pi,         // <?content?>         any other processing instruction
  DocType,    // <!DOCTYPE content>  content: from the first byte after the blanks
  Reference,  // &content;           an entity or character reference, unexpanded
  Eof,        // end of input
};

// The name of an event kind for dumps and messages ("start", "end", ...).
std::string_view event_kind_name(EventKind k);

struct Event {
  EventKind kind = EventKind::Eof;
  std::string_view content;  // see EventKind
  std::string_view name;     // Start, Empty: content up to its first whitespace; End: content
  size_t begin = 0;          // byte offset of the event's first byte in the input
  size_t end = 0;            // byte offset just after the event

  bool is_start() const { return kind == EventKind::Start; }
  bool is_end() const { return kind == EventKind::End; }
  bool is_empty() const { return kind == EventKind::Empty; }
  bool is_eof() const { return kind == EventKind::Eof; }
  // Start or Empty: the events that carry attributes.
  bool is_tag() const { return kind == EventKind::Start || kind == EventKind::Empty; }
  // The raw attribute part of a Start or Empty tag: content after the name.
  std::string_view raw_attributes() const { return content.substr(name.size()); }
};

// XML white space: space, tab, line feed, carriage return.
constexpr bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A Text event of XML white space only (or empty): the layout between children, which
// readers that rewrite a container pass over. Linear in the text.
constexpr bool is_blank_text(const Event& ev) {
  if (ev.kind != EventKind::Text) return false;
  for (const char c : ev.content)
    if (!is_xml_space(c)) return false;
  return true;
}

// The bytes after the first colon of a qualified name, or the whole name.
//   local_name("w:p") == "p"; local_name("a:b:c") == "b:c"; local_name("p") == "p"
constexpr std::string_view local_name(std::string_view qname) {
  const size_t colon = qname.find(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}
// The bytes before the first colon, or empty when there is none.
constexpr std::string_view name_prefix(std::string_view qname) {
  const size_t colon = qname.find(':');
  return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}
// Byte-exact comparison of the local part of `qname` with `local`.
constexpr bool local_name_matches(std::string_view qname, std::string_view local) {
  return local_name(qname) == local;
}

}  // namespace tavro::xml

#endif  // TAVRO_XML_EVENT_H_
