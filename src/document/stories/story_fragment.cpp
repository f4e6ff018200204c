// Tested by tests/cpp/document/stories/story_items_test.cpp.
#include "document/stories/story_fragment.h"

#include "xml/writer.h"

namespace tavro::document {

ScopeTracker::ScopeTracker() { stack_.push_back(std::make_shared<const NamespaceBindings>()); }

ScopeTracker::ScopeTracker(SharedBindings initial) {
  stack_.push_back(initial ? std::move(initial) : std::make_shared<const NamespaceBindings>());
}

Result<void, DocumentError> ScopeTracker::enter(const xml::Event& start) {
  if (start.raw_attributes().find("xmlns") == std::string_view::npos) {
    stack_.push_back(stack_.back());
    return Ok{};
  }
  NamespaceBindings scope = *stack_.back();
  TAVRO_TRY(read_scope_namespace_declarations(scope, start.content));
  stack_.push_back(std::make_shared<const NamespaceBindings>(std::move(scope)));
  return Ok{};
}

StoryFragment make_story_fragment(std::string_view part_xml, size_t from, size_t to,
                                  const NamespaceBindings& bindings) {
  StoryFragment out;
  out.from = from;
  out.xml = "<tavro-fragment";
  for (const auto& [prefix, uri] : bindings) {
    // xml is predefined, and a prefix cannot be bound to nothing: left undeclared it
    // resolves to no namespace, as an undeclaration would.
    if (prefix == "xml" || (!prefix.empty() && uri.empty())) continue;
    out.xml += prefix.empty() ? " xmlns=\"" : " xmlns:";
    if (!prefix.empty()) {
      out.xml += prefix;
      out.xml += "=\"";
    }
    xml::append_escaped_attribute(out.xml, uri);
    out.xml += '"';
  }
  out.xml += '>';
  out.content_start = out.xml.size();
  if (from < to && to <= part_xml.size()) out.xml.append(part_xml.substr(from, to - from));
  return out;
}

}  // namespace tavro::document
