// Tested by tests/cpp/chart/chart_axis_test.cpp.
#include "chart/retained_chart_element.h"

#include <optional>

#include "chart/detail/child_loop.h"
#include "xml/reader.h"

namespace tavro::chart {

// Opens the root by its local name, checks its prefix declaration and collects its attributes,
// then passes the same reader on to the child loop, so the steps must run in this order.
Result<RetainedChartElement, ChartError> read_retained_chart_element(std::string_view raw, std::string_view local,
                                                                     std::string_view display) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(const xml::Event root_tag, detail::open_named_root(reader, local, display));
  const xml::Event* const root = &root_tag;
  TAVRO_TRY(check_prefix_declaration(*root, "c", kChartNamespace));
  RetainedChartElement out;
  TAVRO_ASSIGN_OR_RETURN(out.extra_attributes, collect_element_attributes(*root));
  // A self-closing root has no children and no end tag for the child loop to stop at.
  if (root->is_empty()) return out;
  TAVRO_TRY(detail::read_raw_children(reader, local, display, [&](std::string item) { out.retained.add(std::move(item), 0); }));
  return out;
}

}  // namespace tavro::chart
