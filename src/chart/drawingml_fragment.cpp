// Tested by tests/cpp/chart/drawingml_fragment_test.cpp.
#include "chart/drawingml_fragment.h"

#include <optional>
#include <string>
#include <utility>

#include "chart/detail/child_loop.h"
#include "core/str_cat.h"
#include "drawing/shape_properties_writer.h"
#include "drawing/text_body_writer.h"
#include "xml/capture.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::chart {

namespace {

// The scope of the write-back: the writers bind DrawingML to `a`, whatever the source did.
NamespaceScope write_back_scope(const NamespaceScope& scope) {
  // Every inherited binding of `a` is left out before the DrawingML one is appended, so the result
  // holds exactly one entry for that prefix and the order of the others is kept.
  NamespaceScope out;
  for (const NamespaceBinding& b : scope)
    if (b.prefix != "a") out.push_back(b);
  out.push_back({"a", std::string(kDrawingMainNamespace)});
  return out;
}

// The steps of reading one captured fragment: root check, typed read, typed write-back
// into a scratch buffer, foreign-content comparison.
template <class Value, class Read, class Write>
Result<Value, ChartError> read_typed_fragment(std::string_view raw, const NamespaceScope& scope,
                                              std::string_view local, Read read, Write write) {
  // Runs before the typed read, so a root that binds `a` to another namespace is refused before
  // any value is built. Deeper redeclarations are not looked at here; the scan for foreign
  // elements follows them through its scope stack.
  TAVRO_TRY(check_drawingml_fragment_root(raw));
  TAVRO_ASSIGN_OR_RETURN(Value value, read(raw));
  std::string scratch;
  xml::Writer writer(scratch);
  TAVRO_TRY(write(value, writer));
  // Both texts are scanned under the same `local`, so `write` must emit a root with the local name
  // the source has. This is why c:txPr and c:rich share a reader but need different writers.
  TAVRO_TRY(reject_foreign_drawingml_namespace(raw, scratch, scope, local));
  return value;
}

}  // namespace

Result<void, ChartError> check_drawingml_fragment_root(std::string_view raw) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Event> root, detail::next_root_tag(reader));
  if (!root) return Err(ChartError::missing("XML root"));
  return check_prefix_declaration(*root, "a", kDrawingMainNamespace);
}

Result<NamespaceScope, ChartError> drawing_child_namespace_scope(const NamespaceScope& inherited,
                                                                 const xml::Event& tag) {
  return extend_namespace_scope(inherited, tag);
}

Result<std::vector<std::string>, ChartError> collect_foreign_elements(std::string_view fragment,
                                                                      const NamespaceScope& scope,
                                                                      std::string_view local) {
  xml::Reader reader(fragment);
  TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Event> root, detail::next_root_tag(reader));
  if (!root) return Err(ChartError::missing(std::string(local)));
  // Only the local name of the root is tested, not its namespace; the namespace test starts with
  // its children.
  if (xml::local_name(root->name) != local) return Err(ChartError::unexpected(element_qualified_name(*root)));
  std::vector<std::string> foreign;
  // An empty root has no end tag, so entering the loop would run to the end of input and report a
  // missing closing tag.
  if (root->is_empty()) return foreign;
  // One scope per open DrawingML element; a foreign element is captured whole, so its
  // own subtree never reaches this loop.
  std::vector<NamespaceScope> scopes;
  // The root's own declarations go in first, so `scopes.back()` is the scope in force at the
  // parent of the next tag from the first child on.
  TAVRO_ASSIGN_OR_RETURN(NamespaceScope first, drawing_child_namespace_scope(scope, *root));
  scopes.push_back(std::move(first));
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    switch (ev.kind) {
      case xml::EventKind::Start:
      case xml::EventKind::Empty: {
        TAVRO_ASSIGN_OR_RETURN(bool drawingml, element_namespace_matches(ev, kDrawingMainNamespace, scopes.back()));
        if (drawingml) {
          // Only a start tag pushes a scope. An empty element brings no end event, so a scope
          // pushed for it would not be popped and would leak onto its following siblings.
          if (ev.is_start()) {
            TAVRO_ASSIGN_OR_RETURN(NamespaceScope child, drawing_child_namespace_scope(scopes.back(), ev));
            scopes.push_back(std::move(child));
          }
        } else if (ev.is_start()) {
          // The capture takes the element's end tag along with its content, so nothing is pushed
          // here and no pop follows.
          TAVRO_ASSIGN_OR_RETURN(std::string captured, xml::capture_element_as_raw_xml(reader, ev));
          foreign.push_back(std::move(captured));
        } else {
          foreign.push_back(xml::serialize_empty_element(ev.content));
        }
        break;
      }
      case xml::EventKind::End:
        if (xml::local_name(ev.name) == local) return foreign;
        // The root's scope at the bottom is not popped, which keeps `scopes.back()` valid for the
        // tags that follow.
        if (scopes.size() > 1) scopes.pop_back();
        break;
      case xml::EventKind::Eof:
        // Input that stops before the root's end tag is an error rather than a short list, since a
        // partial list could compare equal by accident.
        return Err(ChartError::missing_end(local));
      default:
        break;
    }
  }
}

