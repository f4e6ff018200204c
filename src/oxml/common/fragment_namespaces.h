// Completing a captured fragment with the namespace declarations it relies on.
// Tested by tests/cpp/oxml/common/fragment_namespaces_test.cpp.
//
// A captured element holds only the declarations written inside it. Written back under
// a parent whose declarations differ, a prefix it uses would be unbound. The readers
// therefore store every unmodelled child completed: the declarations of the place it
// was read from that it uses and does not make itself are added to its root tag.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader, ev));
//   TAVRO_ASSIGN_OR_RETURN(raw, analyze_fragment_namespaces(
//                                   raw, collect_recorded_bindings(scope)));
//
// Cost: nothing at all for an empty binding list, one scan of the bytes for a fragment
// that can use none of the bindings (fragment_may_use_bindings); otherwise one read of the fragment,
// linear in its size (open declarations are counted per prefix, so a deep fragment
// with many declarations stays linear), and a second read up to its root tag when
// something must be added.
#ifndef TAVRO_OXML_COMMON_FRAGMENT_NAMESPACES_H_
#define TAVRO_OXML_COMMON_FRAGMENT_NAMESPACES_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// `fragment` completed for standing alone. A prefix counts as used when it is an
// element's prefix (the empty prefix for an unprefixed element name) or the prefix of
// a prefixed attribute other than a declaration; prefixes inside attribute values (an
// mc:Ignorable list) do not count. A used prefix that no tag of the fragment declares
// on its path gets the first binding of `bindings` for it; the declarations added to
// the root tag, after its existing attributes, follow the order of `bindings`, not the
// order of first use. A prefix bound nowhere is left as it is. The root tag is closed
// with ">" or, for an empty-element root, "/>"; every other byte is kept.
// The fragment comes back unchanged when `bindings` is empty or the fragment cannot use
// any of them (both without being read), when nothing is needed, or when it has no
// element.
// Errors: XmlAttr for a malformed or repeated attribute; Utf8 for a declared prefix that
// is not UTF-8; Xml with the reader's error or an escape error of a declaration value.
[[nodiscard]] Result<std::string, xml::OxmlError> analyze_fragment_namespaces(
    std::string_view fragment, const std::vector<NamespaceBinding>& bindings);

// The same with the binding records of `scope` for `bindings` (what
// collect_recorded_bindings gives), read in place rather than copied.
[[nodiscard]] Result<std::string, xml::OxmlError> analyze_fragment_namespaces(
    std::string_view fragment, const WordPrefixScope& scope);

// False when `fragment` can need no declaration of `bindings`: no binding is for the
// default namespace, no "xmlns" occurs in it, and no run of bytes before a ':' (bounded
// by blanks, markup characters and quotes) equals a binding's prefix. Every prefix a
// name uses is such a run, so false is certain; true only means "read it". One scan of
// the bytes; most retained fragments use the Word prefix alone and stop here.
bool fragment_may_use_bindings(std::string_view fragment, const std::vector<NamespaceBinding>& bindings);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMON_FRAGMENT_NAMESPACES_H_
