// Residuals of numbering level properties: what of a `w:pPr`, `w:rPr` or one of their
// property elements the typed records do not carry, kept when the record no longer has
// that property, so that removing a property does not take foreign attributes,
// children of other namespaces or unlisted children with it.
// Tested by tests/cpp/oxml/numbering/preserved_property_test.cpp.
//
// A composite (the containers, a w:rPr inside a w:pPr, pBdr, cols, numPr, sectPr) and
// tabs come back under their own name with their unmodelled attributes and children
// and the residuals of their modelled children. A leaf comes back as a
// `preservedProperty` element of the private namespace "urn:tavro:preserved-property",
// so that nobody reads it as the property it no longer is; every element that receives
// one declares that namespace and lists its prefix in mc:Ignorable. The form is written
// only: read again, it is simply unmodelled content of its container.
//
//   TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> kept,
//       build_property_residual(source.raw, source.bindings, PropertyContainerKind::Paragraph, "w", 0, {}));
//   if (kept) TAVRO_TRY(copy_fragment_events(writer, *kept));
//
// Each builder reads its element once; nesting is followed to kMaxPropertyDepth
// levels and refused beyond, so the work is linear in the element.
#ifndef TAVRO_OXML_NUMBERING_PRESERVED_PROPERTY_H_
#define TAVRO_OXML_NUMBERING_PRESERVED_PROPERTY_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/numbering/level_property_vocabulary.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

inline constexpr std::string_view kPreservedPropertyNamespace = "urn:tavro:preserved-property";

// The two prefixes the part writer chose for the preserved-property vocabulary and for
// markup compatibility, handed on to the property writers.
struct PreserveContext {
  std::string preserve_prefix = "tavroPreserve";
  std::string markup_compatibility_prefix = "mc";
};

// An attribute as (qualified name, unescaped value).
using PropertyAttribute = std::pair<std::string, std::string>;

// The first element's tag of a fragment (events before it skipped).
struct ElementStart {
  std::string tag;   // raw content: name and attributes as written
  std::string name;  // qualified name
  bool empty = false;
};
// Errors: InvalidValue "property child contains no element"; Xml.
[[nodiscard]] Result<ElementStart, xml::OxmlError> read_first_element_start(std::string_view bytes);

// The prefix of the element's name: the bytes before its first ':', or none when the
// name has no ':'. The view points into `start`.
std::optional<std::string_view> qualified_name_prefix(const ElementStart& start);

// Every event of `bytes` written unchanged through `writer`. Errors: Xml.
[[nodiscard]] Result<void, xml::OxmlError> copy_fragment_events(xml::Writer& writer, std::string_view bytes);

struct PropertyElementSplit {
  std::string name;                                           // qualified name as read
  std::vector<std::pair<uint64_t, std::string>> unmodelled_children;  // (position, raw)
  std::vector<std::pair<uint64_t, std::string>> modelled_children;    // (schema index, raw)
  std::string start_tag;                                      // raw content as read
};
// The children of an element: Word children of the modelled list at their schema
// index; other Word children of the schema list at theirs; every other child at the
// index of the next known child (after the last one at the end, 0 without any).
// Without an element: the name "w:" + `local` and no children. Errors: Xml, XmlAttr,
// Utf8 from reading it.
[[nodiscard]] Result<PropertyElementSplit, xml::OxmlError> split_property_element(
    std::string_view bytes, std::string_view local, std::span<const std::string_view> schema,
    std::span<const std::string_view> modelled, const WordPrefixScope& scope);

struct TabsSplit {
  std::vector<std::string> tabs;                                // the Word tab children
  std::vector<std::pair<uint64_t, std::string>> other_children;  // (tabs before it, raw)
  std::string start_tag;
  WordPrefixScope scope;                                        // of the tabs element
};
// Errors: InvalidValue "repeated property contains no element"; Xml, XmlAttr, Utf8.
[[nodiscard]] Result<TabsSplit, xml::OxmlError> split_tabs_element(std::string_view bytes,
                                                                 const WordPrefixScope& scope);

// The residual of a property element (see above) at nesting `depth`, or nothing when
// the typed model carries all of it. `scope` is the one in force at the element.
// Errors: InvalidValue "property XML depth exceeds 64" past depth 63, "property child
// contains no element", "repeated property contains no element"; Xml, XmlAttr, Utf8.
[[nodiscard]] Result<std::optional<std::string>, xml::OxmlError> build_property_residual(
    std::string_view bytes, const WordPrefixScope& scope, PropertyContainerKind kind, std::string_view word_prefix,
    size_t depth, const PreserveContext& context);
[[nodiscard]] Result<std::optional<std::string>, xml::OxmlError> build_tabs_residual(
    std::string_view bytes, const WordPrefixScope& scope, PropertyContainerKind kind, std::string_view word_prefix,
    const PreserveContext& context);
// A leaf's kept attributes and children as a preservedProperty element, or nothing when
// it has neither (declarations alone do not count).
[[nodiscard]] Result<std::optional<std::string>, xml::OxmlError> build_preserved_property(
    std::string_view bytes, const WordPrefixScope& scope, PropertyContainerKind kind,
    std::string_view preserve_prefix);

// The attributes of an element that receives preservedProperty children: the
// preserve prefix declared (unless it is) and added once to the first mc:Ignorable
// (later ones folded into it and dropped), or, without one, the mc prefix declared and
// an mc:Ignorable holding the preserve prefix. `in_scope` resolves prefixes the
// element does not declare itself.
std::vector<PropertyAttribute> declare_preserved_namespace(std::vector<PropertyAttribute> attributes,
                                                           const PreserveContext& context,
                                                           const std::vector<NamespaceBinding>& in_scope);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_NUMBERING_PRESERVED_PROPERTY_H_
