// A compact dump of reader events for tests: "start(a b='1') text(x) end(a) eof".
#ifndef TAVRO_TESTS_SUPPORT_EVENT_DUMP_H_
#define TAVRO_TESTS_SUPPORT_EVENT_DUMP_H_

#include <string>
#include <string_view>

#include "xml/reader.h"

namespace tavro::xml::testing {

// Reads to the end (or the first error) and dumps every event; an error shows as
// "error(<text>)". `configure` may change settings before reading.
inline std::string dump_events(Reader& r) {
  std::string out;
  for (;;) {
    auto ev = r.next();
    if (!out.empty()) out += ' ';
    if (!ev) {
      out += "error(" + ev.error().to_string() + ")";
      return out;
    }
    out += event_kind_name(ev->kind);
    if (ev->is_eof()) return out;
    out += '(';
    out += ev->content;
    out += ')';
  }
}

inline std::string dump_events(std::string_view input, ReaderSettings s = {}) {
  Reader r(input, s);
  return dump_events(r);
}

}  // namespace tavro::xml::testing

#endif  // TAVRO_TESTS_SUPPORT_EVENT_DUMP_H_
