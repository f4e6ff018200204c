// The child walk of a container element that the model readers share: the events after
// the container's start tag, each start or empty-element child handed on with its own
// scope, up to the container's end tag or the end of the input. Internal to src/oxml;
// tested through the body, property, section and table reader tests.
//
// The rules that differ between containers stay with each reader: which end tag ends
// the walk (a Word name, a local name, or any end tag where every child with content
// is consumed whole), how a child's scope is built (extend_namespace_scope, or
// collect_word_namespace_prefixes where the reader keeps no binding records), what an
// event other than a tag does, and whether the end of input is an error.
//
// Linear in the events read; each child is handed on once and may consume its subtree.
#ifndef TAVRO_OXML_COMMON_DETAIL_CHILD_WALK_H_
#define TAVRO_OXML_COMMON_DETAIL_CHILD_WALK_H_

#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/detail/tag_attribute_memo.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml::detail {

// Where a child walk stopped.
enum class ChildWalkEnd { EndTag, Eof };

// Which events a child walk reads: all of them, or all but the blank text that runs to
// markup or to the end of input (xml::Reader::next_past_layout_into), for the body's
// containers, which drop the text between their children: a body is mostly tags and the
// blank lines between them, and each blank cost an event handed up and dropped.
enum class WalkedEvents { All, PastLayout };

// The reader's error as the walks report it; out of line, as it is rare.
[[gnu::cold, gnu::noinline]] inline xml::OxmlError child_walk_reader_error(const xml::Error& e) {
  return xml::OxmlError::xml(e);
}

// Reads events until the end of input (Eof) or an end tag for which `is_end(ev)` is
// true (EndTag); other end tags are passed over. A start or empty-element tag goes to
// `on_child(ev, child_scope)`, with child_scope = `scope_of(ev.content)`; every other
// event to `on_other(ev)`. The callbacks return Result<void, xml::OxmlError>, as
// `scope_of` returns Result<WordPrefixScope, xml::OxmlError>; the first error ends the
// walk. Fails with Xml for the reader's error and with what the callbacks return.
// Past the layout, `on_other` never sees the blank text described above; everything
// else (events, errors, their order) is the same.
template <WalkedEvents kEvents = WalkedEvents::All, typename IsEnd, typename ScopeOf, typename OnChild,
          typename OnOther>
[[nodiscard]] Result<ChildWalkEnd, xml::OxmlError> walk_children(xml::Reader& reader, IsEnd&& is_end,
                                                                 ScopeOf&& scope_of, OnChild&& on_child,
                                                                 OnOther&& on_other) {
  xml::Event ev;
  for (;;) {
    const xml::Error* e =
        kEvents == WalkedEvents::PastLayout ? reader.next_past_layout_into(ev) : reader.next_into(ev);
    if (e) [[unlikely]]
      return Err(child_walk_reader_error(*e));
    if (ev.is_eof()) return ChildWalkEnd::Eof;
    if (ev.is_end()) {
      if (is_end(ev)) return ChildWalkEnd::EndTag;
      continue;
    }
    if (!ev.is_tag()) {
      TAVRO_TRY(on_other(ev));
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, scope_of(ev.content));
    TAVRO_TRY(on_child(ev, std::move(child)));
  }
}

// The same with every event other than a tag passed over (text, comments and the like
// are not kept).
template <WalkedEvents kEvents = WalkedEvents::All, typename IsEnd, typename ScopeOf, typename OnChild>
[[nodiscard]] Result<ChildWalkEnd, xml::OxmlError> walk_children(xml::Reader& reader, IsEnd&& is_end,
                                                                 ScopeOf&& scope_of, OnChild&& on_child) {
  return walk_children<kEvents>(reader, std::forward<IsEnd>(is_end), std::forward<ScopeOf>(scope_of),
                                std::forward<OnChild>(on_child),
                                [](const xml::Event&) -> Result<void, xml::OxmlError> { return Ok{}; });
}

// End tests. any_end_tag: for containers whose children with content are consumed
// whole, so that the first end tag met is the container's own.
inline bool any_end_tag(const xml::Event&) { return true; }
inline auto end_tag_named(std::string_view local) {
  return [local](const xml::Event& ev) { return xml::local_name(ev.name) == local; };
}
inline auto word_end_tag(std::string_view local, const WordPrefixScope& scope) {
  return [local, &scope](const xml::Event& ev) { return is_word_qname(ev.name, local, scope); };
}

// Child scopes: the parent's with the child's declarations applied, as a scope with
// binding records or as a plain Word prefix list.
inline auto extended_scope_of(const WordPrefixScope& parent) {
  return [&parent](std::string_view tag) { return extend_namespace_scope(tag, parent); };
}
// The same, noting in `reading` what each scope reading left for the kept attributes.
inline auto extended_scope_of(const WordPrefixScope& parent, StartTagReading& reading) {
  return [&parent, &reading](std::string_view tag) { return extend_namespace_scope(tag, parent, reading); };
}
inline auto word_prefixes_of(const WordPrefixScope& parent) {
  return [&parent](std::string_view tag) { return collect_word_namespace_prefixes(tag, parent); };
}

// A container whose start tag `tag` the reader has just delivered: its children read by
// `read_children()` (a Result<Set, xml::OxmlError>, Set having `attributes`), and the
// attributes of its own tag, none of them modelled, kept in `attributes`
// (collect_all_attributes against `scope` and `bindings`, taken before the children).
template <typename ReadChildren>
[[nodiscard]] auto read_container_with_attributes(std::string_view tag, const WordPrefixScope& scope,
                                                  const std::vector<NamespaceBinding>& bindings,
                                                  ReadChildren&& read_children) -> decltype(read_children()) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> own, collect_all_attributes(tag, scope, bindings));
  auto set = read_children();
  if (set) set->attributes = std::move(own);
  return set;
}

// The same into `set`, a fresh set filled in place by `read_children_into(set)` (a
// Result<void, xml::OxmlError>), for a set that would otherwise be moved out of a
// Result and into its container's slot. On failure `set` is partly read.
template <typename Set, typename ReadChildrenInto>
[[nodiscard]] Result<void, xml::OxmlError> read_container_with_attributes_into(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings, Set& set,
    ReadChildrenInto&& read_children_into) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> own, collect_all_attributes(tag, scope, bindings));
  TAVRO_TRY(read_children_into(set));
  set.attributes = std::move(own);
  return Ok{};
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_CHILD_WALK_H_
