// Names of event kinds.
// Tested by tests/cpp/xml/reader_test.cpp.
#include "xml/event.h"

namespace tavro::xml {

// Maps each event kind to a fixed lower-case word; the views point at string literals, so they
// stay valid for the whole run.
std::string_view event_kind_name(EventKind k) {
  switch (k) {
    case EventKind::Start: return "start";
    case EventKind::End: return "end";
    case EventKind::Empty: return "empty";
    case EventKind::Text: return "text";
    case EventKind::CData: return "cdata";
    case EventKind::Comment: return "comment";
    case EventKind::Decl: return "decl";
    case EventKind::Pi: return "pi";
    case EventKind::DocType: return "doctype";
    case EventKind::Reference: return "reference";
    case EventKind::Eof: return "eof";
  }
  // A value outside the enumerators gives an empty view.
  return {};
}

}  // namespace tavro::xml
