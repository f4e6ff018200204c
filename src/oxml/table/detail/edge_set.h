// The child walk of an edge set (w:tblBorders, w:tcBorders, w:tblCellMar, w:tcMar) that
// the border and margin readers share. Internal to src/oxml; tested through
// tests/cpp/oxml/table/table_borders_test.cpp and cell_margins_test.cpp.
//
// A Word child is offered to the set's own edge rule when it is an empty-element tag, or
// a start tag whose element holds nothing but white space (<w:top ...></w:top> says what
// <w:top .../> says, and kept whole it would come back after the modelled edges, out of
// schema order); a child the rule does not take, and every other child, is kept whole
// and completed in document order. Children with content are captured whole, so the
// first end tag is the set's own. Linear in the set.
#ifndef TAVRO_OXML_TABLE_DETAIL_EDGE_SET_H_
#define TAVRO_OXML_TABLE_DETAIL_EDGE_SET_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/common/detail/child_walk.h"
#include "oxml/common/detail/plain_scalar_tag.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml::detail {

// The bytes of a start or empty-element tag's content past its name (its first
// whitespace on, as xml::Event::raw_attributes gives them): all that the tag's scope
// and its attributes are read from.
inline std::string_view past_tag_name(std::string_view tag) { return tag.substr(tag_name_size(tag)); }

// `take_edge(ev, local, child_scope)` returns Result<bool, xml::OxmlError>: true when the
// edge is modelled, false to keep the child whole. `repeats(tag)`: true only for a tag
// whose bytes past its name (past_tag_name) are those of a child of this set that read
// without fault and declares nothing, so that its scope is the set's own and is not
// walked again. Fails with the reader's, the scope's, the rule's and the capture's
// errors.
template <typename TakeEdge, typename Repeats>
[[nodiscard]] Result<void, xml::OxmlError> read_edge_set(xml::Reader& reader, const WordPrefixScope& scope,
                                                         const std::vector<NamespaceBinding>& bindings,
                                                         std::vector<std::string>& extra_xml, TakeEdge&& take_edge,
                                                         Repeats&& repeats) {
  const auto scope_of = [&](std::string_view tag) -> Result<WordPrefixScope, xml::OxmlError> {
    if (repeats(tag)) return scope;
    return extend_namespace_scope(tag, scope);
  };
  TAVRO_TRY(walk_children(reader, any_end_tag, scope_of,
                          [&](const xml::Event& ev, const WordPrefixScope& child) -> Result<void, xml::OxmlError> {
                            const std::string_view local = xml::local_name(ev.name);
                            const bool word = is_word_qname(ev.name, local, child);
                            if (ev.is_empty() && word) {
                              TAVRO_ASSIGN_OR_RETURN(const bool taken, take_edge(ev, local, child));
                              if (taken) return Ok{};
                            }
                            TAVRO_ASSIGN_OR_RETURN(std::string fragment, retain_completed(reader, ev, bindings));
                            if (ev.is_start() && word) {
                              // The event's views stay valid: they point into the input.
                              TAVRO_ASSIGN_OR_RETURN(const bool blank, fragment_holds_only_white_space(fragment));
                              if (blank) {
                                TAVRO_ASSIGN_OR_RETURN(const bool taken, take_edge(ev, local, child));
                                if (taken) return Ok{};
                              }
                            }
                            extra_xml.push_back(std::move(fragment));
                            return Ok{};
                          }));
  return Ok{};
}
template <typename TakeEdge>
[[nodiscard]] Result<void, xml::OxmlError> read_edge_set(xml::Reader& reader, const WordPrefixScope& scope,
                                                         const std::vector<NamespaceBinding>& bindings,
                                                         std::vector<std::string>& extra_xml, TakeEdge&& take_edge) {
  return read_edge_set(reader, scope, bindings, extra_xml, std::forward<TakeEdge>(take_edge),
                       [](std::string_view) { return false; });
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_TABLE_DETAIL_EDGE_SET_H_
