// Tested by tests/cpp/chart/chart_axis_test.cpp.
#include "chart/retained_chart_element.h"

#include <optional>

#include "chart/detail/child_loop.h"
#include "xml/reader.h"

namespace tavro::chart {

Result<RetainedChartElement, ChartError> read_retained_chart_element(std::string_view raw, std::string_view local,
                                                                     std::string_view display) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Event> root, detail::next_root_tag(reader));
  if (!root) return Err(ChartError::missing(std::string(display)));
  if (xml::local_name(root->name) != local) return Err(ChartError::unexpected(element_qualified_name(*root)));
  TAVRO_TRY(check_prefix_declaration(*root, "c", kChartNamespace));
  RetainedChartElement out;
  TAVRO_ASSIGN_OR_RETURN(out.extra_attributes, collect_element_attributes(*root));
  if (root->is_empty()) return out;
  TAVRO_TRY(detail::read_raw_children(reader, local, display, [&](std::string item) { out.retained.add(std::move(item), 0); }));
  return out;
}

}  // namespace tavro::chart
