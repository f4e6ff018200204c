// Tested by tests/cpp/chart/chart_title_test.cpp.
#include "chart/chart_title.h"

#include <optional>
#include <string>
#include <utility>

#include "chart/detail/child_loop.h"

namespace tavro::chart {
namespace {

// The typed rich text of the title's one chart-namespace c:tx, none without one.
Result<std::optional<ChartTextProperties>, ChartError> read_title_rich_text(std::string_view raw,
                                                                            const NamespaceScope& scope) {
  std::optional<ChartTextProperties> rich;
  // Kept apart from rich, because a c:tx without rich text leaves rich empty and a second c:tx
  // must still count as a duplicate.
  bool tx_seen = false;
  TAVRO_TRY(detail::visit_named_children(
      raw, "title", "c:title", scope, "tx",
      [&](std::string child, const NamespaceScope& title_scope) -> Result<void, ChartError> {
        if (tx_seen) return Err(ChartError::duplicate("c:tx"));
        tx_seen = true;
        TAVRO_ASSIGN_OR_RETURN(rich, read_chart_tx_rich_text(child, title_scope));
        return Ok{};
      }));
  return rich;
}

}  // namespace

Result<ChartTitle, ChartError> read_chart_title(std::string_view raw, const NamespaceScope& scope) {
  ChartTitle out;
  // A failure here is the one error this method returns; it comes before the rich text is tried.
  TAVRO_ASSIGN_OR_RETURN(out.element, read_retained_chart_element(raw, "title", "c:title"));
  if (auto rich = read_title_rich_text(raw, scope)) {
    // The result holds an optional, so a title without rich text leaves both rich_text and
    // rich_text_error empty.
    out.rich_text = std::move(*rich);
  } else {
    out.rich_text_error = std::move(rich).error();
  }
  return out;
}

}  // namespace tavro::chart
