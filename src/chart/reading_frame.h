// The frame every chart reader works in: namespace scopes built from xmlns
// declarations, element names resolved against the chart namespace, the entry checks
// of a start tag, attributes with unescaped values, and unmodelled content kept as raw
// XML with an anchor position. Tested by tests/cpp/chart/reading_frame_test.cpp.
//
// Each typed element is read from its own captured bytes by a fresh pull reader; the
// parent hands down its scope. Scopes are short ordered lists searched from the end,
// so a later binding of a prefix wins. Everything here is linear in the tag or the
// fragment it reads and allocates only its results.
//
//   NamespaceScope scope = chart_default_namespace_scope();
//   TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> local, read_chart_fragment_root(raw, scope));
#ifndef TAVRO_CHART_READING_FRAME_H_
#define TAVRO_CHART_READING_FRAME_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/chart_error.h"
#include "core/result.h"
#include "drawing/reader_conventions.h"
#include "xml/event.h"

namespace tavro::chart {

inline constexpr std::string_view kChartNamespace = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr std::string_view kDrawingMainNamespace = drawing::kDrawingMlNamespace;
inline constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

struct NamespaceBinding {
  std::string prefix;  // empty for the default namespace
  std::string uri;
  friend bool operator==(const NamespaceBinding&, const NamespaceBinding&) = default;
};
using NamespaceScope = std::vector<NamespaceBinding>;

// One attribute: the qualified name as written and the unescaped value.
struct AttributePair {
  std::string name;
  std::string value;
  friend bool operator==(const AttributePair&, const AttributePair&) = default;
};
using AttributeList = std::vector<AttributePair>;

// Unmodelled content: raw XML items with the anchor position that places each among
// the modelled children of its owner (position p: after modelled slot p).
struct RetainedXml {
  std::vector<std::string> extra_xml;
  std::vector<uint32_t> extra_xml_positions;
  void add(std::string raw, uint32_t position) {
    extra_xml.push_back(std::move(raw));
    extra_xml_positions.push_back(position);
  }
  bool empty() const { return extra_xml.empty(); }
  friend bool operator==(const RetainedXml&, const RetainedXml&) = default;
};

// c to the chart, a to the DrawingML main, r to the relationships namespace.
NamespaceScope chart_default_namespace_scope();
// Replaces the URI of the first binding of `prefix` in place, else appends one.
void bind_namespace_prefix(NamespaceScope& scope, std::string_view prefix, std::string_view uri);
// The tag's `xmlns` (empty prefix) and `xmlns:p` declarations in attribute order, URIs
// unescaped. Errors: XmlRead for a malformed attribute or a value that does not unescape.
[[nodiscard]] Result<NamespaceScope, ChartError> collect_xmlns_declarations(const xml::Event& tag);
// Whether the tag's prefix, looked up in its own declarations (last first) and then in
// `scope` (last first), is bound to `uri`. Unbound is false. Errors as above.
[[nodiscard]] Result<bool, ChartError> element_namespace_matches(const xml::Event& tag, std::string_view uri,
                                                                 const NamespaceScope& scope);
// The tag's local part when it is in the chart namespace, else none.
[[nodiscard]] Result<std::optional<std::string>, ChartError> chartml_local_name(const xml::Event& tag,
                                                                                const NamespaceScope& scope);
// The default scope, then `inherited`, then the tag's own declarations, each bound with
// bind_namespace_prefix.
[[nodiscard]] Result<NamespaceScope, ChartError> chart_child_namespace_scope(const NamespaceScope& inherited,
                                                                             const xml::Event& tag);
// `inherited` extended by the tag's own declarations only.
[[nodiscard]] Result<NamespaceScope, ChartError> extend_namespace_scope(const NamespaceScope& inherited,
                                                                        const xml::Event& tag);
// The chart-namespace local name of a fragment's first element, none when it has no
// element or the element is outside the chart namespace. Errors: XmlRead.
[[nodiscard]] Result<std::optional<std::string>, ChartError> read_chart_fragment_root(std::string_view fragment,
                                                                                      const NamespaceScope& scope);
// An `xmlns:{prefix}` on the tag must equal `uri`, else "ChartML {qname} has invalid
// @xmlns:{prefix}: {value}".
[[nodiscard]] Result<void, ChartError> check_prefix_declaration(const xml::Event& tag, std::string_view prefix,
                                                                std::string_view uri);
// A declaration of the tag's own prefix must name the chart namespace ("... has invalid
// @namespace: {uri}"); then the xmlns:c check. Gives the prefix.
[[nodiscard]] Result<std::string, ChartError> check_own_namespace_declaration(const xml::Event& tag);
// The scope must bind exactly `prefix` to exactly `uri`, else "ChartML {qname} has
// invalid @xmlns:{prefix}: {bound uri or <missing>}".
[[nodiscard]] Result<void, ChartError> require_scope_binding(const NamespaceScope& scope, std::string_view prefix,
                                                             std::string_view uri, const xml::Event& tag);
// The entry checks of a chart element: own declaration, chart namespace ("unexpected
// ChartML element: {qname}" otherwise), child scope, c still bound. Gives the child scope.
[[nodiscard]] Result<NamespaceScope, ChartError> enter_chart_element(const xml::Event& tag,
                                                                     const NamespaceScope& inherited);
// The bindings whose prefix is not exactly a, c or r, as (declaration name, URI):
// "xmlns" for the empty prefix, "xmlns:p" otherwise. Errors: XmlRead (UTF-8) for a
// prefix that is not UTF-8.
[[nodiscard]] Result<std::vector<std::pair<std::string, std::string>>, ChartError> collect_foreign_bindings(
    const NamespaceScope& scope);

// Every attribute, declarations included. Errors: XmlRead for a malformed or duplicate
// attribute, a name that is not UTF-8 or a value that does not unescape.
[[nodiscard]] Result<AttributeList, ChartError> collect_element_attributes(const xml::Event& tag);
// Every attribute whose name is not exactly `name`.
[[nodiscard]] Result<AttributeList, ChartError> collect_attributes_except(const xml::Event& tag,
                                                                          std::string_view name);
// Every attribute but formatCode and sourceLinked.
[[nodiscard]] Result<AttributeList, ChartError> collect_number_format_extra_attributes(const xml::Event& tag);
// The unescaped value of the first attribute named exactly `name`, or none.
[[nodiscard]] Result<std::optional<std::string>, ChartError> find_attribute_value(const xml::Event& tag,
                                                                                  std::string_view name);
// The value of the first pair named exactly `name` in a collected list, or null.
const std::string* find_attribute(const AttributeList& list, std::string_view name);
// The attributes split for the readers that keep declarations apart: xmlns:c, xmlns:a
// and xmlns:r dropped, other declarations in `declarations`, the rest in `attributes`.
struct SplitAttributes {
  AttributeList attributes;
  AttributeList declarations;
};
[[nodiscard]] Result<SplitAttributes, ChartError> split_chart_attributes(const xml::Event& tag);
// The tag's qualified name, invalid UTF-8 replaced by U+FFFD.
std::string element_qualified_name(const xml::Event& tag);

// One text, CDATA, comment, processing-instruction or reference event as XML.
std::string serialize_chart_event(const xml::Event& event);
// Stable order by position over 0..highest; items above `highest` are dropped.
RetainedXml order_retained_by_position(const RetainedXml& items, uint32_t highest);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_READING_FRAME_H_
