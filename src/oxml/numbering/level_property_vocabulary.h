// What the typed records of a numbering level's `w:pPr` and `w:rPr` carry, and the scan
// that tells whether one captured container holds anything more.
// Tested by tests/cpp/oxml/numbering/level_property_vocabulary_test.cpp.
//
// The vocabulary is that of the body's property models (CT_PPr, CT_RPr): a child or an
// attribute is *modelled* when those records type it, so that a level whose container
// the scan passes can be written from its record alone without losing or doubling an
// element. The schema orders are those of the property writers' slot tables
// (oxml/properties/property_order.h). Names are local names; an element or attribute
// counts only under a prefix bound to the WordprocessingML main namespace (an
// unprefixed attribute never does).
//
//   TAVRO_ASSIGN_OR_RETURN(bool unmodelled,
//                          scan_property_fragment(raw, PropertyContainerKind::Paragraph, scope));
//
// The scan reads the fragment once with an explicit stack: linear in its size, at most
// kMaxPropertyDepth frames.
#ifndef TAVRO_OXML_NUMBERING_LEVEL_PROPERTY_VOCABULARY_H_
#define TAVRO_OXML_NUMBERING_LEVEL_PROPERTY_VOCABULARY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

enum class PropertyContainerKind : uint8_t { Paragraph, Run };  // w:pPr, w:rPr

// Elements with content nested below a container before the scan and the residual
// builders refuse it: InvalidValue "property XML depth exceeds 64".
inline constexpr size_t kMaxPropertyDepth = 64;

// The children of the container that its record types, and every child it may hold in
// schema order (the index in this list is a child's schema index; in w:rPr "ins"
// stands for ins and del, as in the writers' slot table).
std::span<const std::string_view> container_modelled_children(PropertyContainerKind kind);
std::span<const std::string_view> container_schema_order(PropertyContainerKind kind);
// The schema index of a container child by local name; nothing for an unknown name.
std::optional<size_t> container_schema_index(PropertyContainerKind kind, std::string_view local);

// The composite property elements (rPr inside a w:pPr, pBdr, tabs, cols, numPr,
// sectPr): the schema order of their children and the children the records type.
// Both empty for a leaf.
std::span<const std::string_view> property_child_schema_order(std::string_view element);
std::span<const std::string_view> modelled_property_children(std::string_view element);

// The attributes the records type on an element, by its local name under the innermost
// enclosing container's kind (w:spacing differs between the two). Empty for the
// containers, the composites and unknown elements.
std::span<const std::string_view> modelled_property_attributes(PropertyContainerKind kind, std::string_view element);

// The index of `local` in a schema list (in the run list "ins" stands for del too),
// and whether a list names `name`.
std::optional<uint64_t> property_schema_index(std::span<const std::string_view> schema, std::string_view local);
bool property_names_contain(std::span<const std::string_view> names, std::string_view name);

// Whether the attribute `qname` of the element `element` is one the records type: a
// Word attribute whose local name (after the last ":") is in
// modelled_property_attributes. `scope` is the element's own.
bool is_modelled_property_attribute(std::string_view qname, std::string_view element, const WordPrefixScope& scope,
                                    PropertyContainerKind kind);

// InvalidValue "property XML depth exceeds 64".
xml::OxmlError property_depth_exceeded();

// prefix + ":" + local.
std::string qualified_name(std::string_view prefix, std::string_view local);
// The tag's name after its first ":", or the whole name (`tag` is raw tag content).
std::string_view start_tag_local_name(std::string_view tag);

// Whether the captured container `fragment` (start tag to end tag, or an empty-element
// tag) holds what its record cannot carry: an attribute of the container itself other
// than a declaration of the main namespace; a child or attribute outside the
// vocabulary; an element of another namespace; text other than white space; a comment,
// CDATA section, processing instruction, doctype or entity reference. `scope` is the
// one in force at the container. The whole fragment is read even after the answer is
// known, so that malformed content is always reported.
// Errors: InvalidValue "property XML depth exceeds 64" for an element with content 64
// levels below the container; XmlAttr, Utf8 and Xml from reading it.
[[nodiscard]] Result<bool, xml::OxmlError> scan_property_fragment(std::string_view fragment,
                                                                PropertyContainerKind kind,
                                                                const WordPrefixScope& scope);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_NUMBERING_LEVEL_PROPERTY_VOCABULARY_H_
