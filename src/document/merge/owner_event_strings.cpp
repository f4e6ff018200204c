// Tested by tests/cpp/document/merge/owner_event_strings_test.cpp.
//
// One pull pass with a stack of scopes; each tag's canonical attribute names and
// name=value texts are sorted byte-wise so attribute order does not count either. An
// element that declares nothing reads in its parent's scope, so a scope is copied only
// for the elements that declare something, and dropped again at their end.
#include "document/merge/owner_event_strings.h"

#include <algorithm>
#include <utility>

#include "core/utf8.h"
#include "document/merge/detail/merge_events.h"
#include "xml/attributes.h"
#include "xml/unescape.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::document {
namespace {

std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += ',';
    out += items[i];
  }
  return out;
}

bool holds_non_blank(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return true;
  return false;
}

// Both lists, as logical_owner_event_strings gives them.
struct BothLists {
  static constexpr bool kShapes = true;
  OwnerEventStrings out;
  void add(std::string shape, std::string content) {
    out.shape.push_back(std::move(shape));
    out.content.push_back(std::move(content));
  }
  OwnerEventStrings take() { return std::move(out); }
};

// The content list alone, joined as logical_owner_content_marker gives it: no shape
// string is built.
struct ContentMarker {
  static constexpr bool kShapes = false;
  std::string out;
  void add(const std::string&, const std::string& content) {
    out += std::to_string(content.size());
    out += ':';
    out += content;
  }
  std::string take() { return std::move(out); }
};

// One pass over `xml` handing each significant event's strings to `sink` (the shape
// left empty where the sink keeps none).
template <class Sink>
Result<decltype(std::declval<Sink&>().take()), MergeError> read_owner_events(std::string_view xml,
                                                                             const NamespaceScope& scope,
                                                                             const NamespaceScope& extra,
                                                                             Sink& sink) {
  constexpr bool kShapes = Sink::kShapes;
  const auto add = [&sink](std::string shape, std::string content) { sink.add(std::move(shape), std::move(content)); };
  // The scopes of the open elements that declare something, outermost first, above the
  // starting scope; each open element notes whether it added one.
  std::vector<NamespaceScope> scopes;
  scopes.push_back(scope);
  scopes.back().insert(scopes.back().end(), extra.begin(), extra.end());
  std::vector<bool> declared{false};

  xml::Reader reader(xml);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev,
                           detail::next_merge_event(reader, "invalid logical owner XML"));
    switch (ev.kind) {
      case xml::EventKind::Eof:
        return sink.take();
      case xml::EventKind::Start:
      case xml::EventKind::Empty: {
        // The tag's declarations applied to a copy of the scope, as
        // collect_namespace_declarations applies them (a repeated name fails the tag).
        TAVRO_ASSIGN_OR_RETURN(const NamespaceScope own, namespace_declarations_of_start_tag(ev.content));
        if (!own.empty()) {
          NamespaceScope with_own = scopes.back();
          for (const NamespaceDeclaration& d : own) {
            std::erase_if(with_own, [&](const NamespaceDeclaration& e) { return e.name == d.name; });
            with_own.push_back(d);
          }
          scopes.push_back(std::move(with_own));
        }
        const NamespaceScope& element_scope = scopes.back();
        TAVRO_ASSIGN_OR_RETURN(std::string element,
                               canonical_xml_name(ev.name, element_scope, /*is_element=*/true));
        std::vector<std::string> names;
        std::vector<std::string> pairs;
        const auto attribute_error = [](const xml::Error& e) {
          return MergeError::other("invalid logical owner attribute: " + e.to_string());
        };
        xml::Attributes attrs(ev, /*check_duplicates=*/false);
        TAVRO_TRY(xml::for_each_attribute(
            attrs,
            [&](const xml::Attribute& attr) -> Result<void, MergeError> {
              if (is_namespace_declaration_name(attr.name)) return Ok{};
              TAVRO_ASSIGN_OR_RETURN(std::string name,
                                     canonical_xml_name(attr.name, element_scope, /*is_element=*/false));
              auto value = xml::unescape(attr.value);
              if (!value) return Err(attribute_error(value.error()));
              pairs.push_back(name + "=" + *value);
              if constexpr (kShapes) names.push_back(std::move(name));
              return Ok{};
            },
            attribute_error));
        std::sort(pairs.begin(), pairs.end());
        std::string shape;
        if constexpr (kShapes) {
          std::sort(names.begin(), names.end());
          shape = "start:" + element + ":[" + join(names) + "]";
        }
        add(std::move(shape), "start:" + element + ":[" + join(pairs) + "]");
        if (ev.is_empty()) {
          add(kShapes ? "end:" + element : std::string(), "end:" + element);
          if (!own.empty()) scopes.pop_back();
        } else {
          declared.push_back(!own.empty());
        }
        break;
      }
      case xml::EventKind::End: {
        TAVRO_ASSIGN_OR_RETURN(std::string element,
                               canonical_xml_name(ev.name, scopes.back(), /*is_element=*/true));
        add(kShapes ? "end:" + element : std::string(), "end:" + element);
        if (declared.size() > 1) {
          if (declared.back()) scopes.pop_back();
          declared.pop_back();
        }
        break;
      }
      case xml::EventKind::Text:
        if (holds_non_blank(ev.content)) add(kShapes ? "text" : "", "text:" + utf8_lossy(ev.content));
        break;
      case xml::EventKind::CData:
        add(kShapes ? "cdata" : "", "cdata:" + utf8_lossy(ev.content));
        break;
      case xml::EventKind::Comment:
        add(kShapes ? "comment" : "", "comment:" + utf8_lossy(ev.content));
        break;
      case xml::EventKind::Decl:
        break;
      case xml::EventKind::Pi:
        add(kShapes ? "processing-instruction" : "", "processing-instruction:" + utf8_lossy(ev.content));
        break;
      case xml::EventKind::DocType:
        break;
      case xml::EventKind::Reference:
        add(kShapes ? "reference" : "", "reference:" + utf8_lossy(ev.content));
        break;
    }
  }
}

}  // namespace

Result<OwnerEventStrings, MergeError> logical_owner_event_strings(std::string_view xml,
                                                                  const NamespaceScope& scope,
                                                                  const NamespaceScope& extra) {
  BothLists sink;
  return read_owner_events(xml, scope, extra, sink);
}

Result<std::string, MergeError> logical_owner_content_marker(std::string_view xml, const NamespaceScope& scope) {
  ContentMarker sink;
  return read_owner_events(xml, scope, {}, sink);
}

}  // namespace tavro::document
