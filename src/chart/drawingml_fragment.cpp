// Tested by tests/cpp/chart/drawingml_fragment_test.cpp.
#include "chart/drawingml_fragment.h"

#include <optional>

#include "chart/detail/child_loop.h"
#include "xml/reader.h"

namespace tavro::chart {

namespace {

Result<void, ChartError> check_drawingml_fragment_root(std::string_view raw) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Event> root, detail::next_root_tag(reader));
  if (!root) return Err(ChartError::missing("XML root"));
  return check_prefix_declaration(*root, "a", kDrawingMainNamespace);
}

}  // namespace

Result<ChartShapeProperties, ChartError> read_chart_shape_properties(std::string_view raw,
                                                                     const NamespaceScope& /*scope*/) {
  TAVRO_TRY(check_drawingml_fragment_root(raw));
  return ChartShapeProperties{std::string(raw)};
}

Result<ChartTextProperties, ChartError> read_chart_text_properties(std::string_view raw,
                                                                   const NamespaceScope& /*scope*/) {
  TAVRO_TRY(check_drawingml_fragment_root(raw));
  return ChartTextProperties{std::string(raw)};
}

}  // namespace tavro::chart
