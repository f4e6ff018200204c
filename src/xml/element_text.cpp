// Tested by tests/cpp/xml/element_text_test.cpp.
#include "xml/element_text.h"

#include "core/utf8.h"
#include "xml/unescape.h"

namespace tavro::xml {

// Pulls events from the reader and appends their character data until a depth counter, starting at
// 1 for the start tag already consumed, falls to zero. Reference events go through
// reference_event_text. The trim settings belong to the reader, so every exit from the loop falls
// through to the lines that restore them.
std::string read_element_text(Reader& reader, std::string_view qname) {
  ReaderSettings& settings = reader.settings();
  const bool trim_start = settings.trim_text_start;
  const bool trim_end = settings.trim_text_end;
  settings.trim_text_start = false;
  settings.trim_text_end = false;
  std::string text;
  size_t depth = 1;
  Event ev;  // each event is read into it, not into a result made for it
  for (bool done = false; !done;) {
    if (reader.next_into(ev) != nullptr) break;
    switch (ev.kind) {
      case EventKind::Start:
        if (ev.name == qname) ++depth;
        break;
      case EventKind::End:
        // The name is tested first, so other end tags leave depth alone: in <t>a<t>b</t>c</t> it
        // runs 1, 2, 1, 0 and the text is "abc".
        if (ev.content == qname && --depth == 0) done = true;
        break;
      case EventKind::Text:
      case EventKind::CData:
        if (is_valid_utf8(ev.content)) text.append(ev.content);
        break;
      case EventKind::Reference:
        text.append(reference_event_text(ev));
        break;
      case EventKind::Eof:
        done = true;
        break;
      case EventKind::Empty:
      case EventKind::Comment:
      case EventKind::Decl:
      case EventKind::Pi:
      case EventKind::DocType:
        break;
    }
  }
  settings.trim_text_start = trim_start;
  settings.trim_text_end = trim_end;
  return text;
}

std::string reference_event_text(const Event& reference) {
  const std::string_view name = reference.content;
  if (!is_valid_utf8(name)) return {};
  std::string text;
  if (append_reference(name, text)) return text;
  text.clear();
  // Room for the name plus '&' and ';': "nbsp" needs 6 bytes.
  text.reserve(name.size() + 2);
  text.push_back('&');
  text.append(name);
  text.push_back(';');
  return text;
}

}  // namespace tavro::xml
