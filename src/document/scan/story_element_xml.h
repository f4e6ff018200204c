// Text services on the XML of a story part: where an element that starts at a given
// byte offset ends, which namespace bindings are in force there, and how a fragment
// cut out of a larger text is made self-contained again.
// Tested by tests/cpp/document/scan/story_element_xml_test.cpp.
//
// Offsets are byte offsets into the part's UTF-8 text. Nothing here changes its
// input: callers splice the results into a part and install it only once every step
// has succeeded. Every failure is DocumentError Other with the fixed text given at
// each function. Each call is one forward pass over the text (the scope search holds
// one bindings map per open element), linear in the text.
//
//   TAVRO_ASSIGN_OR_RETURN(size_t end, extract_story_element_xml(xml, note_start));
//   TAVRO_ASSIGN_OR_RETURN(NamespaceBindings scope, story_item_namespace_scope(xml, note_start));
//   TAVRO_ASSIGN_OR_RETURN(std::string alone, complete_fragment_namespaces(
//       xml.substr(note_start, end - note_start), scope));
#ifndef TAVRO_DOCUMENT_SCAN_STORY_ELEMENT_XML_H_
#define TAVRO_DOCUMENT_SCAN_STORY_ELEMENT_XML_H_

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "core/result.h"
#include "document/document_error.h"

namespace tavro::document {

// Prefix ("" for the default namespace) to namespace URI, iterated in ascending byte
// order of the prefix.
using NamespaceBindings = std::map<std::string, std::string, std::less<>>;

// Adds the declarations of one start or empty-element tag (its raw content, name and
// attributes) to `bindings`, a later binding of a prefix replacing an earlier one; an
// empty value is stored too. Other attributes are passed over.
// Errors: "story namespace scope prefix is invalid: {}" (a prefix that is not UTF-8),
// "story namespace scope value is invalid: {}" (a value that does not unescape),
// "story namespace scope attribute failed: {}" (a malformed or repeated attribute).
[[nodiscard]] Result<void, DocumentError> read_scope_namespace_declarations(NamespaceBindings& bindings,
                                                                           std::string_view tag);

// The offset just after the element whose start tag (or empty-element tag) begins at
// `offset`; nested elements of the same name are matched.
// Errors: "story element begins outside its source part" (offset past the end),
// "story element has no matching closing element" (the text ends first),
// "story element scan failed: {}" (the reader's error).
[[nodiscard]] Result<size_t, DocumentError> extract_story_element_xml(std::string_view xml, size_t offset);

// The bindings in force at the element whose tag begins at `offset`, its own
// declarations included.
// Errors: "story item namespace scope was not found" (no tag begins there),
// "story namespace scope scan failed: {}" (the reader's error), and those of
// read_scope_namespace_declarations.
[[nodiscard]] Result<NamespaceBindings, DocumentError> story_item_namespace_scope(std::string_view xml,
                                                                                 size_t offset);

// `fragment` with a declaration added to its root tag, just before its ">" or "/>", for
// every binding (in prefix order) whose prefix the root tag does not declare itself;
// the prefix xml is never declared. Every other byte is kept; with nothing to add the
// fragment comes back unchanged. Unlike the readers' completion this does not ask
// which prefixes the fragment uses: the caller's bindings are the ones it wants.
// Errors: "content fragment has no root element", "content fragment scan failed: {}",
// "content fragment namespace prefix is invalid: {}", "content fragment attribute scan
// failed: {}", "content fragment opening tag is incomplete".
[[nodiscard]] Result<std::string, DocumentError> complete_fragment_namespaces(std::string_view fragment,
                                                                             const NamespaceBindings& bindings);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SCAN_STORY_ELEMENT_XML_H_
