// Tested by tests/cpp/document/stories/story_items_test.cpp.
#include "document/stories/story_fragment.h"

#include "core/str_cat.h"
#include "xml/writer.h"

namespace tavro::document {

// Tracks which namespace bindings are in force as a walk moves through a part, and turns a byte
// range of that part into XML that can be read alone. ScopeTracker pushes one shared map per
// entered tag and keeps its bottom entry, so current() is valid at any time.
// story_fragment_in_scope checks the range and supplies missing bindings, make_story_fragment
// writes them into a wrapper tag, and FragmentReader skips that wrapper.
ScopeTracker::ScopeTracker() { stack_.push_back(std::make_shared<const NamespaceBindings>()); }

ScopeTracker::ScopeTracker(SharedBindings initial) {
  stack_.push_back(initial ? std::move(initial) : std::make_shared<const NamespaceBindings>());
}

Result<void, DocumentError> ScopeTracker::enter(const xml::Event& start) {
  // A plain substring search suffices: a chance match inside a value costs one map copy, while a
  // tag without the text cannot declare anything.
  if (start.raw_attributes().find("xmlns") == std::string_view::npos) {
    stack_.push_back(stack_.back());
    return Ok{};
  }
  NamespaceBindings scope = *stack_.back();
  TAVRO_TRY(read_scope_namespace_declarations(scope, start.content));
  // Pushed only once parsing has succeeded, so a failed enter leaves the stack as it was.
  stack_.push_back(std::make_shared<const NamespaceBindings>(std::move(scope)));
  return Ok{};
}

StoryFragment make_story_fragment(std::string_view part_xml, size_t from, size_t to, SharedBindings scope) {
  StoryFragment out;
  out.from = from;
  out.scope = scope ? std::move(scope) : std::make_shared<const NamespaceBindings>();
  const NamespaceBindings& bindings = *out.scope;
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
  // A range that is empty or out of bounds leaves the wrapper tag alone, which reads as no
  // content.
  if (from < to && to <= part_xml.size()) out.xml.append(part_xml.substr(from, to - from));
  return out;
}

Result<StoryFragment, DocumentError> story_fragment_in_scope(std::string_view part_xml, size_t from, size_t to,
                                                            SharedBindings scope) {
  if (from > to || to > part_xml.size()) return Err(DocumentError::other("story element lies outside its source part"));
  if (!scope) {
    TAVRO_ASSIGN_OR_RETURN(NamespaceBindings found, story_item_namespace_scope(part_xml, from));
    scope = std::make_shared<const NamespaceBindings>(std::move(found));
  }
  return make_story_fragment(part_xml, from, to, std::move(scope));
}

xml::ReaderSettings story_reader_settings() {
  xml::ReaderSettings settings;
  settings.check_end_names = false;
  return settings;
}

FragmentReader::FragmentReader(const StoryFragment& fragment, std::string_view failure)
    : reader_(fragment.xml, story_reader_settings()), content_start_(fragment.content_start), failure_(failure) {}

Result<xml::Event, DocumentError> FragmentReader::next() {
  for (;;) {
    auto next = reader_.next();
    if (!next) return Err(DocumentError::other(str_cat({failure_, next.error().to_string()})));
    // Events are dropped until one begins exactly at content_start; from then on started_ lets
    // everything through.
    if (started_ || next->is_eof() || next->begin == content_start_) {
      started_ = true;
      return *next;
    }
  }
}

}  // namespace tavro::document
