// The reading steps every property reader repeats: next event with the error mapped
// (next_event.h), the Word prefix list of a child, and capturing a child as a
// completed fragment.
// Internal to src/oxml.
#ifndef TAVRO_OXML_COMMON_DETAIL_PROPERTY_XML_H_
#define TAVRO_OXML_COMMON_DETAIL_PROPERTY_XML_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/detail/next_event.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml::detail {

// A Word prefix entry (not a binding record) equal to `prefix`.
bool is_word_prefix(std::string_view prefix, const WordPrefixScope& prefixes);

// The element captured whole (the reader just delivered its start tag `start`), then
// completed with the declarations it needs from `bindings`.
[[nodiscard]] Result<std::string, xml::OxmlError> capture_completed(
    xml::Reader& reader, const xml::Event& start, const std::vector<NamespaceBinding>& bindings);

// An empty-element tag written back and completed.
[[nodiscard]] Result<std::string, xml::OxmlError> serialize_completed(
    const xml::Event& empty, const std::vector<NamespaceBinding>& bindings);

// The element the reader just delivered, kept whole and completed: an empty-element
// tag written back, or a start tag captured with its subtree.
[[nodiscard]] Result<std::string, xml::OxmlError> retain_completed(
    xml::Reader& reader, const xml::Event& ev, const std::vector<NamespaceBinding>& bindings);

// Completion of already captured bytes: `fragment` with those of `bindings` it uses
// declared; unchanged when `bindings` is empty. Errors of analyze_fragment_namespaces.
[[nodiscard]] Result<std::string, xml::OxmlError> complete_fragment(
    std::string fragment, const std::vector<NamespaceBinding>& bindings);

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_PROPERTY_XML_H_
