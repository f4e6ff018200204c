// Tested by tests/cpp/document/merge/owner_event_strings_test.cpp.
//
// One pull pass with a stack of scopes; each tag's canonical attribute names and
// name=value texts are sorted byte-wise so attribute order does not count either.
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

void add(OwnerEventStrings& out, std::string shape, std::string content) {
  out.shape.push_back(std::move(shape));
  out.content.push_back(std::move(content));
}

}  // namespace

Result<OwnerEventStrings, MergeError> logical_owner_event_strings(std::string_view xml,
                                                                  const NamespaceScope& scope,
                                                                  const NamespaceScope& extra) {
  std::vector<NamespaceScope> scopes;
  scopes.push_back(scope);
  scopes.back().insert(scopes.back().end(), extra.begin(), extra.end());
  OwnerEventStrings out;

  xml::Reader reader(xml);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev,
                           detail::next_merge_event(reader, "invalid logical owner XML"));
    switch (ev.kind) {
      case xml::EventKind::Eof:
        return out;
      case xml::EventKind::Start:
      case xml::EventKind::Empty: {
        NamespaceScope element_scope = scopes.back();
        TAVRO_TRY(collect_namespace_declarations(ev.content, element_scope));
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
              names.push_back(std::move(name));
              return Ok{};
            },
            attribute_error));
        std::sort(names.begin(), names.end());
        std::sort(pairs.begin(), pairs.end());
        add(out, "start:" + element + ":[" + join(names) + "]",
            "start:" + element + ":[" + join(pairs) + "]");
        if (ev.is_empty()) {
          add(out, "end:" + element, "end:" + element);
        } else {
          scopes.push_back(std::move(element_scope));
        }
        break;
      }
      case xml::EventKind::End: {
        TAVRO_ASSIGN_OR_RETURN(std::string element,
                               canonical_xml_name(ev.name, scopes.back(), /*is_element=*/true));
        add(out, "end:" + element, "end:" + element);
        if (scopes.size() > 1) scopes.pop_back();
        break;
      }
      case xml::EventKind::Text:
        if (holds_non_blank(ev.content)) add(out, "text", "text:" + utf8_lossy(ev.content));
        break;
      case xml::EventKind::CData:
        add(out, "cdata", "cdata:" + utf8_lossy(ev.content));
        break;
      case xml::EventKind::Comment:
        add(out, "comment", "comment:" + utf8_lossy(ev.content));
        break;
      case xml::EventKind::Decl:
        break;
      case xml::EventKind::Pi:
        add(out, "processing-instruction", "processing-instruction:" + utf8_lossy(ev.content));
        break;
      case xml::EventKind::DocType:
        break;
      case xml::EventKind::Reference:
        add(out, "reference", "reference:" + utf8_lossy(ev.content));
        break;
    }
  }
}

}  // namespace tavro::document
