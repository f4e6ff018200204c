// The DrawingML a chart holds: shape properties (`c:spPr`) and text bodies (`c:txPr`,
// and the `c:rich` text of titles and data labels), read into the typed DrawingML model. Tested by
// tests/cpp/chart/drawingml_fragment_test.cpp.
//
// The DrawingML readers recognise elements by local name whatever their namespace, so
// an element of another namespace with a DrawingML name (an `o:p` inside `c:txPr`)
// would silently become typed content. Each fragment is therefore read, written back
// into a scratch buffer, and refused unless the elements outside the DrawingML
// namespace come out of the write-back byte for byte the same and in the same order.
// Only the typed value is kept. Each fragment is parsed once, written once and scanned
// twice; the scratch buffer lives only for the comparison.
//
//   TAVRO_ASSIGN_OR_RETURN(ChartShapeProperties sp, read_chart_shape_properties(raw, scope));
//   TAVRO_TRY(set_chart_shape_properties_once(axis.shape_properties, std::move(sp)));
#ifndef TAVRO_CHART_DRAWINGML_FRAGMENT_H_
#define TAVRO_CHART_DRAWINGML_FRAGMENT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_error.h"
#include "chart/reading_frame.h"
#include "core/result.h"
#include "drawing/shape_properties.h"
#include "drawing/text_body.h"
#include "xml/event.h"

namespace tavro::chart {

using ChartShapeProperties = drawing::ShapeProperties;
using ChartTextProperties = drawing::TextBody;

// The first element of the captured bytes must not bind `a` to anything but the
// DrawingML namespace. Errors: "ChartML requires XML root"; "ChartML {qname} has
// invalid @xmlns:a: {uri}"; XmlRead.
[[nodiscard]] Result<void, ChartError> check_drawingml_fragment_root(std::string_view raw);

// The scope `inherited` with the tag's xmlns declarations bound in attribute order.
// Errors: XmlRead for a malformed attribute.
[[nodiscard]] Result<NamespaceScope, ChartError> drawing_child_namespace_scope(const NamespaceScope& inherited,
                                                                               const xml::Event& tag);

// The outermost elements of the fragment (root local name `local`) that are not in
// the DrawingML namespace under `scope`, each as XML text; their subtrees are not
// visited. Errors: "ChartML requires {local}"; "unexpected ChartML element: {qname}";
// XmlRead ("missing required element: closing {local}", reader and attribute errors).
[[nodiscard]] Result<std::vector<std::string>, ChartError> collect_foreign_elements(std::string_view fragment,
                                                                                    const NamespaceScope& scope,
                                                                                    std::string_view local);

// Compares the foreign elements of the source (under the parent's `scope`) and of
// the typed write-back (under `scope` with `a` bound to DrawingML).
// Errors: "ChartML {local} has invalid @namespace: foreign DrawingML content would be
// converted to typed content"; those of collect_foreign_elements.
[[nodiscard]] Result<void, ChartError> reject_foreign_drawingml_namespace(std::string_view source,
                                                                          std::string_view write_back,
                                                                          const NamespaceScope& scope,
                                                                          std::string_view local);

// A captured c:spPr or c:txPr, `scope` being the one in force at its parent: the root
// check, the typed read, the typed write-back and the foreign-content comparison.
// Errors: those of the checks above; DrawingShape or DrawingText for a read or write
// failure of the DrawingML model.
[[nodiscard]] Result<ChartShapeProperties, ChartError> read_chart_shape_properties(std::string_view raw,
                                                                                   const NamespaceScope& scope);
[[nodiscard]] Result<ChartTextProperties, ChartError> read_chart_text_properties(std::string_view raw,
                                                                                 const NamespaceScope& scope);

// A captured c:rich (the rich text of a title or data label), `scope` being the one in
// force at its c:tx: read as a text body on the road of c:txPr, written back as c:rich
// for the comparison. Errors: those of read_chart_text_properties, the comparison
// naming "rich".
[[nodiscard]] Result<ChartTextProperties, ChartError> read_chart_rich_text(std::string_view raw,
                                                                           const NamespaceScope& scope);

// The rich text of a captured c:tx (`scope` in force at its parent), none when the
// c:tx holds no c:rich (a string reference, or nothing). Only the c:rich child is
// read; the c:tx itself stays with its owner as it was kept. Errors: "ChartML requires
// c:tx"; "unexpected ChartML element: {qname}"; "ChartML contains duplicate c:rich";
// "missing required element: closing c:tx"; those of read_chart_rich_text; XmlRead.
[[nodiscard]] Result<std::optional<ChartTextProperties>, ChartError> read_chart_tx_rich_text(
    std::string_view raw, const NamespaceScope& scope);

// Stores the value in an empty slot; a filled slot keeps its first value.
// Errors: "ChartML contains duplicate c:spPr" (c:txPr).
[[nodiscard]] Result<void, ChartError> set_chart_shape_properties_once(std::optional<ChartShapeProperties>& slot,
                                                                       ChartShapeProperties value);
[[nodiscard]] Result<void, ChartError> set_chart_text_properties_once(std::optional<ChartTextProperties>& slot,
                                                                      ChartTextProperties value);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_DRAWINGML_FRAGMENT_H_
