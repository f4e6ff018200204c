// Tested through the element readers, tests/cpp/chart/*_test.cpp.
#include "chart/detail/child_loop.h"

#include "xml/capture.h"

namespace tavro::chart::detail {

// Walks the direct children of one XML element and hands each to a callback as raw XML, in
// document order. A caller first takes the root tag from the reader, here or through
// open_named_root, and then runs a child loop on the same reader, which must stand just after that
// start tag. Both public loops share one body and differ in whether child names are resolved
// against a namespace scope. A callback's error stops the walk.
Result<std::optional<xml::Event>, ChartError> next_root_tag(xml::Reader& reader) {
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    if (ev.is_eof()) return std::optional<xml::Event>();
    if (ev.is_tag()) return std::optional<xml::Event>(ev);
  }
}

// Compares the local name alone, whatever the prefix; checking the namespace is left to the
// caller.
Result<xml::Event, ChartError> open_named_root(xml::Reader& reader, std::string_view local,
                                               std::string_view missing) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Event> root, next_root_tag(reader));
  if (!root) return Err(ChartError::missing(std::string(missing)));
  if (xml::local_name(root->name) != local) return Err(ChartError::unexpected(element_qualified_name(*root)));
  return *root;
}

namespace {

bool is_text_like(xml::EventKind k) {
  return k == xml::EventKind::Text || k == xml::EventKind::CData || k == xml::EventKind::Comment ||
         k == xml::EventKind::Pi || k == xml::EventKind::Reference;
}

// `scope` null: names are not resolved.
Result<void, ChartError> loop(xml::Reader& reader, std::string_view root_local, std::string_view display_name,
                              const NamespaceScope* scope, const ChildVisitor* child, const TextVisitor& text) {
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    // Input that ends before the root's end tag is an error, even if the children seen so far were
    // complete.
    if (ev.is_eof()) return Err(ChartError::missing_end(display_name));
    if (ev.is_tag()) {
      std::optional<std::string> local;
      if (scope != nullptr) {
        TAVRO_ASSIGN_OR_RETURN(local, chartml_local_name(ev, *scope));
      }
      std::string raw;
      if (ev.is_start()) {
        // Takes the child through its own end tag, so a nested element named like the root cannot
        // end this loop.
        TAVRO_ASSIGN_OR_RETURN(raw, xml::capture_element_as_raw_xml(reader, ev));
      } else {
        raw = xml::serialize_empty_element(ev.content);
      }
      if (child != nullptr) {
        TAVRO_TRY((*child)(local, std::move(raw)));
      } else {
        // Without a child visitor, elements and text reach the same callback, interleaved as they
        // stood.
        text(std::move(raw));
      }
    } else if (is_text_like(ev.kind)) {
      text(serialize_chart_event(ev));
    } else if (ev.is_end() && xml::local_name_matches(ev.name, root_local)) {
      return Ok{};
    }
  }
}

}  // namespace

// Not for an empty root: it has no end tag, so the loop would run to the end of input and fail.
Result<void, ChartError> read_chart_children(xml::Reader& reader, std::string_view root_local,
                                             std::string_view display_name, const NamespaceScope& scope,
                                             const ChildVisitor& child, const TextVisitor& text) {
  return loop(reader, root_local, display_name, &scope, &child, text);
}

Result<void, ChartError> read_raw_children(xml::Reader& reader, std::string_view root_local,
                                           std::string_view display_name, const TextVisitor& item) {
  return loop(reader, root_local, display_name, nullptr, nullptr, item);
}

Result<void, ChartError> visit_named_children(std::string_view raw, std::string_view root_local,
                                              std::string_view display_name, const NamespaceScope& scope,
                                              std::string_view child_local, const NamedChildVisitor& visit) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(const xml::Event root, open_named_root(reader, root_local, display_name));
  // An empty root is a success without visits.
  if (root.is_empty()) return Ok{};
  TAVRO_ASSIGN_OR_RETURN(const NamespaceScope inner, extend_namespace_scope(scope, root));
  return read_chart_children(
      reader, root_local, display_name, inner,
      [&](const std::optional<std::string>& local, std::string child) -> Result<void, ChartError> {
        // An unresolved name is an empty optional, which differs from any string, so such children
        // are skipped too.
        if (local != child_local) return Ok{};
        return visit(std::move(child), inner);
      },
      [](std::string) {});
}

}  // namespace tavro::chart::detail
