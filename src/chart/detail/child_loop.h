// The children loop shared by the chart element readers: each child element captured
// whole with its chart-namespace local name, text-like events serialised, declarations
// and document types dropped, up to the root's end tag.
// Tested through the element readers, tests/cpp/chart/*_test.cpp.
#ifndef TAVRO_CHART_DETAIL_CHILD_LOOP_H_
#define TAVRO_CHART_DETAIL_CHILD_LOOP_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "chart/chart_error.h"
#include "chart/reading_frame.h"
#include "core/result.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::chart::detail {

// The first start or empty-element tag, every event before it skipped; none at the end
// of input. Errors: XmlRead.
[[nodiscard]] Result<std::optional<xml::Event>, ChartError> next_root_tag(xml::Reader& reader);

// The first tag, which must have the local name `local`. Errors: "ChartML requires
// {missing}" at the end of input; "unexpected ChartML element: {qname}" for another name.
[[nodiscard]] Result<xml::Event, ChartError> open_named_root(xml::Reader& reader, std::string_view local,
                                                             std::string_view missing);

// A child element: its chart-namespace local name (none outside it) and its raw bytes.
using ChildVisitor = std::function<Result<void, ChartError>(const std::optional<std::string>& local, std::string raw)>;
// A text, CDATA, comment, processing-instruction or reference event, serialised.
using TextVisitor = std::function<void(std::string raw)>;

// Reads the events after the root start tag through the end tag whose local part is
// `root_local`. The end of input first is "missing required element: closing
// {display_name}". Errors: those of the visitors, XmlRead.
[[nodiscard]] Result<void, ChartError> read_chart_children(xml::Reader& reader, std::string_view root_local,
                                                           std::string_view display_name,
                                                           const NamespaceScope& scope, const ChildVisitor& child,
                                                           const TextVisitor& text);

// The same loop with names resolved against nothing: every child gets none and the
// chart namespace is not consulted (for elements kept whole).
[[nodiscard]] Result<void, ChartError> read_raw_children(xml::Reader& reader, std::string_view root_local,
                                                         std::string_view display_name, const TextVisitor& item);

// A fragment read only for its chart-namespace children named `child_local`: the root
// must have the local name `root_local` ("ChartML requires {display_name}" without an
// element, "unexpected ChartML element: {qname}" for another); each such child goes to
// `visit` with its raw bytes and the root's scope (`scope` extended by the root's own
// declarations), every other child and event is passed over. For an element already
// kept whole, whose typed parts are looked up afterwards.
using NamedChildVisitor = std::function<Result<void, ChartError>(std::string raw, const NamespaceScope& scope)>;
[[nodiscard]] Result<void, ChartError> visit_named_children(std::string_view raw, std::string_view root_local,
                                                            std::string_view display_name,
                                                            const NamespaceScope& scope,
                                                            std::string_view child_local,
                                                            const NamedChildVisitor& visit);

}  // namespace tavro::chart::detail

#endif  // TAVRO_CHART_DETAIL_CHILD_LOOP_H_
