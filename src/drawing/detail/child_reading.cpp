// Tested through the readers (tests/cpp/drawing/fill_test.cpp, line_test.cpp, ...).
#include "drawing/detail/child_reading.h"

#include "core/str_cat.h"
#include "core/utf8.h"
#include "xml/capture.h"

namespace tavro::drawing::detail {

// Steps a pull reader through the children of one container and keeps unmodelled ones as raw XML.
// A caller loops on next_child until it returns the container's end tag or Eof. No depth is
// tracked, so a Start child must be consumed with its whole subtree, as retain_child does, before
// the next call; otherwise a nested end tag of the same local name would end the loop early.
Result<xml::Event, xml::OxmlError> next_child(xml::Reader& reader, std::string_view local) {
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    switch (ev.kind) {
      case xml::EventKind::Start:
      case xml::EventKind::Empty:
      case xml::EventKind::Eof:
        return ev;
      case xml::EventKind::End:
        if (xml::local_name(ev.name) == local) return ev;
        continue;
      default:
        continue;
    }
  }
}

Result<std::string, xml::OxmlError> child_xml(xml::Reader& reader, const xml::Event& child) {
  if (child.is_empty()) return xml::serialize_empty_element(child.content);
  return xml::capture_element_as_raw_xml(reader, child);
}

Result<void, xml::OxmlError> retain_child(xml::Reader& reader, const xml::Event& child,
                                          std::vector<RetainedChild>& list, uint32_t position) {
  // The capture comes first, so a failure returns with the list unchanged.
  TAVRO_ASSIGN_OR_RETURN(std::string raw, child_xml(reader, child));
  list.push_back({std::move(raw), position});
  return Ok{};
}

Result<xml::Event, xml::OxmlError> first_tag(xml::Reader& reader) {
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    if (ev.is_tag() || ev.is_eof()) return ev;
  }
}

bool is_plain_element(std::string_view captured) {
  xml::Reader reader(captured);
  auto first = reader.next();
  if (!first || !first->is_start()) return false;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return false;
    switch (ev->kind) {
      case xml::EventKind::Text:
      case xml::EventKind::CData:
        for (char ch : ev->content)
          if (!xml::is_xml_space(ch)) return false;
        continue;
      case xml::EventKind::Comment:
      case xml::EventKind::Pi:
        continue;
      // A nested tag has already given false through the default case, so this end tag is the
      // element's own, and only the end of input may follow it.
      case xml::EventKind::End: {
        auto after = reader.next();
        return after && after->is_eof();
      }
      default:
        return false;
    }
  }
}

std::string closing_text(std::string_view local) { return str_cat({"closing a:", utf8_lossy(local)}); }

}  // namespace tavro::drawing::detail