Result<void, ChartError> reject_foreign_drawingml_namespace(std::string_view source, std::string_view write_back,
                                                            const NamespaceScope& scope, std::string_view local) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<std::string> before, collect_foreign_elements(source, scope, local));
  TAVRO_ASSIGN_OR_RETURN(std::vector<std::string> after,
                         collect_foreign_elements(write_back, write_back_scope(scope), local));
  // The vectors compare by count, order and text. For an `o:p` in c:txPr that the reader takes for
  // a paragraph, `before` holds one string while the write-back has only an `a:p`, so `after` is
  // empty and the fragment is refused. A foreign element that the model keeps and writes unchanged
  // appears in both lists and passes.
  if (before != after)
    return Err(chart_invalid_attribute_error(local, "namespace",
                                             "foreign DrawingML content would be converted to typed content"));
  return Ok{};
}

Result<ChartShapeProperties, ChartError> read_chart_shape_properties(std::string_view raw,
                                                                     const NamespaceScope& scope) {
  return read_typed_fragment<ChartShapeProperties>(raw, scope, "spPr", drawing::read_shape_properties,
                                                   drawing::write_chart_shape_properties);
}

Result<ChartTextProperties, ChartError> read_chart_text_properties(std::string_view raw,
                                                                   const NamespaceScope& scope) {
  // The text body model is shared with c:rich, so the writer passed here is what gives the scratch
  // text its txPr root.
  return read_typed_fragment<ChartTextProperties>(raw, scope, "txPr", drawing::read_text_body,
                                                  drawing::write_chart_text_properties);
}

Result<ChartTextProperties, ChartError> read_chart_rich_text(std::string_view raw, const NamespaceScope& scope) {
  return read_typed_fragment<ChartTextProperties>(raw, scope, "rich", drawing::read_text_body,
                                                  drawing::write_chart_rich_text);
}

Result<std::optional<ChartTextProperties>, ChartError> read_chart_tx_rich_text(std::string_view raw,
                                                                               const NamespaceScope& scope) {
  std::optional<ChartTextProperties> rich;
  TAVRO_TRY(detail::visit_named_children(
      raw, "tx", "c:tx", scope, "rich",
      [&](std::string child, const NamespaceScope& tx_scope) -> Result<void, ChartError> {
        // Uses the scope handed to the visitor, not the outer `scope`, so prefixes declared on the
        // c:tx itself resolve inside the rich text. The body is read before the duplicate test, so
        // a second c:rich that is malformed reports its own read error.
        TAVRO_ASSIGN_OR_RETURN(ChartTextProperties body, read_chart_rich_text(child, tx_scope));
        if (rich) return Err(ChartError::duplicate("c:rich"));
        rich = std::move(body);
        return Ok{};
      }));
  return rich;
}

Result<void, ChartError> set_chart_shape_properties_once(std::optional<ChartShapeProperties>& slot,
                                                         ChartShapeProperties value) {
  // The caller has already read `value` by now, so a repeated element that is malformed fails in
  // its reader and does not reach this test.
  if (slot) return Err(ChartError::duplicate("c:spPr"));
  slot = std::move(value);
  return Ok{};
}

Result<void, ChartError> set_chart_text_properties_once(std::optional<ChartTextProperties>& slot,
                                                        ChartTextProperties value) {
  if (slot) return Err(ChartError::duplicate("c:txPr"));
  slot = std::move(value);
  return Ok{};
}

}  // namespace tavro::chart
